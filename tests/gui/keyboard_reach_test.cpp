// The colours are chosen with the mouse on the swatches and without a mouse
// at all; focus shows on flat buttons; Tab stops only where something can be
// seen and used; the font sample is readable in every colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include "app/session_view.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "tests/gui/form_env.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// The widgets that Tab stops at, starting from the window.
std::vector<QWidget*> tabStops(QWidget* window) {
  std::vector<QWidget*> stops;
  QWidget* w = window;
  for (int guard = 0; guard < 1000; ++guard) {
    w = w->nextInFocusChain();
    if (w == window) break;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) stops.push_back(w);
  }
  return stops;
}

// Every stop can be seen: it has a size and each of its ancestors up to the
// window is shown with a size.
void expectEveryStopSeen(QWidget* window, const std::string& where) {
  for (QWidget* w : tabStops(window)) {
    for (QWidget* p = w; p && p != window; p = p->parentWidget())
      EXPECT_FALSE(p->width() == 0 || p->height() == 0)
          << where << ": Tab stops at " << w->metaObject()->className() << " \"" << w->objectName().toStdString()
          << "\" " << w->property("text").toString().toStdString() << ", which cannot be seen";
  }
}

class StylePageKeys : public ::testing::Test {
 protected:
  StylePageKeys() : session(settings, ui, view, [] { return 1.0; }), dialog(settings, session, ui) {
    settings.Font.Name = "DejaVu Sans";
    dialog.FormShow();
    dialog.show();
    dialog.OptionBook->setCurrentIndex(1);
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
  }
  static void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  QLabel* cell(int slot) {
    for (QLabel* c : dialog.ColorCells)
      if (c->property("slot").toInt() == slot) return c;
    return nullptr;
  }

  AppSettings settings;
  ScriptedUi ui;
  SessionView view;
  PhotoSession session;
  TOptionDlg dialog;
};

TEST_F(StylePageKeys, OpenTheColourGridFromEachSwatch) {
  struct Case {
    QLabel* swatch;
    int target;
  };
  for (const Case& c : {Case{dialog.BodyColorPanel, 0}, Case{dialog.BackColorPanel, 1},
                        Case{dialog.AroundColorPanel, 2}, Case{dialog.FilmColorPanel, 3}}) {
    press(c.swatch);
    EXPECT_FALSE(dialog.ColorGrid->isHidden()) << c.target;
    EXPECT_EQ(dialog.ColorTarget, c.target);
    dialog.StampStylePageHide();
  }
  // While the grid is open for one colour, the other swatches do nothing.
  press(dialog.BodyColorPanel);
  press(dialog.BackColorPanel);
  EXPECT_EQ(dialog.ColorTarget, 0);
}

TEST_F(StylePageKeys, ChooseAColourWithoutAMouse) {
  dialog.FtBtn->setFocus();
  QTest::keyClick(dialog.FtBtn, Qt::Key_Space);
  ASSERT_FALSE(dialog.ColorGrid->isHidden());
  // The keyboard is in the grid, on the colour in use, framed.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused && dialog.ColorGrid->isAncestorOf(focused));
  EXPECT_EQ(focused, cell(dialog.WorkFontSlot));
  EXPECT_EQ(static_cast<QLabel*>(focused)->frameShape(), QFrame::Box);
  // Tab walks the cells; Space takes the one reached.
  QTest::keyClick(focused, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, focused);
  EXPECT_EQ(static_cast<QLabel*>(focused)->frameShape(), QFrame::NoFrame);
  const int slot = next->property("slot").toInt();
  QTest::keyClick(next, Qt::Key_Space);
  EXPECT_TRUE(dialog.ColorGrid->isHidden());
  EXPECT_EQ(dialog.WorkFontSlot, slot);
  EXPECT_EQ(QApplication::focusWidget(), dialog.FtBtn);
  // Enter on "透明" for the background; Escape leaves the grid as it was.
  dialog.BgBtnClick();
  QTest::keyClick(dialog.TpPanel, Qt::Key_Return);
  EXPECT_EQ(dialog.WorkBackSlot, kSlotNone);
  dialog.ArBtnClick();
  const int around = dialog.WorkAroundSlot;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(dialog.ColorGrid->isHidden());
  EXPECT_EQ(dialog.WorkAroundSlot, around);
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StylePageKeys, SetACustomColourWithTheMenuKey) {
  dialog.FtBtnClick();
  ui.colorAnswers.push_back(0x123456);
  QTest::keyClick(cell(kSlotCustom1), Qt::Key_Menu);
  EXPECT_EQ(ui.Last().kind, "color");
  EXPECT_EQ(settings.Palette[kSlotCustom1], 0x123456u);
}

TEST_F(StylePageKeys, StopTabOnlyWhereSomethingCanBeSeen) {
  for (int page = 0; page < dialog.OptionBook->count(); ++page) {
    dialog.OptionBook->setCurrentIndex(page);
    QApplication::processEvents();
    expectEveryStopSeen(&dialog, "options page " + std::to_string(page));
  }
  dialog.OptionBook->setCurrentIndex(1);
  dialog.FtBtnClick();
  expectEveryStopSeen(&dialog, "style page with the grid");
}

TEST(MainWindowKeys, StopTabOnlyWhereSomethingCanBeSeen) {
  TempDir program;
  ScriptedUi ui;
  TMainForm form(test::TestFormEnv(program.path(), ui));
  form.show();
  QApplication::processEvents();
  expectEveryStopSeen(&form, "main window");
  // The hidden navigation buttons still answer their keys.
  EXPECT_FALSE(tabStops(&form).empty());
}

TEST(FlatButtons, ShowTheFocusWithALineInTheHighlightColour) {
  QStyleOptionButton option;
  option.rect = QRect(0, 0, 60, 22);
  option.text = "ﾌｫﾝﾄ色";
  option.features = QStyleOptionButton::Flat;
  option.palette = QApplication::palette();
  option.state = QStyle::State_Enabled;
  const QColor highlight = option.palette.color(QPalette::Highlight);
  auto drawn = [&](QStyle::State extra) {
    QImage image(60, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionButton o = option;
    o.state |= extra;
    QPainter painter(&image);
    QApplication::style()->drawControl(QStyle::CE_PushButton, &o, &painter);
    return image;
  };
  auto framed = [&](const QImage& image) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, 0) == highlight;
    for (int y = 0; y < image.height(); ++y) n += image.pixelColor(0, y) == highlight;
    return n;
  };
  EXPECT_GE(framed(drawn(QStyle::State_HasFocus)), 60 + 22 - 1);
  EXPECT_EQ(framed(drawn({})), 0);
}

TEST(FontSample, StandsOutFromItsGround) {
  for (const QColor letters :
       {QColor(Qt::white), QColor(Qt::yellow), QColor(Qt::black), QColor(Qt::darkBlue), QColor(0xFF, 0xB0, 0x00)}) {
    const QColor ground = SampleGround(letters);
    EXPECT_GT(std::abs(ground.lightness() - letters.lightness()), 60) << letters.name().toStdString();
  }
}

TEST_F(StylePageKeys, ShowTheFontSampleOnItsGround) {
  settings.FontColor = kSlotWhite;
  dialog.FormShow();
  QApplication::processEvents();
  // As the page shows it, with what lies under the label.
  const QImage shown = dialog.FontLabel->parentWidget()->grab(dialog.FontLabel->geometry()).toImage();
  // Letters in white and a ground that is not: both are on the label.
  int white = 0, other = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) (shown.pixelColor(x, y).lightness() > 230 ? white : other)++;
  EXPECT_GT(white, 10);
  EXPECT_GT(other, shown.width() * shown.height() / 2);
}

}  // namespace
}  // namespace tempoink
