// Saving the stamped photo, and the folder batch.
#include <sys/stat.h>

#include <filesystem>

#include "photoinfo/read_dsc_info.h"
#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

class Saving : public SessionTest {
 protected:
  void SetUp() override { settings.DateTimeWhen = 0; }
  std::string openExif(const std::string& name) {
    const std::string path = dir.write(name, ExifJpegBytes(64, 48));
    open(path);
    return path;
  }
};

TEST_F(Saving, OverItsOwnFileKeepsTheOriginalAsABackup) {
  const std::string path = openExif("photo.jpg");
  const std::string original = ReadAll(path);
  session->StampOneBtnClick();
  session->SaveOver();
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  EXPECT_NE(ReadAll(path), original);
  EXPECT_FALSE(session->doc.Stamped);
  EXPECT_EQ(view.caption, "Tempoink - " + path);
  // A second save keeps the first backup.
  session->StampOneBtnClick();
  session->SaveOver();
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
}

TEST_F(Saving, WritesTheSourceHeaderTheCommentAndNoJfifSegment) {
  const std::string path = openExif("photo.jpg");
  const std::vector<uint8_t> header = session->doc.ExifHeader;
  ASSERT_FALSE(header.empty());
  session->StampOneBtnClick();
  const std::string out = dir.file("out/saved.jpg");
  std::filesystem::create_directory(dir.file("out"));
  session->SaveImage(out);
  const std::string bytes = ReadAll(out);
  ASSERT_GT(bytes.size(), header.size() + 20);
  EXPECT_EQ(bytes.substr(0, header.size()), std::string(header.begin(), header.end()));
  EXPECT_EQ(bytes.substr(header.size(), 20), std::string("\xFF\xFE\x00\x12Tempoink v0.32 \x00", 20));
  EXPECT_EQ(bytes.find("JFIF"), std::string::npos);
  // The saved file reads back as the same Exif photo and decodes.
  const TDscData again = ReadDscInfo(out);
  EXPECT_EQ(again.Kind, kKindExif);
  EXPECT_EQ(FormatDateTime(again.ShotDate), "2003-04-05 06:07:08");
  EXPECT_NO_THROW(JpegImage::FromFile(out).Decode());
}

TEST_F(Saving, WritesAPlainJfifFileForAPhotoWithoutADate) {
  open(writeJpeg("plain.jpg", 32, 24));
  session->SaveImage(dir.file("copy.jpg"));
  const std::string bytes = ReadAll(dir.file("copy.jpg"));
  EXPECT_EQ(bytes.substr(6, 4), "JFIF");
  EXPECT_EQ(bytes.find("Tempoink v0.32"), std::string::npos);
}

TEST_F(Saving, RefusesAnExtensionThatDoesNotFitTheOutput) {
  const std::string path = openExif("photo.jpg");
  session->StampOneBtnClick();
  settings.JpegQuality = 4;
  session->SaveOver();
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, "拡張子が間違っています");
  EXPECT_TRUE(session->doc.Stamped);
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
}

TEST_F(Saving, MakesNoBackupForOtherNamingsOrBmpOutput) {
  const std::string path = openExif("photo.jpg");
  settings.FileSaveFileName = 0;
  session->SaveOver();
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
  settings.FileSaveFileName = 1;
  settings.JpegQuality = 4;
  session->SaveImage(dir.file("photo.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
  const std::string bmp = ReadAll(dir.file("photo.bmp"));
  EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST_F(Saving, EncodesABmpPhotoAtQuality100ForAutomaticQuality) {
  open(dir.write("pic.bmp", BmpBytes(GradientBitmap(16, 16))));
  EXPECT_EQ(session->doc.SourceQuality, 100);
  session->SaveImage(dir.file("pic.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("pic.jpg")));
}

TEST_F(Saving, GivesTheFileTheStampDateWhenAsked) {
  settings.DateTimeWhen = 2;
  settings.FileSaveFileDate = 1;
  openExif("photo.jpg");
  session->SaveImage(dir.file("dated.jpg"));
  EXPECT_EQ(FormatDateTime(FileDosDateTime(dir.file("dated.jpg")).value()), "2003-04-05 06:07:08");
}

TEST_F(Saving, ReportsAFailureAndLosesNothing) {
  const std::string path = openExif("photo.jpg");
  const std::string original = ReadAll(path);
  session->StampOneBtnClick();
  const std::string target = dir.file("missing/photo.jpg");
  session->SaveImage(target);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, target + " を保存できませんでした");
  EXPECT_FALSE(session->doc.Stamped);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_TRUE(session->LastSaveFailed());
}

TEST_F(Saving, RefusesABmpWithoutRoomAndStopsTheBatch) {
  openExif("photo.jpg");
  settings.JpegQuality = 4;
  session->SaveImage(dir.file("missing/photo.bmp"));
  EXPECT_EQ(ui.shown.back().text, "ディスク容量に余裕が有りません");
  EXPECT_TRUE(session->CancelFlag);
  EXPECT_FALSE(session->doc.Stamped);
}

TEST_F(Saving, AsksForANameInTheChosenFolderAndRemembersIt) {
  openExif("photo.jpg");
  settings.FileSaveDialogFolder = 1;
  settings.FileSaveFolder = "/elsewhere/";
  ui.fileAnswers.push_back(FileDialogResult{dir.file("new.jpg"), 1});
  session->SaveAs();
  ASSERT_EQ(ui.shown.back().kind, "save");
  EXPECT_EQ(ui.shown.back().request.initialFolder, "/elsewhere/");
  EXPECT_EQ(ui.shown.back().request.fileName, "photo.jpg");
  EXPECT_EQ(ui.shown.back().request.filterIndex, 1);
  EXPECT_EQ(settings.FileSaveFolder, dir.path());
  EXPECT_TRUE(std::filesystem::exists(dir.file("new.jpg")));
  settings.JpegQuality = 4;
  EXPECT_EQ(session->SaveDialogFilterIndex(), 2);
  EXPECT_EQ(session->SaveDialogDefaultExt(), "bmp");
}

class Batch : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = 0;
    settings.FileSaveFileName = 2;  // date names: all from one clock second
    for (const char* name : {"a.jpg", "b.jpg", "d.jpg"}) writeJpeg(name, 24, 16);
    dir.write("c.jpg", std::string("not a photo at all"));
    std::filesystem::create_directory(dir.file("out"));
    session->OpenDialogFileName = dir.file("a.jpg");
    ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1});
  }
};

TEST_F(Batch, SavesEveryPhotoSkipsTheBrokenOneAndCountsCollisions) {
  const PhotoSession::BatchResult r = session->StampFolderBtnClick();
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.processed, 3);
  EXPECT_EQ(r.failed, 1);
  for (const char* name : {"980101-235959.jpg", "980101-235959(1).jpg", "980101-235959(2).jpg"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("out/") + name))) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/980101-235959(3).jpg")));
  EXPECT_EQ(view.progressMaximum, 12);
  EXPECT_EQ(view.progress.back(), (std::pair<std::string, int>{"Save to 980101-235959(2).jpg", 12}));
  // The broken file is loaded and then left: neither stamped nor saved.
  ASSERT_EQ(view.progress.size(), 10u);
  EXPECT_EQ(view.progress[6].first, "Load from c.jpg");
  EXPECT_EQ(view.progress[7].first, "Load from d.jpg");
  EXPECT_EQ(settings.FileSaveFolder, dir.file("out/"));
  EXPECT_EQ(session->OpenDialogFileName, dir.file("d.jpg"));
  EXPECT_FALSE(session->doc.Stamped);
}

TEST_F(Batch, StopsAtTheNextFileWhenCancelled) {
  int calls = 0;
  view.onProcessEvents = [&] {
    if (++calls == 3) session->CancelFlag = true;  // during the first file
  };
  const PhotoSession::BatchResult r = session->StampFolderBtnClick();
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.processed, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/980101-235959.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/980101-235959(1).jpg")));
  EXPECT_EQ(session->OpenDialogFileName, dir.file("a.jpg"));
}

TEST_F(Batch, ChecksEveryListCommentBeforeStarting) {
  settings.CommentSelect = 2;
  session->comments.Reset({"a.jpg", "b.jpg"});
  session->comments.SetComment(1, "\x93\xFA");  // 日
  const PhotoSession::BatchResult r = session->StampFolderBtnClick();
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(ui.shown.back().kind, "box");
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

TEST_F(Batch, DoesNotStartWithoutADestination) {
  ui.fileAnswers.clear();
  EXPECT_EQ(session->StampFolderBtnClick().total, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

}  // namespace
}  // namespace tempoink
