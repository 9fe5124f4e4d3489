// Windows open where they can be seen: at the pointer or at their saved
// place, kept inside the screens' free areas.
#include "gui/window_place.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTimer>

#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/readme_form.h"
#include "tests/gui/form_env.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// A 1024 by 768 screen with a 32-pixel panel at its foot, and a second
// screen to its right.
const QRect kPrimary(0, 0, 1024, 736);
// The second screen starts at x 1024, where the primary's width ends, and is taller than the
// primary's 736-pixel free area.
const QRect kSecond(1024, 0, 1280, 1024);

// A case names its test, gives the frame asked for and the free screen areas, and holds the frame
// expected back.
struct Placing {
  const char* name;
  QRect frame;
  std::vector<QRect> areas;
  QRect kept;
};

class KeptOnScreenCase : public ::testing::TestWithParam<Placing> {};

TEST_P(KeptOnScreenCase, MovesTheLeastAndShrinksOnlyWhatIsTooLarge) {
  EXPECT_EQ(KeptOnScreen(GetParam().frame, GetParam().areas), GetParam().kept);
}

// Worked cases: 900+400 passes 1024, so x becomes 624. 600+300 passes 736, so y becomes 436. A
// 1600 by 1200 frame shrinks to 1024 by 736 at the origin. A frame from 900 to 1540 lies mostly on
// the second screen and moves to x 1024. A frame off every screen goes to 384,256, the primary's
// bottom-right corner. With no areas, the frame is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeptOnScreenCase,
    ::testing::Values(
        Placing{"Inside", QRect(100, 100, 400, 300), {kPrimary}, QRect(100, 100, 400, 300)},
        Placing{"PastTheRightEdge", QRect(900, 100, 400, 300), {kPrimary}, QRect(624, 100, 400, 300)},
        Placing{"UnderThePanel", QRect(100, 600, 400, 300), {kPrimary}, QRect(100, 436, 400, 300)},
        Placing{"AboveTheTop", QRect(-50, -80, 400, 300), {kPrimary}, QRect(0, 0, 400, 300)},
        Placing{"SavedOnALargerScreen", QRect(1500, 900, 1600, 1200), {kPrimary}, QRect(0, 0, 1024, 736)},
        Placing{"OnTheSecondScreen", QRect(1200, 500, 640, 480), {kPrimary, kSecond}, QRect(1200, 500, 640, 480)},
        Placing{"MostlyOnTheSecondScreen", QRect(900, 100, 640, 480), {kPrimary, kSecond}, QRect(1024, 100, 640, 480)},
        Placing{"OnAScreenNowGone", QRect(3000, 2000, 640, 480), {kPrimary}, QRect(384, 256, 640, 480)},
        Placing{"WithoutScreens", QRect(3000, 2000, 640, 480), {}, QRect(3000, 2000, 640, 480)}),
    [](const auto& info) { return std::string(info.param.name); });

// make builds a main form whose only screen area is the primary, along with a comment list and a
// read-me. Their lambdas capture the raw form pointer.
class PlacedWindows : public ::testing::Test {
 protected:
  std::unique_ptr<TMainForm> make(const std::string& settings) {
    program.write("Tempoink.ini", settings);
    program.write("readme.txt", std::string("Tempoink\r\n"));
    MainFormEnv env = test::TestFormEnv(program.path(), ui);
    env.screenAreas = [] { return std::vector<QRect>{kPrimary}; };
    auto form = std::make_unique<TMainForm>(env);
    pairList = std::make_unique<TPairListForm>(
        TPairListForm::Env{&form->Session().Comments(), [f = form.get()] { return f->Session().Folder().Items(); },
                           [f = form.get()] { return f->Session().DialogFolder(); }, form->SettingsPath(), &ui});
    readMe = std::make_unique<TReadMeForm>(program.file("readme.txt"), &ui);
    return form;
  }
  static void expectInside(const QWidget* w, const char* what) {
    // For a top-level window, pos() is the frame's top-left corner, so the whole frame is checked.
    const QRect frame(w->pos(), w->frameGeometry().size());
    EXPECT_TRUE(kPrimary.contains(frame))
        << what << " at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height();
  }

  TempDir program, photos;
  ScriptedUi ui;
  std::unique_ptr<TPairListForm> pairList;
  std::unique_ptr<TReadMeForm> readMe;
};

TEST_F(PlacedWindows, BringASavedPlaceFromALargerScreenBack) {
  // The saved place lies beyond the primary and is larger than it. The window must come back
  // inside it and be no wider.
  auto form = make("[Position]\nLeft=2500\nTop=1300\nWidth=1800\nHeight=1000\n");
  EXPECT_TRUE(kPrimary.contains(QRect(form->pos(), form->size())));
  EXPECT_LE(form->width(), kPrimary.width());
  // A place on the screen is kept as it was saved.
  auto kept = make("[Position]\nLeft=50\nTop=60\nWidth=700\nHeight=500\n");
  EXPECT_EQ(kept->pos(), QPoint(50, 60));
  EXPECT_EQ(kept->size(), QSize(700, 500));
}

TEST_F(PlacedWindows, OpenAtThePointerButOnTheScreen) {
  auto form = make("");
  TOptionDlg options(form->Settings(), form->Session(), ui, form.get());
  form->SetWindows(nullptr, &options, pairList.get(), readMe.get());
  form->show();
  // The pointer is put near the primary's bottom-right corner, so windows opened there must be
  // pushed back inside.
  QCursor::setPos(1010, 720);
  if (QCursor::pos() != QPoint(1010, 720)) GTEST_SKIP() << "the platform does not move the pointer";
  form->mmHelpHelpClick();
  ASSERT_TRUE(readMe->isVisible());
  expectInside(readMe.get(), "read-me");
  QRect optionsFrame;
  // The timer fires from the event loop once the dialog is up. It records the dialog's frame and
  // rejects it, so mmOptionClick returns before the check.
  QTimer::singleShot(0, &options, [&] {
    optionsFrame = QRect(options.pos(), options.frameGeometry().size());
    options.reject();
  });
  form->mmOptionClick();
  EXPECT_TRUE(kPrimary.contains(optionsFrame)) << optionsFrame.x() << "," << optionsFrame.y();
  // The comment choice and a dropped photo are set so the comment-list button shows the list the
  // next assertion needs.
  form->Settings().CommentSelect = CommentChoice::List;
  photos.write("a.jpg", JpegBytes(8, 8));
  form->DropFile(photos.file("a.jpg"));
  form->PairCommentBtnClick();
  ASSERT_TRUE(pairList->isVisible());
  expectInside(pairList.get(), "comment list");
  // Near the top left, the pointer's place is kept.
  readMe->hide();
  QCursor::setPos(200, 300);
  form->mmHelpHelpClick();
  // Near the top left the window fits as placed: the pointer at 200,300 puts the read-me at
  // 210,260, 10 px right of and 40 px above the pointer.
  EXPECT_EQ(readMe->pos(), QPoint(210, 260));
}

}  // namespace
}  // namespace tempoink
