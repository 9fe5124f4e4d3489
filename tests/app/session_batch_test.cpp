// The folder batch on every core: the same files, names, messages and
// progress as the plain loop.
#include <filesystem>
#include <map>

#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files[e.path().filename().string()] = ReadAll(e.path().string());
  return files;
}

// A folder with date-name collisions, a broken photo, a BMP, and photos with
// and without Exif; the clock of the session is fixed.
class ParallelBatch : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Embedded;      // the embedded date, else the file's time
    settings.FileSaveFileName = SaveNaming::DateName;  // date names
    std::filesystem::create_directory(dir.file("src"));
    for (int i = 0; i < 6; ++i)
      dir.write("src/e" + std::to_string(i) + ".jpg", ExifJpegBytes(64 + 8 * i, 48, "2003:04:05 06:07:08"));
    dir.write("src/other.jpg", ExifJpegBytes(40, 30, "2010:01:02 03:04:05"));
    dir.write("src/plain.jpg", JpegBytes(48, 32));
    dir.write("src/broken.jpg", std::string("not a photo"));
    dir.write("src/pic.bmp", BmpBytes(GradientBitmap(20, 10)));
  }
  PhotoSession::BatchResult run(int jobs, const std::string& out) {
    std::filesystem::create_directory(dir.file(out));
    session->SetBatchJobs(jobs);
    open(dir.file("src/e0.jpg"));
    ui.fileAnswers.push_back(FileDialogResult{dir.file(out + "/x.jpg"), 1});
    view.progress.clear();
    ui.shown.clear();
    return session->StampFolder();
  }
};

TEST_F(ParallelBatch, WritesTheSameFilesUnderTheSameNamesAsThePlainLoop) {
  const PhotoSession::BatchResult one = run(1, "one");
  const auto progressOne = view.progress;
  const auto shownOne = ui.shown;
  const PhotoSession::BatchResult four = run(4, "four");
  EXPECT_EQ(four.processed, one.processed);
  EXPECT_EQ(four.failed, 1);
  EXPECT_EQ(four.notSaved, one.notSaved);
  const auto a = filesIn(dir.file("one")), b = filesIn(dir.file("four"));
  EXPECT_EQ(a.size(), 9u);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.count("030405-060708(5).jpg"));
  // Progress and messages come in the order of the folder list.
  EXPECT_EQ(view.progress, progressOne);
  ASSERT_EQ(ui.shown.size(), shownOne.size());
  for (std::size_t i = 0; i < ui.shown.size(); ++i) EXPECT_EQ(ui.shown[i].text, shownOne[i].text);
  // The last photo stays loaded, shown with its stamp, saved.
  EXPECT_EQ(session->Document().FileName, dir.file("src/plain.jpg"));
  EXPECT_EQ(session->CursorFile(), dir.file("src/plain.jpg"));
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 48);
}

TEST_F(ParallelBatch, FinishesThePhotosUnderWayWhenCancelledAndTouchesNoOther) {
  // Cancelled once the first photo has been saved.
  view.onProcessEvents = [&] {
    if (view.progress.size() >= 3) session->RequestCancel();
  };
  const PhotoSession::BatchResult r = run(2, "out");
  EXPECT_TRUE(r.cancelled);
  EXPECT_GE(r.processed, 1);
  EXPECT_LT(r.processed, 9);
  const auto files = filesIn(dir.file("out"));
  EXPECT_EQ(static_cast<int>(files.size()), r.processed);
  for (const auto& [name, bytes] : files)
    EXPECT_NO_THROW(JpegImage::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())).Decode()) << name;
}

// The check box beside the folder choice takes the subfolders too, each
// photo into the same relative folder of the destination, and is kept in
// the settings for the next time.
TEST_F(SessionTest, TheFolderChoicesCheckBoxTakesTheSubfoldersAndIsRemembered) {
  settings.DateTimeWhen = DateSource::Embedded;
  settings.FileSaveFileName = SaveNaming::DateName;
  for (const char* folder : {"src/夏祭り/day1", "out", "out2"}) std::filesystem::create_directories(dir.file(folder));
  dir.write("src/a.jpg", ExifJpegBytes(40, 30, "2003:04:05 06:07:08"));
  dir.write("src/夏祭り/day1/b.jpg", ExifJpegBytes(48, 30, "2003:04:05 06:07:08"));
  dir.write("src/夏祭り/day1/c.jpg", ExifJpegBytes(56, 30, "2003:04:05 06:07:08"));
  auto saveRequest = [this] {
    for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
      if (it->kind == "save") return it->request;
    return FileDialogRequest{};
  };
  open(dir.file("src/a.jpg"));
  ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1, true});
  const PhotoSession::BatchResult tree = session->StampFolder();
  EXPECT_EQ(saveRequest().checkBox, "サブフォルダーも含める");
  EXPECT_FALSE(saveRequest().checked);
  EXPECT_EQ(tree.processed, 3);
  EXPECT_EQ(tree.total, 3);
  EXPECT_TRUE(settings.FileSubfolders);
  // A photo and the folder 夏祭り.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("out")), {}), 2);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/030405-060708.jpg")));
  EXPECT_EQ(JpegImage::FromFile(dir.file("out/夏祭り/day1/030405-060708.jpg")).Width(), 48);
  EXPECT_EQ(JpegImage::FromFile(dir.file("out/夏祭り/day1/030405-060708(1).jpg")).Width(), 56);
  // The current photo stays one of the folder shown.
  EXPECT_EQ(session->CursorFile(), dir.file("src/a.jpg"));

  ui.fileAnswers.push_back(FileDialogResult{dir.file("out2/x.jpg"), 1, false});
  const PhotoSession::BatchResult alone = session->StampFolder();
  EXPECT_TRUE(saveRequest().checked);
  EXPECT_EQ(alone.processed, 1);
  EXPECT_FALSE(settings.FileSubfolders);
  EXPECT_EQ(filesIn(dir.file("out2")).size(), 1u);
}

}  // namespace
}  // namespace tempoink
