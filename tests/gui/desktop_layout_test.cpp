// The windows as a user on a Linux desktop meets them: window life, titles,
// the first layout, nothing clipped, the GUI library in Japanese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include "gui/desktop_setup.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/readme_form.h"
#include "platform/ini_file.h"
#include "tests/gui/form_env.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Each test gets its own program folder for Tempoink.ini and readme.txt, and a separate photo
// folder; the fixture counts how often the main window reports it has closed.
class Desktop : public ::testing::Test {
 protected:
  // The screen is set to 1280x1024 here, replacing the 1024x768 that TestFormEnv gives, and
  // env.closed counts closings into the fixture.
  std::unique_ptr<TMainForm> make(std::vector<std::string> args = {}) {
    MainFormEnv env = test::TestFormEnv(program.path(), ui);
    env.args = std::move(args);
    env.screen = {1280, 1024};
    env.closed = [this] { ++closings; };
    auto form = std::make_unique<TMainForm>(env);
    // The pair list reads the form's comments, folder items and dialog folder through lambdas that
    // ask the form each time they run, so they always see what the session holds then.
    pairList = std::make_unique<TPairListForm>(
        TPairListForm::Env{&form->Session().Comments(), [f = form.get()] { return f->Session().Folder().Items(); },
                           [f = form.get()] { return f->Session().DialogFolder(); }, form->SettingsPath(), &ui});
    // The read-me form reads readme.txt from the program folder.
    readMe = std::make_unique<TReadMeForm>(program.file("readme.txt"), &ui);
    // The form is given the pair-list and read-me windows so that closing it can act on them; the
    // two leading slots are left null here.
    form->SetWindows(nullptr, nullptr, pairList.get(), readMe.get());
    return form;
  }
  // The settings file must be written before make(), because the form reads it while it is being
  // built.
  void settingsFile(const std::string& text) { program.write("Tempoink.ini", text); }
  // Lets the layout settle as it does once a shown window is on screen.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // program holds the settings and read-me files; photos holds the pictures a test opens.
  TempDir program, photos;
  ScriptedUi ui;
  int closings = 0;
  std::unique_ptr<TPairListForm> pairList;
  std::unique_ptr<TReadMeForm> readMe;
};

// Closing the main window calls env.closed once and hides both companion windows, even though each
// was shown on its own.
TEST_F(Desktop, ClosingTheMainWindowEndsTheRunWhateverElseIsOpen) {
  auto form = make();
  form->show();
  pairList->show();
  readMe->show();
  form->close();
  EXPECT_EQ(closings, 1);
  EXPECT_FALSE(pairList->isVisible());
  EXPECT_FALSE(readMe->isVisible());
}

// The inner block ends the form's life, and destroying it writes the settings, so the file is read
// only after the block closes.
TEST_F(Desktop, WritesEveryKeyOnceAtTheEndTheCommentListsFirst) {
  {
    auto form = make();
    pairList->resize(420, 310);
  }
  const std::string text = ReadAll(program.file("Tempoink.ini"));
  // The keys are written with CRLF line ends, and the pair list's size directly follows its
  // [PairList] header; that section must come before [Position].
  const std::size_t pairs = text.find("[PairList]\r\nWidth=420\r\nHeight=310");
  ASSERT_NE(pairs, std::string::npos) << text;
  EXPECT_LT(pairs, text.find("[Position]"));
  EXPECT_NE(text.find("[Comment]"), std::string::npos);
}

TEST_F(Desktop, TitlesTheWindowWithThePathAndNothingMore) {
  // A file name with Japanese characters and a full-width digit must reach the title unchanged
  // after "Tempoink - ".
  const std::string photo = photos.write("写真１.jpg", JpegBytes(40, 30));
  auto form = make({photo});
  form->FormActivate();
  EXPECT_EQ(form->windowTitle().toStdString(), "Tempoink - " + photo);
  EXPECT_TRUE(QApplication::applicationDisplayName() == QApplication::applicationName());
}

TEST_F(Desktop, LaysTheToolBarOutFromItsShownWidth) {
  // A 900x600 window with the comment choice set to 1, so the comment panel is part of the layout.
  settingsFile("[Position]\nWidth=900\nHeight=600\n[Comment]\nSelect=1\n");
  auto form = make();
  form->show();
  settle();
  // The exit button ends at the right edge; the spacers share the rest.
  EXPECT_EQ(form->ExitBtn->geometry().right(), form->ToolBar1->width() - 1);
  // The fixed part totals 480 pixels, and Space1 gets half of what remains: a 900-wide toolbar
  // gives (900 - 480) / 2 = 210.
  const int fixed = 3 * 32 + 4 * 30 + 2 * 116 + 32;
  EXPECT_EQ(form->Space1->width(), (form->ToolBar1->width() - fixed) / 2);
  // The comment box is as wide as its panel allows from the start.
  EXPECT_GE(form->CommentEdit->width(), form->CommentPanel->width() - 70);
  EXPECT_LE(form->CommentEdit->width(), form->CommentPanel->width() - 60);
}

TEST_F(Desktop, ShowsTheDatePanelWithoutWideningTheWindow) {
  // When=3 shows the date panel in addition to the comment panel.
  settingsFile("[Position]\nWidth=900\nHeight=600\n[Comment]\nSelect=1\n[DateTime]\nWhen=3\n");
  auto form = make();
  form->show();
  settle();
  // Showing the date panel must not push the window past the 900 pixels stored in the settings.
  EXPECT_EQ(form->width(), 900);
  EXPECT_TRUE(form->DateTimePanel->isVisible());
  EXPECT_LE(form->DateTimePanel->geometry().right(), form->CommentDatePanel->width());
}

TEST_F(Desktop, ShowsOneOverNBesideTheThirdDisplayChoice) {
  auto form = make();
  form->show();
  settle();
  // "n" covers the "2" of "1/2", inside that choice's row, clear of "フィット".
  const QAbstractButton* half = form->DspTypeGroup->button(2);
  const QAbstractButton* fit = form->DspTypeGroup->button(1);
  const QRect n = form->Panel1->geometry();
  // mapTo requires Panel2 to be an ancestor of DspType; both rows are put into Panel2's
  // coordinates so they can be compared with Panel1's geometry.
  const QRect halfRow(form->DspType->mapTo(form->Panel2, half->geometry().topLeft()), half->size());
  const QRect fitRow(form->DspType->mapTo(form->Panel2, fit->geometry().topLeft()), fit->size());
  EXPECT_TRUE(halfRow.contains(n.center()));
  EXPECT_FALSE(fitRow.intersects(n));
  // Panel1 must be wide enough to show the whole "n" in its own font.
  EXPECT_GE(n.width(), form->Panel1->fontMetrics().horizontalAdvance("n"));
}

TEST_F(Desktop, UsesTheJapaneseGothicFaceInEveryWindow) {
  // The application font is set before the tests run by SetUpDesktopApplication in the test main.
  EXPECT_EQ(QApplication::font().family(), UiFont().family());
  EXPECT_EQ(QApplication::font().pixelSize(), 12);
  // The font database must list Japanese among the face's writing systems, or Japanese text would
  // be drawn from some other face.
  EXPECT_TRUE(QFontDatabase::writingSystems(UiFont().family()).contains(QFontDatabase::Japanese));
}

TEST_F(Desktop, SpeaksJapaneseInTheGuiLibrarysOwnDialogs) {
  QMessageBox box(QMessageBox::Information, "Tempoink", "?", QMessageBox::Yes | QMessageBox::No);
  // The library's own standard buttons use the Japanese texts, including the mnemonic in brackets.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "はい(&Y)");
  EXPECT_EQ(box.button(QMessageBox::No)->text(), "いいえ(&N)");
  QFileDialog dialog;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // With native dialogs turned off, the library builds its own widget dialog, which is why a child
  // label named fileNameLabel can be found.
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  const QLabel* name = dialog.findChild<QLabel*>("fileNameLabel");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "ファイル名(&N):");
}

TEST_F(Desktop, ShowsJapaneseFileNamesInTheCommentList) {
  photos.write("写真１.jpg", JpegBytes(8, 8));
  photos.write("運動会.jpg", JpegBytes(8, 8));
  // Opening one photo makes the folder's photos available to the comment list.
  auto form = make({photos.file("写真１.jpg")});
  form->FormActivate();
  pairList->show();
  ASSERT_GE(pairList->PairGrid->rowCount(), 2);
  // The rows follow the order of the names, and each cell shows the name exactly as stored.
  EXPECT_EQ(pairList->PairGrid->item(0, 0)->text(), "写真１.jpg");
  EXPECT_EQ(pairList->PairGrid->item(1, 0)->text(), "運動会.jpg");
  // The first column is as wide as the widest name shown.
  const int widest = pairList->PairGrid->fontMetrics().horizontalAdvance("写真１.jpg");
  EXPECT_GE(pairList->PairGrid->columnWidth(0), widest);
}

class OptionsLayout : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so settings, ui and view exist before session,
  // and session exists before dialog; these members must keep this order. The font name is set
  // after construction and before FormShow and show.
  OptionsLayout() : session(settings, ui, view, [] { return 1.0; }), dialog(settings, session, ui) {
    settings.Font.Name = "IPAPGothic";
    dialog.FormShow();
    dialog.show();
  }
  // The right end of a choice's text, in page coordinates.
  static int textRight(const QAbstractButton* choice) {
    // The text starts after the radio mark and its spacing; adding the choice's x and its group's
    // x turns the text's right end into page coordinates.
    const int mark = choice->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                     choice->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    return choice->parentWidget()->x() + choice->x() + mark + choice->fontMetrics().horizontalAdvance(choice->text());
  }
  AppSettings settings;
  ScriptedUi ui;
  SessionView view;
  PhotoSession session;
  TOptionDlg dialog;
};

TEST_F(OptionsLayout, PutsTheSizeUnitsBesideTheSizeBoxesUncut) {
  // Group returns the button group that belongs to a group box.
  QButtonGroup* sizes = dialog.Group(dialog.FontSizeSel);
  for (int i = 0; i < 2; ++i) {
    const QAbstractButton* choice = sizes->button(i);
    const QString text = choice->text();
    // The search runs back from the end to the last whitespace; with no whitespace, blank reaches
    // 0 and the unit is the whole text.
    qsizetype blank = text.size();
    while (blank > 0 && !text[blank - 1].isSpace()) --blank;
    const QString unit = text.mid(blank);
    // The unit's left edge is the text's right end minus the unit's width.
    const int unitLeft = textRight(choice) - choice->fontMetrics().horizontalAdvance(unit);
    // Choice 0 belongs with the font-size spin buttons and choice 1 with the service-size ones;
    // the cast gives both branches one type.
    const QWidget* spin = i == 0 ? static_cast<QWidget*>(dialog.FontSizeSpinUp) : dialog.ServiceSizeSpinUp;
    EXPECT_GT(unitLeft, spin->geometry().right()) << text.toStdString();
    // Within the choice and the group: nothing cut.
    EXPECT_LE(textRight(choice), dialog.FontSizeSel->geometry().right() - 1) << text.toStdString();
    EXPECT_LE(choice->x() + choice->width(), dialog.FontSizeSel->width());
    // The words before the blanks end before the size box.
    const QLineEdit* edit = i == 0 ? dialog.FontSizeEdit : dialog.ServiceSizeEdit;
    // words stops at the first whitespace, so text.mid(words) is everything from the first blank
    // to the end.
    qsizetype words = 0;
    while (words < text.size() && !text[words].isSpace()) ++words;
    const int wordsRight = textRight(choice) - choice->fontMetrics().horizontalAdvance(text.mid(words));
    // The leading words must end left of the edit box, so the box does not cover them.
    EXPECT_LT(wordsRight, edit->x()) << text.toStdString();
  }
}

TEST_F(OptionsLayout, ShowsTheEditedFontsLabelWhole) {
  // isHidden checks the widget's own hide flag, so the check does not depend on the window system
  // showing the dialog.
  EXPECT_FALSE(dialog.FontLabel->isHidden());
  // Beside the style book, level with its pages.
  EXPECT_EQ(dialog.FontLabel->pos(), QPoint(dialog.Style2Book->geometry().right() + 6, 44));
  // The sample text keeps its padding: one space before and two after.
  EXPECT_EQ(dialog.FontLabel->text(), " Tempoink  ");
  // A width below the size hint would cut the padded sample.
  EXPECT_GE(dialog.FontLabel->width(), dialog.FontLabel->sizeHint().width());
}

TEST_F(OptionsLayout, FitsEveryChoiceInsideItsGroup) {
  // Group boxes that have no button group are skipped.
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
    QButtonGroup* group = dialog.Group(box);
    if (!group) continue;
    for (QAbstractButton* choice : group->buttons()) {
      // textRight is in page coordinates, so the box's x is subtracted to compare against the
      // box's own width.
      EXPECT_LE(textRight(choice) - box->x(), box->width()) << choice->text().toStdString();
      EXPECT_LE(choice->x() + choice->width(), box->width()) << choice->text().toStdString();
    }
  }
}

TEST_F(OptionsLayout, FitsTheClockCorrectionUncutAboveTheButtons) {
  // Every text of the group is whole, every control inside the group, and
  // the group ends above the OK button.
  for (QWidget* w : dialog.DateCorrectBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QDateTimeEdit*>(w);
    if (text && w != dialog.CorrectedDateLabel) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
    }
    // Two pixels are kept free at the right and bottom for the group's frame.
    EXPECT_LE(w->geometry().right(), dialog.DateCorrectBox->width() - 2) << w->metaObject()->className();
    EXPECT_LE(w->geometry().bottom(), dialog.DateCorrectBox->height() - 2) << w->metaObject()->className();
  }
  // The group's bottom edge is mapped into dialog coordinates and must lie above the OK button's
  // top.
  const QPoint groupBottom = dialog.DateCorrectBox->mapTo(&dialog, QPoint(0, dialog.DateCorrectBox->height()));
  EXPECT_LT(groupBottom.y(), dialog.OkBtn->y());
  EXPECT_LE(dialog.DateCorrectBox->geometry().right(), dialog.StampFormatPage->width());
  // The longest refusal fits its two lines.
  dialog.ShiftEdit->setText("+9:0");
  dialog.UpdateCorrectedDate();
  const QLabel* reason = dialog.CorrectedDateLabel;
  // A height of at least heightForWidth at the current width means both wrapped lines fit.
  EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
}

}  // namespace
}  // namespace tempoink
