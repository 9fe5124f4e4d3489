// The main window driven as a user would, on the offscreen platform.
#include "gui/main_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "gui/readme_form.h"
#include "platform/ini_file.h"
#include "stamp/stamp_face.h"
#include "tests/gui/form_env.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Each test gets a program folder for the settings and a photo folder. The fixture records quit
// calls and the last status; unattended runs report 0 for success and 1 for failure.
class MainWindow : public ::testing::Test {
 protected:
  // lowColour is captured by value into env.lowColourDisplay, so the form sees a fixed answer for
  // its whole life.
  std::unique_ptr<TMainForm> make(std::vector<std::string> args = {}, bool lowColour = false) {
    MainFormEnv env = test::TestFormEnv(program.path(), ui);
    env.args = std::move(args);
    env.lowColourDisplay = [lowColour] { return lowColour; };
    env.quit = [this](int status) {
      ++quits;
      lastStatus = status;
    };
    auto form = std::make_unique<TMainForm>(env);
    pairList = std::make_unique<TPairListForm>(
        TPairListForm::Env{&form->Session().Comments(), [f = form.get()] { return f->Session().Folder().Items(); },
                           [f = form.get()] { return f->Session().DialogFolder(); }, form->SettingsPath(), &ui});
    progress = std::make_unique<TProgressDlg>();
    // The form gets the progress dialog and the pair list; it gets no read-me window.
    form->SetWindows(progress.get(), nullptr, pairList.get(), nullptr);
    return form;
  }
  void settingsFile(const std::string& text) { program.write("Tempoink.ini", text); }

  TempDir program, photos;
  ScriptedUi ui;
  int quits = 0;
  int lastStatus = -1;
  std::unique_ptr<TPairListForm> pairList;
  std::unique_ptr<TProgressDlg> progress;
};

TEST_F(MainWindow, StartsEmptyWithItsDesignedControls) {
  auto form = make();
  // With no photo the title is only the prefix.
  EXPECT_EQ(form->windowTitle(), "Tempoink - ");
  EXPECT_EQ(form->mmHelpVersion->text(), "Tempoink  ver. 0.32");
  // HideNextBtn has zero width yet keeps its "&N" mnemonic, so the key still moves to the next
  // photo.
  EXPECT_EQ(form->HideNextBtn->width(), 0);
  EXPECT_EQ(form->HideNextBtn->text(), "&N");
  for (QToolButton* b : {form->TopBtn, form->PrevBtn, form->NextBtn, form->LastBtn, form->StampOneBtn})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_FALSE(form->Rot90Btn->isEnabled());
  EXPECT_TRUE(form->BottomRight->isChecked());
  EXPECT_EQ(form->DspTypeIndex(), 0);
  EXPECT_EQ(form->SB1[2]->text(), "WxH");
  EXPECT_EQ(form->SB1[4]->text(), "CQ");
  EXPECT_EQ(form->SB1[6]->text(), "形式");
  EXPECT_EQ(form->SB1[8]->text(), "DATA");
  // The status bar fields start with their heading texts, and field 1 is 125 pixels wide.
  EXPECT_EQ(form->SB1[1]->width(), 125);
  EXPECT_EQ(form->Session().Document().ShortSidePixels, 480);
  EXPECT_EQ(form->size(), QSize(640, 480));
  // The 640x480 window is centred on the 1024x768 test screen: (1024 - 640) / 2 = 192 and (768 -
  // 480) / 2 = 144.
  EXPECT_EQ(form->pos(), QPoint((1024 - 640) / 2, (768 - 480) / 2));
  EXPECT_TRUE(form->acceptDrops());
}

TEST_F(MainWindow, AppliesTheSettingsFile) {
  // Type=1 selects display type 1, Select=1 shows the comment with its stored text, and Position=0
  // turns into the UpLeft corner.
  settingsFile("[Display]\nType=1\n[Comment]\nSelect=1\nComMessage=Hello\n[DateTime]\nPosition=0\n");
  auto form = make();
  EXPECT_EQ(form->DspTypeIndex(), 1);
  EXPECT_EQ(form->CommentSelIndex(), 1);
  EXPECT_EQ(form->CommentEdit->text(), "Hello");
  EXPECT_TRUE(form->UpLeft->isChecked());
  // A maximum height of 34 means the bottom panel is open.
  EXPECT_EQ(form->CommentDatePanel->maximumHeight(), 34);
}

TEST_F(MainWindow, WritesTheSettingsBackAtTheEnd) {
  // The user's comment line and the untouched Type=2 must survive the rewrite next to the changed
  // values.
  settingsFile("; mine\n[Display]\nType=2\n");
  {
    auto form = make();
    form->resize(700, 500);
    // Button 2 of the comment group sets Select=2, which is saved when the form is destroyed.
    form->CommentSelGroup->button(2)->click();
  }
  const std::string text = ReadAll(program.file("Tempoink.ini"));
  EXPECT_NE(text.find("; mine"), std::string::npos);
  EXPECT_NE(text.find("Type=2"), std::string::npos);
  EXPECT_NE(text.find("Width=700"), std::string::npos);
  EXPECT_NE(text.find("Select=2"), std::string::npos);
}

TEST_F(MainWindow, ReportsASettingsFileItCannotWrite) {
  // A folder where the file should be makes the write fail; the form reports it through the
  // scripted ui when destroyed.
  std::filesystem::create_directory(program.file("Tempoink.ini"));  // a folder where the file should be
  { auto form = make(); }
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.Last().text, program.file("Tempoink.ini") + " に書き込めません");
}

TEST_F(MainWindow, LeavesAWriteProtectedSettingsFileAsItIs) {
  settingsFile("[Display]\nType=2\n");
  ::chmod(program.file("Tempoink.ini").c_str(), 0444);
  {
    auto form = make();
    form->resize(700, 500);
  }
  EXPECT_EQ(ReadAll(program.file("Tempoink.ini")), "[Display]\nType=2\n");
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.Last().text, program.file("Tempoink.ini") + " に書き込めません");
}

TEST_F(MainWindow, StampsAndSavesUnattendedWithTheSwitch) {
  // With "/A", activation stamps and saves the photo, copies the old bytes to photo.bak, hides the
  // window and quits with status 0, all without any message.
  const std::string photo = photos.write("photo.jpg", EncodeJpeg(FlatBitmap(120, 90, 50), 95));
  const std::string original = ReadAll(photo);
  for (const char* sw : {"/A"}) {
    auto form = make({photo, sw});
    form->show();
    form->FormActivate();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(lastStatus, 0);
  }
  EXPECT_EQ(ReadAll(photos.file("photo.bak")), original);
  EXPECT_NE(ReadAll(photo), original);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MainWindow, StampsUnattendedLosslesslyWithoutDecodingThePicture) {
  // Lossless=1 keeps WorkBitmap empty, so the picture is stamped without being decoded.
  settingsFile("[JPEG]\nLossless=1\n[Font]\nName=DejaVu Sans\n");
  const std::string photo = photos.write("photo.jpg", EncodeJpeg(NoiseBitmap(160, 120, 3), 92));
  const std::string original = ReadAll(photo);
  auto form = make({photo, "/A"});
  form->FormActivate();
  EXPECT_EQ(lastStatus, 0);
  EXPECT_TRUE(form->Session().Document().WorkBitmap.empty());
  EXPECT_EQ(ReadAll(photos.file("photo.bak")), original);
  const Bitmap before = JpegImage::FromBytes(std::vector<uint8_t>(original.begin(), original.end())).Decode();
  const Bitmap after = JpegImage::FromFile(photo).Decode();
  // 160 * 3 bytes is the whole first row of 160 pixels at three bytes each; that row lies far from
  // the stamp in the bottom-right corner.
  EXPECT_EQ(std::memcmp(before.ScanLine(0), after.ScanLine(0), 160 * 3), 0);  // far from the stamp
  EXPECT_NE(ReadAll(photo), original);
}

TEST_F(MainWindow, WritesNothingUnattendedWhenTheCommentCannotBeDrawn) {
  // A Japanese comment and a Western font: the stamp is refused, so the
  // photo must not be re-encoded unstamped over itself.
  settingsFile("[Font]\nName=DejaVu Sans\nCharset=0\n[Comment]\nSelect=1\nComMessage=\x93\xFA\x96\x7B\n");
  const std::string photo = photos.write("photo.jpg", JpegBytes(40, 30));
  const std::string original = ReadAll(photo);
  auto form = make({photo, "/A"});
  form->FormActivate();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(lastStatus, 1);
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(photos.file("photo.bak")));
  ASSERT_FALSE(ui.shown.empty());
  // First() is used because other messages may follow the first one.
  EXPECT_NE(ui.First().text.find("日本語フォントを指定してください"), std::string::npos);
}

TEST_F(MainWindow, StampsUnattendedInAStandInForAMissingFaceAndKeepsTheChosenFace) {
  // The file begins with a UTF-8 byte order mark and names a face that is not installed; the stamp
  // is still drawn, and status is 0.
  settingsFile(
      "\xEF\xBB\xBF[Font]\nName=Tempoink No Such Face\nCharset=0\n[Comment]\nSelect=1\nComMessage=花火大会 Café\n");
  const std::string photo = photos.write("photo.jpg", JpegBytes(40, 30));
  const std::string original = ReadAll(photo);
  {
    auto form = make({photo, "/A"});
    form->FormActivate();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(lastStatus, 0);
  }
  EXPECT_NE(ReadAll(photo), original);
  const std::string text = ReadAll(program.file("Tempoink.ini"));
  // The face name and the comment written back are the ones that were read, with CRLF line ends.
  EXPECT_NE(text.find("Name=Tempoink No Such Face\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ComMessage=花火大会 Café\r\n"), std::string::npos) << text;
}

TEST_F(MainWindow, EndsUnattendedWithAFailureWhenTheSaveFails) {
  const std::string photo = photos.write("photo.jpg", JpegBytes(40, 30));
  ::chmod(photo.c_str(), 0444);
  const std::string original = ReadAll(photo);
  auto form = make({photo, "/A"});
  form->FormActivate();
  EXPECT_EQ(lastStatus, 1);
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(photos.file("photo.bak")));
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.First().text, photo + " を保存できませんでした");
}

TEST_F(MainWindow, AcceptsTheSwitchInLowerCaseOnly) {
  const std::string photo = photos.write("photo.jpg", JpegBytes(40, 30));
  {
    // "/a" is taken as the switch, shown by the .bak file it makes.
    auto form = make({photo, "/a"});
    form->FormActivate();
  }
  EXPECT_TRUE(std::filesystem::exists(photos.file("photo.bak")));
  // The backup is removed so the next check sees only what "-A" does.
  std::filesystem::remove(photos.file("photo.bak"));
  // "-A" is not the switch: the photo is loaded, left unstamped, and the title shows its path.
  auto form = make({photo, "-A"});
  form->FormActivate();
  EXPECT_TRUE(form->Session().Document().Loaded);
  EXPECT_FALSE(form->Session().Document().Stamped);
  EXPECT_FALSE(std::filesystem::exists(photos.file("photo.bak")));
  EXPECT_EQ(form->windowTitle().toStdString(), "Tempoink - " + photo);
}

TEST_F(MainWindow, IgnoresACommandLineThatNamesNoFile) {
  // A photo that does not exist and a folder both load nothing, so "/A" never quits.
  for (std::vector<std::string> args :
       {std::vector<std::string>{photos.file("none.jpg"), "/A"}, std::vector<std::string>{photos.path(), "/A"}}) {
    auto form = make(args);
    form->FormActivate();
    EXPECT_FALSE(form->Session().Document().Loaded);
    EXPECT_EQ(quits, 0);
  }
}

TEST_F(MainWindow, OpensTheCommandLinePhotoOnlyAtTheFirstActivation) {
  const std::string photo = photos.write("a.jpg", JpegBytes(40, 30));
  photos.write("b.jpg", JpegBytes(40, 30));
  auto form = make({photo});
  // Only the first activation opens the command-line photo. The second one must not reload a.jpg,
  // or the typed comment and the move to b.jpg would be lost.
  form->FormActivate();
  form->Session().Comments().SetComment(0, "typed");
  form->NextBtn->click();
  form->FormActivate();  // the focus comes back from the comment list
  EXPECT_EQ(form->Session().Comments().Comment(0), "typed");
  EXPECT_EQ(form->Session().Document().FileName, photos.file("b.jpg"));
}

TEST_F(MainWindow, StampsAJapaneseCommentOnAFreshStartAndKeepsItsEveryCharacterAcrossARestart) {
  // The stand-in face is only used where the default face is missing, as on
  // Debian with our fonts; a machine that has it has nothing to stand in for.
  if (StampFaceInstalled(AppSettings().Font.Name)) GTEST_SKIP() << "the default face is installed here";
  const std::string photo = photos.write("a.jpg", JpegBytes(40, 30));
  {
    auto form = make({photo});
    form->FormActivate();
    form->CommentSelGroup->button(1)->click();
    form->CommentEdit->setText("花火大会 Café ①");
    form->StampOneBtn->click();
    EXPECT_TRUE(ui.shown.empty()) << ui.First().text;
    EXPECT_TRUE(form->Session().Document().Stamped);
    // Answering No at destruction leaves the stamped photo unsaved.
    ui.answers.push_back(MsgAnswer::No);  // the stamped photo is not saved
  }
  const std::string text = ReadAll(program.file("Tempoink.ini"));
  // The rewritten settings begin with a UTF-8 byte order mark.
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // The face chosen stays, though another drew the stamp.
  EXPECT_NE(text.find("Name=Arial Black\r\n"), std::string::npos);
  // A new form reads the file back and gets every character of the comment.
  auto again = make();
  EXPECT_EQ(again->CommentEdit->text(), "花火大会 Café ①");
}

TEST_F(MainWindow, WarnsOnceOnALowColourScreen) {
  // A low-colour display warns at the first activation only, so two activations give one message.
  auto form = make({}, true);
  form->FormActivate();
  form->FormActivate();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().kind, "message");
}

// Closing an unstamped photo asks nothing. Closing a stamped one asks once; No unloads the
// document without saving it and leaves no .bak.
TEST_F(MainWindow, AsksAtClosingOnlyForAStampedPhoto) {
  const std::string photo = photos.write("a.jpg", JpegBytes(40, 30));
  auto form = make({photo});
  form->show();
  form->FormActivate();
  form->close();
  EXPECT_TRUE(ui.shown.empty());
  auto second = make({photo});
  second->show();
  second->FormActivate();
  second->StampOneBtn->click();
  ASSERT_TRUE(second->Session().Document().Stamped);
  ui.answers.push_back(MsgAnswer::No);
  second->close();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text, "スタンプした画像を保存しますか？");
  EXPECT_FALSE(second->Session().Document().Loaded);
  EXPECT_FALSE(std::filesystem::exists(photos.file("a.bak")));
}

TEST_F(MainWindow, ShowsThePhotoByDisplayType) {
  const std::string photo = photos.write("big.jpg", JpegBytes(1600, 1200));
  auto form = make({photo});
  form->show();
  const int frame = form->ImagePanel->frameWidth();
  // The frame is added on both sides so the contents come to exactly 551x347.
  form->ImagePanel->setFixedSize(551 + 2 * frame, 347 + 2 * frame);
  QApplication::processEvents();
  ASSERT_EQ(form->ImagePanel->contentsRect().size(), QSize(551, 347));
  form->FormActivate();
  form->DspTypeGroup->button(2)->click();
  // The 400x300 image is centred: (551 - 400) / 2 = 75 and (347 - 300) / 2 = 23, rounded down, and
  // 400 / 1600 shows as 25%.
  EXPECT_EQ(form->Image1->geometry(), QRect(75, 23, 400, 300));
  EXPECT_EQ(form->PcntPanel->text(), "25%");
  form->DspTypeGroup->button(1)->click();
  // Fit scales 1600x1200 to height 347, giving width 462 and x (551 - 462) / 2 = 44; 462 / 1600 is
  // about 28.9%, shown as "28%".
  EXPECT_EQ(form->Image1->geometry(), QRect(44, 0, 462, 347));
  EXPECT_EQ(form->PcntPanel->text(), "28%");
  form->DspTypeGroup->button(3)->click();
  // Display type 3 shows "%" with no number.
  EXPECT_EQ(form->PcntPanel->text(), "%");
  form->DspTypeGroup->button(0)->click();
  EXPECT_EQ(form->PcntPanel->text(), "100%");
  EXPECT_EQ(form->Image1->size(), QSize(1600, 1200));
}

TEST_F(MainWindow, ScrollsTheWholeStampIntoViewAtFullSize) {
  // The stamp's corner (bottom right by default) lies wholly inside the
  // view, not under a scroll bar, whether the photo is opened with the
  // window or chosen in the 1/1 view afterwards.
  const std::string photo = photos.write("big.jpg", JpegBytes(1600, 1200));
  auto form = make({photo});
  form->show();
  form->ImagePanel->setFixedSize(551, 347);
  form->FormActivate();
  form->DspTypeGroup->button(0)->click();
  QApplication::processEvents();
  const QWidget* view = form->ImagePanel->viewport();
  const QScrollBar* h = form->ImagePanel->horizontalScrollBar();
  const QScrollBar* v = form->ImagePanel->verticalScrollBar();
  ASSERT_EQ(form->Image1->size(), QSize(1600, 1200));
  // The photo's last pixel, (1599, 1199), is mapped into the viewport and must lie inside the
  // visible rectangle, not under a scroll bar.
  const QPoint corner = form->Image1->mapTo(view, QPoint(1599, 1199));
  EXPECT_TRUE(view->rect().contains(corner))
      << corner.x() << "," << corner.y() << " in " << view->width() << "x" << view->height() << " h " << h->value()
      << "/" << h->maximum() << " v " << v->value() << "/" << v->maximum();
}

TEST_F(MainWindow, SpacesTheToolBarButtonsEvenly) {
  auto form = make();
  form->show();
  form->resize(632, 480);
  QApplication::processEvents();
  ASSERT_EQ(form->ToolBar1->width(), 632);
  // 632 - 480 leaves 152 pixels, which split evenly into two spacers of 76.
  EXPECT_EQ(form->Space1->width(), 76);
  EXPECT_EQ(form->Space2->width(), 76);
  form->resize(484, 480);
  QApplication::processEvents();
  ASSERT_LT(form->ToolBar1->width(), 485);
  // At 484 pixels or less, both spacers shrink to nothing.
  EXPECT_EQ(form->Space1->width(), 0);
  EXPECT_EQ(form->Space2->width(), 0);
}

TEST_F(MainWindow, SlidesTheBottomPanelWithTheCommentAndDateChoices) {
  // When=3 shows the date panel, while the comment choice from the defaults keeps the comment
  // panel hidden.
  settingsFile("[DateTime]\nWhen=3\n");
  auto form = make();
  EXPECT_EQ(form->CommentDatePanel->maximumHeight(), 34);
  EXPECT_FALSE(form->DateTimePanel->isHidden());
  EXPECT_TRUE(form->CommentPanel->isHidden());
  // Once the date source is Now, comment choice 0 leaves nothing to show, so the panel closes to
  // height 0; choice 1 opens it again to 34.
  form->Settings().DateTimeWhen = DateSource::Now;
  form->CommentSelGroup->button(1)->click();
  EXPECT_EQ(form->CommentDatePanel->maximumHeight(), 34);
  form->CommentSelGroup->button(0)->click();
  EXPECT_EQ(form->CommentDatePanel->maximumHeight(), 0);
  form->CommentSelGroup->button(1)->click();
  EXPECT_EQ(form->CommentDatePanel->maximumHeight(), 34);
}

TEST_F(MainWindow, ShowsTheCommentListButtonOnlyForAListWithAPhoto) {
  auto form = make();
  form->show();
  // List mode with no photo hides the list button; a dropped photo shows it, and leaving list mode
  // hides the list window.
  form->CommentSelGroup->button(2)->click();
  EXPECT_TRUE(form->PairCommentBtn->isHidden());
  form->DropFile(photos.write("a.jpg", JpegBytes(20, 20)));
  EXPECT_FALSE(form->PairCommentBtn->isHidden());
  form->PairCommentBtn->click();
  EXPECT_TRUE(pairList->isVisible());
  form->CommentSelGroup->button(0)->click();
  EXPECT_FALSE(pairList->isVisible());
}

TEST_F(MainWindow, OpensADroppedFileAndStartsTheListDialogsThere) {
  auto form = make();
  const std::string photo = photos.write("d.jpg", JpegBytes(20, 20));
  // Dropping a file opens it, points the list dialogs at its folder and enables stamping.
  form->DropFile(photo);
  EXPECT_EQ(form->Session().Document().FileName, photo);
  EXPECT_EQ(form->Session().DialogFolder(), photos.path());
  EXPECT_TRUE(form->StampOneBtn->isEnabled());
}

TEST_F(MainWindow, MovesWithTheHiddenMnemonicButtons) {
  photos.write("a.jpg", JpegBytes(20, 20));
  photos.write("b.jpg", JpegBytes(20, 20));
  auto form = make();
  form->DropFile(photos.file("a.jpg"));
  EXPECT_FALSE(form->PrevBtn->isEnabled());
  EXPECT_TRUE(form->NextBtn->isEnabled());
  // The hidden buttons move like the visible ones; at the last photo, Next stays there.
  form->HideNextBtn->click();
  EXPECT_EQ(form->Session().Document().FileName, photos.file("b.jpg"));
  EXPECT_FALSE(form->NextBtn->isEnabled());
  form->HideNextBtn->click();  // nothing past the end
  EXPECT_EQ(form->Session().Document().FileName, photos.file("b.jpg"));
  form->HideTopBtn->click();
  EXPECT_EQ(form->Session().Document().FileName, photos.file("a.jpg"));
}

TEST_F(MainWindow, TurnsThePhotoAndRestoresTheStatusBar) {
  auto form = make();
  form->show();
  form->DropFile(photos.write("a.jpg", JpegBytes(60, 40)));
  // Turning the photo swaps 60x40 into 40x60 in the size field, brings back the split status bar
  // and clears the busy cursor.
  form->Rot90Btn->click();
  EXPECT_EQ(form->SB1[3]->text(), "40x60");
  EXPECT_TRUE(form->SB1Simple->isHidden());
  EXPECT_FALSE(form->SB1[0]->isHidden());
  EXPECT_TRUE(form->Rot90Btn->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tempoink
