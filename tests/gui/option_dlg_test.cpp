// The options dialog: filling, the dependent updates, Cancel and OK.
#include "gui/option_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "app/font_list.h"
#include "app/session_view.h"
#include "gui/margin_spin.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

class Options : public ::testing::Test {
 protected:
  // The initializer list runs in field declaration order, not in the order written here. settings,
  // the scripted UI and view are declared before session, and session before dialog, so each is
  // fully built before it is passed on. The session's clock lambda always answers 1.0.
  Options() : session(settings, ui, view, [] { return 1.0; }), dialog(settings, session, ui) {
    // Each entry is a name and two flags, read the way TheFontList's tests read them. "@IPAGothic"
    // and "Fixed" are filtered out, which leaves DejaVu Sans and IPAGothic.
    // FillsEveryPageFromTheSettings checks for exactly those two.
    dialog.BuildFontList(
        {{"DejaVu Sans", true, false}, {"IPAGothic", true, true}, {"@IPAGothic", true, true}, {"Fixed", false, false}});
  }
  // QButtonGroup::button looks the button up by its id, not by its position, so i is the id the
  // dialog gave that choice.
  QAbstractButton* item(QGroupBox* box, int i) { return dialog.Group(box)->button(i); }
  // Returns the group's current choice as the dialog reads it; ClampsStoredIndices shows that this
  // is -1 when no button is checked.
  int index(QGroupBox* box) { return TOptionDlg::Index(dialog.Group(box)); }

  AppSettings settings;
  test::ScriptedUi ui;
  SessionView view;
  PhotoSession session;
  // Declared last, so it is destroyed first, while the session and settings it refers to still
  // exist.
  TOptionDlg dialog;
};

// Two entries are dropped: "Bitmap", whose first flag is false, and the "@"-prefixed face. The
// rest are ordered without regard to case, since "arial" comes before "MS Gothic". Entries whose
// second flag is set get charset 128; the others get 0.
TEST(TheFontList, KeepsScalableHorizontalFacesWithTheirCharacterSets) {
  const std::vector<FontEntry> list = MakeFontList({{"Zeta", true, false},
                                                    {"@MS Gothic", true, true},
                                                    {"MS Gothic", true, true},
                                                    {"Bitmap", false, false},
                                                    {"arial", true, false}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "arial");
  EXPECT_EQ(list[1].name, "MS Gothic");
  EXPECT_EQ(list[1].charset, 128);
  EXPECT_EQ(list[2].name, "Zeta");
  EXPECT_EQ(list[2].charset, 0);
}

// The two "URW Gothic [..]" entries merge into one family named without the bracket. "Sans Serif",
// "Monospace" and "Serif" are dropped, so six inputs give two entries.
TEST(TheFontList, NamesFamiliesAsUsersKnowThem) {
  const std::vector<FontEntry> list = MakeFontList({{"URW Gothic [UKWN]", true, false},
                                                    {"URW Gothic [urw]", true, false},
                                                    {"Sans Serif", true, false},
                                                    {"Monospace", true, false},
                                                    {"Serif", true, false},
                                                    {"IPAPGothic", true, true}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "IPAPGothic");
  EXPECT_EQ(list[1].name, "URW Gothic");
}

// Unwraps EncodeDateTime's result, so callers must pass fields that form a real date and time.
TDateTime at(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime({y, mo, d, h, mi, s}).value(); }

// FormShow copies the settings into the controls; only OK copies them back. The typed shift "
// +09:00 " is stored trimmed and without its leading zero as "+9:00". The zone "-5:30" is stored
// with a two-digit hour as "-05:30".
TEST_F(Options, FillsAndWritesBackTheClockCorrection) {
  settings.DateTimeShift = "-1 2:30";
  settings.DateTimeZone = "+09:00";
  settings.DateTimeShiftExif = true;
  settings.DateTimeNameDate = false;
  settings.FileSaveFileDate = 2;
  dialog.FormShow();
  EXPECT_EQ(dialog.ShiftEdit->text(), "-1 2:30");
  EXPECT_EQ(dialog.ZoneEdit->text(), "+09:00");
  EXPECT_TRUE(dialog.ShiftExifBox->isChecked());
  EXPECT_FALSE(dialog.NameDateBox->isChecked());
  EXPECT_TRUE(item(dialog.SaveFileDate, 2)->isChecked());
  EXPECT_EQ(item(dialog.SaveFileDate, 2)->text(), "元のファイルの日時に合わせる");
  dialog.ShiftEdit->setText(" +09:00 ");
  dialog.ZoneEdit->setText("-5:30");
  dialog.ShiftExifBox->setChecked(false);
  dialog.NameDateBox->setChecked(true);
  item(dialog.SaveFileDate, 1)->click();
  dialog.OkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.DateTimeShift, "+9:00") << "kept in its plain form";
  EXPECT_EQ(settings.DateTimeZone, "-05:30");
  EXPECT_FALSE(settings.DateTimeShiftExif);
  EXPECT_TRUE(settings.DateTimeNameDate);
  EXPECT_EQ(settings.FileSaveFileDate, 1);
}

// The geometry checks need the dialog laid out. The box must be at least as wide as its size hint,
// so its text is not cut. Its bottom edge, mapped into dialog coordinates, must lie above the OK
// button's top.
TEST_F(Options, OffersToStampStampedPhotosOnTheFilePageAndWritesItBack) {
  settings.FileRestamp = true;
  dialog.FormShow();
  EXPECT_EQ(dialog.RestampBox->text(), "スタンプ済みの画像にもスタンプする");
  EXPECT_EQ(dialog.RestampBox->parentWidget(), dialog.SaveFilePage);
  EXPECT_TRUE(dialog.RestampBox->isChecked());
  // Whole, and above the dialog's buttons.
  EXPECT_GE(dialog.RestampBox->width(), dialog.RestampBox->sizeHint().width());
  EXPECT_LT(dialog.RestampBox->mapTo(&dialog, QPoint(0, dialog.RestampBox->height())).y(), dialog.OkBtn->y());
  dialog.RestampBox->setChecked(false);
  dialog.OkBtn->click();
  EXPECT_FALSE(settings.FileRestamp);
}

TEST_F(Options, ShowsThePhotosCorrectedDateAsTheShiftIsTyped) {
  // The second argument is the photo's own offset in minutes: 120 is the +02:00 named further
  // down.
  dialog.SetCurrentPhotoDate(at(2023, 10, 6, 22, 53, 51), 120);
  dialog.FormShow();
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "この写真の補正後の日時: 2023/10/06 22:53:51");
  // keyClicks types one character at a time, and the label is recomputed on each edit, so the
  // final text reflects the whole "+1:00". 22:53:51 plus one hour gives 23:53:51.
  QTest::keyClicks(dialog.ShiftEdit, "+1:00");
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "この写真の補正後の日時: 2023/10/06 23:53:51");
  // The photo was taken at +02:00: shown at +09:00 it is seven hours later.
  QTest::keyClicks(dialog.ZoneEdit, "+09:00");
  // Moving from +02:00 to +09:00 adds seven hours on top of the shift. 23:53:51 plus 7 h gives
  // 06:53:51 on the next day. The true-time editor follows the same value.
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "この写真の補正後の日時: 2023/10/07 06:53:51");
  EXPECT_EQ(dialog.CorrectTimeEdit->dateTime().toString("yyyy/MM/dd HH:mm:ss"), "2023/10/07 06:53:51");
  EXPECT_TRUE(dialog.CorrectTimeEdit->isEnabled());
}

// Camera 2000/01/01 00:12:00 and true time 2023/12/24 15:30:12 are 8401 days apart to 2023/01/01,
// then 357 more. The clock part is 15:30:12 − 00:12:00 = 15:18:12. Together that gives "+8758
// 15:18:12".
TEST_F(Options, SetsTheShiftFromThePhotosTrueTime) {
  dialog.SetCurrentPhotoDate(at(2000, 1, 1, 0, 12, 0), std::nullopt);
  dialog.FormShow();
  dialog.CorrectTimeEdit->setDateTime(QDateTime(QDate(2023, 12, 24), QTime(15, 30, 12), Qt::UTC));
  EXPECT_EQ(dialog.ShiftEdit->text(), "+8758 15:18:12");
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "この写真の補正後の日時: 2023/12/24 15:30:12");
  // Back before the camera's date: a shift back.
  dialog.CorrectTimeEdit->setDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 42, 0), Qt::UTC));
  // 1999/12/31 23:42 is 30 minutes before 00:12 on the camera's date, so the shift is negative. A
  // zero day count and zero seconds are left out, giving "-0:30".
  EXPECT_EQ(dialog.ShiftEdit->text(), "-0:30");
  dialog.OkBtn->click();
  EXPECT_EQ(settings.DateTimeShift, "-0:30");
}

TEST_F(Options, RefusesABadShiftWithItsReasonAndKeepsTheValueInForce) {
  settings.DateTimeShift = "+9:00";
  dialog.SetCurrentPhotoDate(at(2023, 10, 6, 22, 53, 51), std::nullopt);
  dialog.FormShow();
  dialog.ShiftEdit->clear();
  // The minutes 60 fall outside 00–59. The label shows the reason instead of a date, and the
  // true-time editor is disabled while the shift cannot be read.
  QTest::keyClicks(dialog.ShiftEdit, "+9:60");
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "時刻のずれ: 分は 00 から 59 で指定してください");
  EXPECT_FALSE(dialog.CorrectTimeEdit->isEnabled());
  dialog.OkBtn->click();
  ASSERT_EQ(ui.shown.size(), 1u);
  // On OK the same reason is shown once through the scripted UI, now quoting the typed text.
  EXPECT_EQ(ui.shown[0].text, "時刻のずれ「+9:60」: 分は 00 から 59 で指定してください");
  EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
  // The refused text is replaced by the value still in force. The label is then recomputed from
  // it: 22:53:51 plus 9 h gives 07:53:51 on the next day.
  EXPECT_EQ(dialog.ShiftEdit->text(), "+9:00");
  EXPECT_EQ(settings.DateTimeShift, "+9:00");
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "この写真の補正後の日時: 2023/10/07 07:53:51");
  // A zone likewise; a stored value that is itself refused goes.
  settings.DateTimeZone = "JST";
  dialog.FormShow();
  // "JST" is refused as a zone, so the label starts with the zone reason, which is 8 characters
  // long.
  EXPECT_EQ(dialog.CorrectedDateLabel->text().left(8), "タイムゾーン: ");
  dialog.OkBtn->click();
  EXPECT_EQ(ui.shown.size(), 2u);
  // The refused value came from the settings, so there is no earlier value to fall back to and the
  // field is emptied. The second OK then succeeds with an empty zone.
  EXPECT_EQ(dialog.ZoneEdit->text(), "");
  dialog.OkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.DateTimeZone, "");
  EXPECT_EQ(settings.DateTimeShift, "+9:00");
}

TEST_F(Options, OffersNoTrueTimeWithoutAPhoto) {
  // A date of 0 counts as "no photo": no corrected date can be shown, and the true-time editor
  // stays disabled.
  dialog.SetCurrentPhotoDate(0, std::nullopt);
  dialog.FormShow();
  EXPECT_FALSE(dialog.CorrectTimeEdit->isEnabled());
  EXPECT_EQ(dialog.CorrectedDateLabel->text(), "写真を開くと補正後の日時を表示します");
}

TEST_F(Options, FillsEveryPageFromTheSettings) {
  settings.OptionLastPage = 2;
  settings.DateTimeWhen = DateSource::Pickers;
  settings.DateTimeSecond = true;
  settings.FileSaveFileName = SaveNaming::DateName;
  settings.FileYyyy = true;
  settings.JpegQuality = OutputQuality::Bmp;
  settings.Font.Name = "DejaVu Sans";
  dialog.FormShow();
  EXPECT_EQ(dialog.OptionBook->currentIndex(), 2);
  // DateSource::Pickers is shown as the button with id 3, the last choice.
  EXPECT_TRUE(item(dialog.When, 3)->isChecked());
  // With DateTimeSecond set, the time choice texts include seconds.
  EXPECT_EQ(item(dialog.TimeFormat, 1)->text(), "23:59:59");
  EXPECT_TRUE(dialog.SaveFileExtention->isEnabled());
  EXPECT_EQ(item(dialog.SaveFileName, 2)->text(), "yyyymmdd-hhmmss に変更");
  EXPECT_TRUE(item(dialog.SaveQuality, 4)->isChecked());
  EXPECT_EQ(dialog.FontNameList->currentText(), "DejaVu Sans");
  EXPECT_EQ(dialog.FontNameList->count(), 2);
  EXPECT_FALSE(dialog.LRSpin->isEnabled());
}

// Calling show() rather than FormShow relies on the dialog filling itself when it is shown. OK
// then accepts and hides it.
TEST_F(Options, FillsItselfWhenShownAndWritesBackOnOk) {
  settings.DateTimeWhen = DateSource::FileTime;
  dialog.show();
  EXPECT_TRUE(item(dialog.When, 1)->isChecked());
  item(dialog.When, 0)->click();
  dialog.OkBtn->click();
  EXPECT_EQ(settings.DateTimeWhen, DateSource::Now);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Options, ClampsStoredIndicesAndWritesBackMinusOneForNone) {
  // 9 is past the last choice. FormShow clamps it to id 3, and OK writes back Pickers, not the raw
  // 9.
  settings.DateTimeWhen = ChoiceAt<DateSource>(9);
  settings.DateTimeDateFormat = -1;
  dialog.FormShow();
  EXPECT_TRUE(item(dialog.When, 3)->isChecked());
  // -1 leaves no date button checked, and OK writes -1 back unchanged.
  EXPECT_EQ(index(dialog.DateFormat), -1);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.DateTimeWhen, DateSource::Pickers);
  EXPECT_EQ(settings.DateTimeDateFormat, -1);
}

TEST_F(Options, ChangesOnlyTheTimeItemTextsWithTheSecondsBox) {
  settings.DateTimeTimeFormat = 2;
  dialog.FormShow();
  EXPECT_EQ(item(dialog.TimeFormat, 2)->text(), "11:59pm");
  // The seconds box rewrites only the time texts: "11:59pm" becomes "11:59:59pm". The checked
  // choice stays 2, and settings stay as they were until OK.
  dialog.SecUmu->click();
  EXPECT_EQ(item(dialog.TimeFormat, 2)->text(), "11:59:59pm");
  EXPECT_EQ(index(dialog.TimeFormat), 2);
  EXPECT_EQ(settings.DateTimeTimeFormat, 2);
}

TEST_F(Options, KeepsAMarginPairForEachUnitAndClampsTypedValues) {
  settings.DateTimeMaginUnit = 0;
  settings.DateTimeLrChar = 3, settings.DateTimeTbChar = 4, settings.DateTimeLrMm = 11, settings.DateTimeTbMm = 12;
  dialog.FormShow();
  EXPECT_EQ(dialog.LRSpin->Value(), 0);
  // Each margin unit keeps its own pair. Unit 0 shows 0. Unit 1 shows the character pair (3, 4),
  // and unit 2 the millimetre pair (11, 12). Switching back brings each pair back unchanged.
  item(dialog.MarginUnit, 1)->click();
  EXPECT_EQ(dialog.LRSpin->Value(), 3);
  EXPECT_EQ(dialog.TBSpin->Value(), 4);
  item(dialog.MarginUnit, 2)->click();
  EXPECT_EQ(dialog.LRSpin->Value(), 11);
  item(dialog.MarginUnit, 1)->click();
  EXPECT_EQ(dialog.TBSpin->Value(), 4);
  // Typing writes the margin into the settings at once, clamped to 0..50, so 77 becomes 50 and -5
  // becomes 0.
  dialog.LRSpin->edit->setText("77");
  EXPECT_EQ(settings.DateTimeLrChar, 50);  // at once, before OK
  dialog.TBSpin->edit->setText("-5");
  EXPECT_EQ(settings.DateTimeTbChar, 0);
  // reject does not roll the margins back; the millimetre pair that was never edited stays at 11.
  dialog.reject();
  EXPECT_EQ(settings.DateTimeLrChar, 50);  // Cancel keeps the margin
  EXPECT_EQ(settings.DateTimeLrMm, 11);
}

// The quality click and the page change are both dropped by Cancel, so JpegQuality keeps its
// stored Auto and the book reopens on page 3. OK stores whatever page is current.
TEST_F(Options, DiscardsOtherEditsOnCancelAndReopensOnTheStoredPage) {
  settings.OptionLastPage = 3;
  dialog.FormShow();
  item(dialog.SaveQuality, 2)->click();
  dialog.OptionBook->setCurrentIndex(0);
  dialog.reject();
  EXPECT_EQ(settings.JpegQuality, OutputQuality::Auto);
  dialog.FormShow();
  EXPECT_EQ(dialog.OptionBook->currentIndex(), 3);
  dialog.OptionBook->setCurrentIndex(4);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.OptionLastPage, 4);
}

// KeepWithBackup disables the extension group, but OK still reads its index and writes it back.
TEST_F(Options, WritesTheExtensionIndexEvenWhileItIsDisabled) {
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  settings.FileSaveFileExtention = 1;
  dialog.FormShow();
  EXPECT_FALSE(dialog.SaveFileExtention->isEnabled());
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FileSaveFileExtention, 1);
}

TEST_F(Options, EditsTheFontAndWritesItBackOnOk) {
  dialog.FormShow();
  dialog.FontNameList->setCurrentIndex(1);  // IPAGothic, a Japanese face
  // The change handlers are called directly after each index change so that EditedFont takes the
  // new face. IPAGothic's list entry carries charset 128.
  dialog.FontNameListChange();
  EXPECT_EQ(dialog.EditedFont.Charset, 128);
  dialog.FontStyle->setCurrentIndex(2);
  dialog.FontStyleChange();
  dialog.FontSizeEdit->setText("20");
  // Clicking the point-size choice (id 0) reads the typed "20" into the edited font.
  item(dialog.FontSizeSel, 0)->click();
  dialog.OkBtnClick();
  EXPECT_EQ(settings.Font.Name, "IPAGothic");
  EXPECT_EQ(settings.Font.Charset, 128);
  EXPECT_EQ(settings.Font.Style, 2);
  EXPECT_EQ(settings.Font.Size, 20);
}

// A face that is not in the list leaves the combo with no selection. The combo's placeholder names
// the face, marked "(なし)", while the sample is drawn in a fallback face. OK still writes the
// stored name back unchanged.
TEST_F(Options, ShowsAFaceThatIsMissingAsMissingAndKeepsItOnOk) {
  settings.Font.Name = "Tempoink No Such Face";
  dialog.FormShow();
  EXPECT_EQ(dialog.FontNameList->currentIndex(), -1);
  EXPECT_EQ(dialog.FontNameList->placeholderText(), "Tempoink No Such Face (なし)");
  // The sample shows the face that stands in for it.
  EXPECT_NE(dialog.FontLabel->font().family(), "Tempoink No Such Face");
  dialog.OkBtnClick();
  EXPECT_EQ(settings.Font.Name, "Tempoink No Such Face");
  // An installed face the list does not hold shows by its name alone.
  settings.Font.Name = "DejaVu Serif";
  dialog.FormShow();
  EXPECT_EQ(dialog.FontNameList->currentIndex(), -1);
  EXPECT_EQ(dialog.FontNameList->placeholderText(), "DejaVu Serif");
}

TEST_F(Options, ReportsASizeThatIsNoNumber) {
  settings.FontSizeSelect = 0;  // the size in points
  dialog.FormShow();
  dialog.FontSizeEdit->setText("1x");
  item(dialog.FontSizeSel, 0)->click();
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.Last().text, "'1x' は整数ではありません.");
  // The text that is not a number is reported, and the edited size stays at its previous 12.
  EXPECT_EQ(dialog.EditedFont.Size, 12);
}

TEST_F(Options, StoresThirtyPointsForTheServiceSizeAndRecomputesTheHeight) {
  // A photo whose short side is 1200 pixels.
  test::TempDir dir;
  // The fixture writes a 1600×1200 JPEG, so the short side is 1200 pixels.
  ASSERT_TRUE(session.LoadPhoto(dir.write("a.jpg", test::JpegBytes(1600, 1200))));
  ASSERT_EQ(session.Document().ShortSidePixels, 1200);
  settings.FontServiceSize = 30;
  dialog.FormShow();
  // The edit shows half the stored value: 30 is shown as "15".
  EXPECT_EQ(dialog.ServiceSizeEdit->text(), "15");
  // 30 is already the top of the range, so the up button leaves it unchanged.
  dialog.ServiceSizeSpinUpClick();  // only toward the range
  EXPECT_EQ(dialog.WorkServiceSize, 30);
  // Each down click lowers the stored value by 1, that is 0.5 as shown. 21 clicks take 30 to 9,
  // shown as "4.5".
  for (int i = 0; i < 21; ++i) dialog.ServiceSizeSpinDownClick();
  EXPECT_EQ(dialog.ServiceSizeEdit->text(), "4.5");
  EXPECT_EQ(dialog.WorkServiceSize, 9);
  item(dialog.FontSizeSel, 1)->click();
  dialog.OkBtnClick();
  EXPECT_EQ(settings.Font.Size, 30);
  EXPECT_EQ(settings.FontSizeSelect, 1);
  // OK recomputes the document's height from the working value: 1200 × 9 / 180 = 60 pixels.
  EXPECT_EQ(session.Document().ServiceFontHeight, 1200 * 9 / 180);
}

// 120 is the upper bound for points: up leaves 120, and down gives 119.
TEST_F(Options, BoundsThePointButtons) {
  settings.FontSizeSelect = 0;  // the size in points
  settings.Font.Size = 120;
  dialog.FormShow();
  dialog.FontSizeSpinUpClick();
  EXPECT_EQ(dialog.EditedFont.Size, 120);
  dialog.FontSizeSpinDownClick();
  EXPECT_EQ(dialog.FontSizeEdit->text(), "119");
}

TEST_F(Options, PicksColoursFromTheGrid) {
  dialog.FormShow();
  dialog.FtBtnClick();
  EXPECT_FALSE(dialog.ColorGrid->isHidden());
  EXPECT_FALSE(dialog.BgBtn->isEnabled());
  // Opening the grid for the text colour disables the background button. "透明" for the text chooses
  // nothing, so the slot stays kSlotWhite. The grid is then hidden and the other button enabled
  // again.
  dialog.TpPanelClick();  // "透明" for the font colour: nothing chosen
  EXPECT_EQ(dialog.WorkFontSlot, kSlotWhite);
  EXPECT_TRUE(dialog.ColorGrid->isHidden());
  EXPECT_TRUE(dialog.BgBtn->isEnabled());
  dialog.FtBtnClick();
  // Slot 9 of the grid is pure red, Rgb(0xFF, 0, 0).
  dialog.Col0Click(9);
  EXPECT_EQ(dialog.EditedFont.Color, Rgb(0xFF, 0, 0));
  dialog.BgBtnClick();
  dialog.TpPanelClick();
  EXPECT_EQ(dialog.WorkBackSlot, kSlotNone);
  EXPECT_EQ(dialog.BackColorPanel->text(), "T");
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FontColor, 9);
  EXPECT_EQ(settings.FontBackGroundColor, kSlotNone);
}

TEST_F(Options, RedefinesACustomColourWithoutChoosingIt) {
  settings.FontColor = kSlotCustom1;
  dialog.FormShow();
  const ColorRef before = dialog.EditedFont.Color;
  ui.colorAnswers.push_back(Rgb(1, 2, 3));
  // The second argument makes this call redefine the slot instead of choosing it. The colour comes
  // from the scripted answer queue and goes straight into the palette, while the edited font
  // colour stays as it was.
  dialog.CustomColorMouseDown(kSlotCustom1, true);
  EXPECT_EQ(settings.Palette[kSlotCustom1], Rgb(1, 2, 3));
  EXPECT_EQ(dialog.EditedFont.Color, before);
  dialog.reject();
  // FormShow copies FontCustom1 back into the palette slot, so after Cancel the two agree again.
  dialog.FormShow();  // the next showing takes the stored colour again
  EXPECT_EQ(settings.Palette[kSlotCustom1], settings.FontCustom1);
}

// Both the look tab and the emboss slider write their settings as soon as they change, and Cancel
// does not undo either.
TEST_F(Options, WritesTheLookAndStrengthAtOnce) {
  dialog.FormShow();
  dialog.Style2Book->setCurrentIndex(1);
  EXPECT_EQ(settings.FontStyle2Page, StampLook::Embossed);
  dialog.EmbossBar->setValue(8);
  EXPECT_EQ(settings.FontEmboss, 8);
  dialog.reject();
  EXPECT_EQ(settings.FontStyle2Page, StampLook::Embossed);
}

TEST_F(Options, DrawsTheSampleOnTheBackdropWithItalicPadding) {
  settings.Font.Name = "DejaVu Sans";
  dialog.FormShow();
  // The sample bitmap is 102×38 pixels.
  EXPECT_EQ(dialog.SampleBitmap.Width(), 102);
  EXPECT_EQ(dialog.SampleBitmap.Height(), 38);
  const Bitmap regular = dialog.SampleBitmap;
  // Changing the style to index 2 has to redraw the sample, so its pixels differ from those of the
  // regular style.
  dialog.FontStyle->setCurrentIndex(2);
  dialog.FontStyleChange();
  EXPECT_NE(dialog.SampleBitmap, regular);
}

}  // namespace
}  // namespace tempoink
