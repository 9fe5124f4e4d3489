// The comment list window and the main window's dialogs and help items.
#include "gui/pair_list_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>

#include "gui/main_form.h"
#include "gui/progress_dlg.h"
#include "gui/readme_form.h"
#include "platform/path_text.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Each test drives the comment list window over a temporary folder holding five names.
class CommentListWindow : public ::testing::Test {
 protected:
  // The names and folder lambdas capture this and read the fields when called. A test can
  // therefore change names before the first show and the grid will use the new rows.
  CommentListWindow()
      : form(TPairListForm::Env{&list, [this] { return names; }, [this] { return dir.path(); },
                                dir.file("Tempoink.ini"), &ui}) {}
  TempDir dir;
  ScriptedUi ui;
  CommentList list;
  std::vector<std::string> names{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
  // Declared last, so the folder, the list and the names exist before the form reads them.
  TPairListForm form;
};

TEST_F(CommentListWindow, ShowsTheFolderAndKeepsTypedComments) {
  form.show();
  EXPECT_EQ(form.windowTitle(), "Tempoink コメントリスト");
  EXPECT_EQ(form.PairGrid->rowCount(), 5);
  EXPECT_EQ(form.PairGrid->item(1, 0)->text(), "b.jpg");
  // Editing a comment cell writes it into the list at once, row for row.
  form.PairGrid->item(2, 1)->setText("日本");
  EXPECT_EQ(list.Comment(2), "日本");
  form.ComExitBtn->click();
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_EQ(form.PairGrid->item(2, 1)->text(), "日本");
}

TEST_F(CommentListWindow, SavesAndLoadsItsFileFromTheOpenDialogsFolder) {
  form.show();
  form.PairGrid->item(0, 1)->setText("a");
  form.PairGrid->item(2, 1)->setText("c");
  // The scripted UI answers the next file dialog with this path.
  ui.fileAnswers.push_back(FileDialogResult{dir.file("list.txt"), 1});
  form.ListSaveBtn->click();
  // The dialog opens in the folder the names came from.
  EXPECT_EQ(ui.Last().text, dir.path());
  EXPECT_EQ(ui.Last().request.filter, "コメントリスト (*.txt)|*.txt");
  // The file holds one CRLF line per row, five in all. Rows without a comment give empty lines:
  // "a", "", "c", "", "".
  EXPECT_EQ(ReadAll(dir.file("list.txt")), "a\r\n\r\nc\r\n\r\n\r\n");
  form.AcBtn->click();
  EXPECT_EQ(form.PairGrid->item(0, 1)->text(), "");
  ui.fileAnswers.push_back(FileDialogResult{dir.file("list.txt"), 1});
  form.ListLoadBtn->click();
  EXPECT_EQ(form.PairGrid->item(0, 1)->text(), "a");
  // An empty line read back shows as a single space.
  EXPECT_EQ(form.PairGrid->item(1, 1)->text(), " ");
}

// A cancelled save still records its request, so the proposed name can be checked.
TEST_F(CommentListWindow, ProposesTheFoldersNameAndWritesNoPatternName) {
  form.show();
  ui.fileAnswers.push_back(std::nullopt);
  form.ListSaveBtnClick();
  EXPECT_EQ(ui.Last().kind, "save");
  // dir.path() ends with a separator, which is cut off before the folder's name is taken.
  EXPECT_EQ(ui.Last().request.fileName, NamePart(dir.path().substr(0, dir.path().size() - 1)) + ".txt");
  // Names containing * or ? are refused with a message box, and no file of that name is created.
  for (const char* pattern : {"*.txt", "a?.txt"}) {
    ui.fileAnswers.push_back(FileDialogResult{dir.file(pattern), 1});
    form.ListSaveBtnClick();
    EXPECT_EQ(ui.Last().kind, "box") << pattern;
    EXPECT_EQ(ui.Last().text, "* や ? を含む名前では保存できません") << pattern;
    EXPECT_FALSE(std::filesystem::exists(dir.file(pattern))) << pattern;
  }
}

TEST(CommentListName, IsTheFoldersNameWithTxt) {
  struct Case {
    const char* folder;
    const char* name;
  };
  // A trailing slash makes no difference. The root folder and the empty string have no folder name
  // and fall back to "コメントリスト.txt".
  for (const Case& c : {Case{"/photos/運動会/", "運動会.txt"}, Case{"/photos/運動会", "運動会.txt"},
                        Case{"/", "コメントリスト.txt"}, Case{"", "コメントリスト.txt"}})
    EXPECT_EQ(ProposedListName(c.folder), c.name) << c.folder;
}

TEST_F(CommentListWindow, KeepsTheNamesInViewWhileACommentIsEdited) {
  // Reassigned before show, so the grid is filled with this long name.
  names = {"2024年12月24日の花火大会で撮った写真のうち一番きれいなもの.jpg", "b.jpg", "c.jpg"};
  form.resize(412, 389);
  form.show();
  QApplication::processEvents();
  QTableWidget* grid = form.PairGrid;
  ASSERT_EQ(grid->rowCount(), 3);
  // Both columns must fit inside the viewport, so no horizontal scrolling is ever needed.
  EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
  // Going to a comment opens its editor and brings its cell into view.
  grid->setCurrentCell(1, 1);
  // Bringing the comment cell into view must not scroll the name column out of sight.
  grid->scrollTo(grid->currentIndex());
  QApplication::processEvents();
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(grid->columnViewportPosition(0), 0);
  // Wider, the long name gets more of the room, and all still fits.
  const int before = grid->columnWidth(0);
  // Widening the window gives the long name column more room while the total still fits.
  form.resize(600, 389);
  QApplication::processEvents();
  EXPECT_GT(grid->columnWidth(0), before);
  EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
}

TEST_F(CommentListWindow, GivesTheCommentsTheRoomShortNamesLeave) {
  form.resize(412, 389);
  form.show();
  QApplication::processEvents();
  QTableWidget* grid = form.PairGrid;
  EXPECT_LT(grid->columnWidth(0), 200);
  // With short names, the name column stays under 200 pixels and the two columns exactly fill the
  // viewport.
  EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
}

// A failed load leaves the list untouched, so "kept" survives.
TEST_F(CommentListWindow, ReportsFilesItCannotOpenOrCreate) {
  list.SetComment(0, "kept");
  ui.fileAnswers.push_back(FileDialogResult{dir.file("missing.txt"), 1});
  form.ListLoadBtnClick();
  EXPECT_EQ(ui.Last().kind, "error");
  EXPECT_EQ(ui.Last().text, "ファイル " + dir.file("missing.txt") + " は開けません.");
  EXPECT_EQ(list.Comment(0), "kept");
  ui.fileAnswers.push_back(FileDialogResult{dir.file("no/such/folder.txt"), 1});
  form.ListSaveBtnClick();
  EXPECT_EQ(ui.Last().text, "ファイル " + dir.file("no/such/folder.txt") + " を作成できません.");
  // A write-protected list stays as it is, whoever runs the program.
  const std::string kept = dir.write("kept.txt", std::string("mine\r\n"));
  ::chmod(kept.c_str(), 0444);
  // The file is made read-only (0444). Saving must be refused with the same message, and the
  // file's content must stay "mine\r\n".
  ui.fileAnswers.push_back(FileDialogResult{kept, 1});
  form.ListSaveBtnClick();
  EXPECT_EQ(ui.Last().text, "ファイル " + kept + " を作成できません.");
  EXPECT_EQ(ReadAll(kept), "mine\r\n");
}

TEST_F(CommentListWindow, KeepsItsSizeInTheSettingsFile) {
  form.resize(500, 320);
  form.FormDestroy();
  const std::string text = ReadAll(dir.file("Tempoink.ini"));
  // FormDestroy writes the size into the settings file as a [PairList] section, with CRLF line
  // ends.
  EXPECT_NE(text.find("[PairList]\r\nWidth=500\r\nHeight=320"), std::string::npos);
}

class MainWindowDialogs : public ::testing::Test {
 protected:
  // The environment fixes the clock at 40000.0 and reports a display that is not low-colour. The
  // read-me form loads readme.txt from the program folder.
  MainWindowDialogs() {
    MainFormEnv env;
    env.programFolder = program.path();
    env.ui = &ui;
    env.clock = [] { return 40000.0; };
    env.lowColourDisplay = [] { return false; };
    form = std::make_unique<TMainForm>(env);
    readMe = std::make_unique<TReadMeForm>(program.file("readme.txt"), &ui);
    // Hands the form the progress and read-me windows; the other two slots are left null.
    form->SetWindows(&progress, nullptr, nullptr, readMe.get());
  }
  TempDir program, photos;
  ScriptedUi ui;
  TProgressDlg progress;
  std::unique_ptr<TReadMeForm> readMe;
  // unique_ptr fields are destroyed in reverse order, so the main form goes before the read-me
  // form and progress window it points to.
  std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowDialogs, KeepsTheNavigationPlaceWhenTheOpenDialogIsCancelled) {
  photos.write("a.jpg", JpegBytes(8, 8));
  form->DropFile(photos.file("a.jpg"));
  // No file answer is queued, so the open dialog is cancelled and the cursor stays on the dropped
  // a.jpg.
  form->mmFileLoadClick();
  EXPECT_EQ(form->Session().CursorFile(), photos.file("a.jpg"));
  ASSERT_EQ(ui.Last().kind, "open");
  EXPECT_EQ(
      ui.Last().request.filter,
      "JPEG/BMP/HEIF File(*.jpg,*.jpeg,*.bmp,*.heic,*.heif,*.hif,*.avif)|*.jpg;*.jpeg;*.bmp;*.heic;*.heif;*.hif;*."
      "avif");
  // The open dialog starts in the folder of the current photo.
  EXPECT_EQ(ui.Last().text, photos.path());
}

TEST_F(MainWindowDialogs, OpensTheReadMeOnceAndTheHomePageOrSaysThereIsNoBrowser) {
  form->mmHelpHelpClick();
  EXPECT_TRUE(readMe->isVisible());
  const QPoint at = readMe->pos();
  readMe->move(at + QPoint(30, 30));
  // A second Help click on the open read-me leaves it where the test moved it.
  form->mmHelpHelpClick();  // already open: neither moved nor raised
  EXPECT_EQ(readMe->pos(), at + QPoint(30, 30));
  form->mmHelpWebroomClick();
  EXPECT_EQ(ui.openedUrls.back(), TMainForm::kHomePage);
  // With no browser available, the home page item reports that instead of opening the link.
  ui.browserAvailable = false;
  form->mmHelpWebroomClick();
  EXPECT_EQ(ui.Last().text, "ブラウザが見当たりません");
}

TEST_F(MainWindowDialogs, StopsTheBatchFromTheProgressWindowsCancelButton) {
  EXPECT_EQ(progress.windowTitle(), "Tempoink スタンプの実行中");
  // The progress window's cancel button sets the session's cancel request.
  progress.BitBtn1->click();
  EXPECT_TRUE(form->Session().CancelRequested());
}

}  // namespace
}  // namespace tempoink
