// The style page's film look, automatic colour, shadow and comment fields.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/session_view.h"
#include "gui/option_dlg.h"
#include "tests/support/scripted_ui.h"

namespace tempoink {
namespace {

// Each test builds the dialog on DejaVu Sans and checks looks by counting pixels of the drawn
// sample.
class StyleLooks : public ::testing::Test {
 protected:
  // Fields are built in declaration order, so settings and the scripted UI exist before session
  // and dialog get them.
  StyleLooks() : session(settings, ui, view, [] { return 1.0; }), dialog(settings, session, ui) {
    dialog.BuildFontList({{"DejaVu Sans", true, false}, {"IPAGothic", true, true}});
    settings.Font.Name = "DejaVu Sans";
  }
  // How many sample pixels are close to the colour.
  int near(ColorRef c, int tolerance = 8) const {
    const Bitmap& b = dialog.SampleBitmap;
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        // The sample is 3 bytes per pixel, stored blue, green, red. ColorRef keeps red in its low
        // byte and blue in bits 16–23, so px[2] is compared with the low byte.
        const uint8_t* px = b.ScanLine(y) + 3 * x;
        // A pixel counts only if all three channels are within the tolerance; a tolerance of 0
        // asks for exact matches.
        n += std::abs(px[2] - static_cast<int>(c & 0xFF)) <= tolerance &&
             std::abs(px[1] - static_cast<int>((c >> 8) & 0xFF)) <= tolerance &&
             std::abs(px[0] - static_cast<int>((c >> 16) & 0xFF)) <= tolerance;
      }
    return n;
  }

  AppSettings settings;
  test::ScriptedUi ui;
  SessionView view;
  PhotoSession session;
  TOptionDlg dialog;
};

// The film look is the third tab, so StampLook::Film selects index 2.
TEST_F(StyleLooks, OfferTheFilmLookBesideColouredAndEmbossed) {
  ASSERT_EQ(dialog.Style2Book->count(), 3);
  EXPECT_EQ(dialog.Style2Book->tabText(0), "色つき");
  EXPECT_EQ(dialog.Style2Book->tabText(1), "エンボス");
  EXPECT_EQ(dialog.Style2Book->tabText(2), "フィルム");
  settings.FontStyle2Page = StampLook::Film;
  dialog.FormShow();
  EXPECT_EQ(dialog.Style2Book->currentIndex(), 2);
}

TEST_F(StyleLooks, DrawTheFilmSampleInAmberAtOnceAndKeepTheLookAfterCancel) {
  dialog.FormShow();
  // Before the film look, fewer than 10 pixels are exactly amber.
  EXPECT_LT(near(kAmber, 0), 10);
  dialog.Style2Book->setCurrentIndex(2);
  EXPECT_EQ(settings.FontStyle2Page, StampLook::Film);
  // The tab change writes the look into the settings and redraws the sample in amber, with more
  // than 30 exact pixels, before OK.
  EXPECT_GT(near(kAmber, 0), 30);
  dialog.reject();
  EXPECT_EQ(settings.FontStyle2Page, StampLook::Film);
}

TEST_F(StyleLooks, NoteAMissingSevenSegmentFaceOnlyWhenItIsMissing) {
  // fonts-dseg is a dependency: the note stays hidden.
  EXPECT_TRUE(dialog.FilmFaceNote->isHidden());
  EXPECT_EQ(dialog.FilmFaceNote->toolTip(), "");
}

// The LED colour grid disables the text colour button while it is open.
TEST_F(StyleLooks, PickTheLedColourButNeitherNoneNorAutomatic) {
  settings.FontStyle2Page = StampLook::Film;
  dialog.FormShow();
  EXPECT_EQ(dialog.WorkFilmSlot, kSlotAmber);
  dialog.FilmColorBtnClick();
  EXPECT_FALSE(dialog.ColorGrid->isHidden());
  EXPECT_FALSE(dialog.FtBtn->isEnabled());
  // Neither the automatic panel nor "透明" changes the LED colour; the slot stays kSlotAmber.
  dialog.AutoPanelClick();
  dialog.FilmColorBtnClick();
  dialog.TpPanelClick();
  EXPECT_EQ(dialog.WorkFilmSlot, kSlotAmber);
  EXPECT_TRUE(dialog.ColorGrid->isHidden());
  dialog.FilmColorBtnClick();
  // Slot 9 is red, and the sample is redrawn in it at once.
  dialog.Col0Click(9);
  EXPECT_GT(near(Rgb(0xFF, 0, 0), 0), 30);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FontFilmColor, 9);
}

TEST_F(StyleLooks, ShowAndWriteBackTheFilmDateOrder) {
  settings.FontFilmDateOrder = 2;
  dialog.FormShow();
  ASSERT_EQ(dialog.FilmDateOrder->count(), 3);
  EXPECT_EQ(dialog.FilmDateOrder->itemText(0), "'98 12 24");
  EXPECT_EQ(dialog.FilmDateOrder->itemText(1), "12 24 '98");
  EXPECT_EQ(dialog.FilmDateOrder->currentText(), "24 12 '98");
  dialog.FilmDateOrder->setCurrentIndex(1);
  // The date order follows the OK-only rule, so Cancel leaves the stored 2 in place.
  dialog.reject();
  EXPECT_EQ(settings.FontFilmDateOrder, 2);  // Cancel keeps the stored order
  dialog.FormShow();
  dialog.FilmDateOrder->setCurrentIndex(1);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FontFilmDateOrder, 1);
}

// The automatic slot shows "自" on its panel and is stored as kSlotAuto for both the text and the
// outline.
TEST_F(StyleLooks, ChooseTheAutomaticColourForTheTextAndTheOutline) {
  dialog.FormShow();
  dialog.FtBtnClick();
  dialog.AutoPanelClick();
  EXPECT_EQ(dialog.WorkFontSlot, kSlotAuto);
  EXPECT_EQ(dialog.BodyColorPanel->text(), "自");
  dialog.ArBtnClick();
  dialog.AutoPanelClick();
  EXPECT_EQ(dialog.WorkAroundSlot, kSlotAuto);
  // The backdrop under the sample is a bright sky: dark text, light outline.
  EXPECT_GT(near(kAutoDark, 0), 10);
  // The bright backdrop behind the sample picks dark text and a light outline, and both appear
  // with more than 10 exact pixels each.
  EXPECT_GT(near(kAutoLight, 0), 10);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FontColor, kSlotAuto);
  EXPECT_EQ(settings.FontAroundColor, kSlotAuto);
  dialog.FormShow();
  EXPECT_EQ(dialog.BodyColorPanel->text(), "自");
  EXPECT_EQ(dialog.AroundColorPanel->text(), "自");
}

// Picking the amber slot for the coloured look gives kAmber as the colour and stores the slot, not
// the RGB value.
TEST_F(StyleLooks, OfferAmberToTheColouredLookToo) {
  dialog.FormShow();
  dialog.FtBtnClick();
  dialog.Col0Click(kSlotAmber);
  EXPECT_EQ(dialog.EditedFont.Color, kAmber);
  dialog.OkBtnClick();
  EXPECT_EQ(settings.FontColor, kSlotAmber);
}

TEST_F(StyleLooks, ShadowTheSampleAndWriteTheBoxesBackOnlyOnOk) {
  settings.FontAroundColor = kSlotNone;
  dialog.FormShow();
  EXPECT_FALSE(dialog.ShadowBox->isChecked());
  EXPECT_FALSE(dialog.CommentFieldsBox->isChecked());
  const Bitmap plain = dialog.SampleBitmap;
  // With the outline set to none, turning the shadow on must change the sample at once.
  dialog.ShadowBox->click();
  EXPECT_NE(dialog.SampleBitmap, plain);
  dialog.CommentFieldsBox->click();
  // The shadow and comment boxes are written only on OK, so after Cancel both settings stay false.
  dialog.reject();
  EXPECT_FALSE(settings.FontShadow);
  EXPECT_FALSE(settings.CommentFields);
  dialog.FormShow();
  EXPECT_FALSE(dialog.ShadowBox->isChecked());
  dialog.ShadowBox->click();
  dialog.CommentFieldsBox->click();
  dialog.OkBtnClick();
  EXPECT_TRUE(settings.FontShadow);
  EXPECT_TRUE(settings.CommentFields);
}

TEST_F(StyleLooks, FitTheirControlsWholeOnThePage) {
  // The geometry checks need a real layout, so the dialog is shown.
  dialog.show();
  // The three looks' tabs side by side, without scroll buttons.
  EXPECT_LE(dialog.Style2Book->tabBar()->sizeHint().width(), dialog.Style2Book->width());
  for (QWidget* w : std::initializer_list<QWidget*>{dialog.ShadowBox, dialog.CommentFieldsBox, dialog.FilmDateOrder}) {
    EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
    // Maps each widget's top-left corner into page coordinates and checks that its whole rectangle
    // lies inside the page.
    const QRect inPage(w->mapTo(dialog.StampStylePage, QPoint(0, 0)), w->size());
    EXPECT_TRUE(dialog.StampStylePage->rect().contains(inPage)) << w->metaObject()->className();
  }
  // A flat button's text, as its neighbours' (their style's minimum width aside).
  EXPECT_LE(dialog.FilmColorBtn->fontMetrics().horizontalAdvance(dialog.FilmColorBtn->text()) + 8,
            dialog.FilmColorBtn->width());
  // The comment box stands clear of the size choices and the buttons.
  const QRect box(dialog.CommentFieldsBox->mapTo(&dialog, QPoint(0, 0)), dialog.CommentFieldsBox->size());
  // Both rectangles are mapped into dialog coordinates so they can be compared. The comment box
  // must start below the size choices and end above the OK button.
  const QRect sizes(dialog.FontSizeSel->mapTo(&dialog, QPoint(0, 0)), dialog.FontSizeSel->size());
  EXPECT_GT(box.top(), sizes.bottom());
  EXPECT_LT(box.bottom(), dialog.OkBtn->geometry().top());
  dialog.reject();
}

// Checks the captions directly after construction, with no FormShow.
TEST_F(StyleLooks, SayItInJapanese) {
  EXPECT_EQ(dialog.FilmColorBtn->text(), "LED色");
  EXPECT_EQ(dialog.ShadowBox->text(), "影");
  EXPECT_TRUE(dialog.CommentFieldsBox->text().startsWith("コメントの"));
  EXPECT_EQ(dialog.AutoPanel->text(), "自動");
}

}  // namespace
}  // namespace tempoink
