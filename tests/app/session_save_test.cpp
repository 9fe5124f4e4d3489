// Saving the stamped photo, and the folder batch.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "app/messages.h"
#include "output/output_names.h"
#include "photoinfo/read_dsc_info.h"
#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

class Saving : public SessionTest {
 protected:
  // The stamp date comes from the clock, so these tests do not depend on an embedded date; tests
  // that need the Exif date switch to DateSource::Embedded themselves.
  void SetUp() override { settings.DateTimeWhen = DateSource::Now; }
  // Writes a 64 x 48 Exif JPEG under the given name, opens it and returns its full path, which
  // later checks compare against the saved file and the backup.
  std::string openExif(const std::string& name) {
    const std::string path = dir.write(name, ExifJpegBytes(64, 48));
    open(path);
    return path;
  }
};

TEST_F(Saving, OverItsOwnFileKeepsTheOriginalAsABackup) {
  const std::string path = openExif("photo.jpg");
  const std::string original = ReadAll(path);
  session->StampPhoto();
  session->SaveOver();
  // The backup takes the photo's stem with the .bak extension and holds the bytes as they were
  // before the save.
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  EXPECT_NE(ReadAll(path), original);
  // A successful save clears the stamped flag.
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(view.caption, "Tempoink - " + path);
  // The status bar says where it went and where the original is.
  EXPECT_EQ(view.saves,
            std::vector<std::string>{"保存しました: " + path + "（元の画像: " + dir.file("photo.bak") + "）"});
  // A second save keeps the first backup.
  session->StampPhoto();
  // The second save finds photo.bak already there and leaves it alone, so the backup still holds
  // the unstamped file rather than the first stamped save.
  session->SaveOver();
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
}

TEST_F(Saving, UnderANameSaysWhereItWentAndNothingWhenItFailed) {
  openExif("photo.jpg");
  session->StampPhoto();
  std::filesystem::create_directory(dir.file("out"));
  // The queued answer stands in for the user choosing a name in the save dialog, with filter index
  // 1.
  ui.fileAnswers.push_back(FileDialogResult{dir.file("out/花火.jpg"), 1});
  session->SaveAs();
  EXPECT_EQ(view.saves, std::vector<std::string>{"保存しました: " + dir.file("out/花火.jpg")});
  view.saves.clear();
  // The folder does not exist, so this save fails and adds no status line.
  session->SaveImage(dir.file("missing/photo.jpg"));
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_TRUE(view.saves.empty());
}

TEST_F(Saving, SaysOnTheStatusBarWhatTheSaveDidAnotherWay) {
  settings.JpegLossless = true;
  open(dir.write("g.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/lossless/grey.jpg")));
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  ASSERT_FALSE(session->LastSaveFailed());
  // The lossless note follows the path after a full-width space, in the same status line.
  EXPECT_EQ(view.saves, std::vector<std::string>{"保存しました: " + dir.file("out.jpg") + "　" + msg::kLosslessGrey});
}

TEST_F(Saving, WritesTheSourceHeaderTheCommentAndNoJfifSegment) {
  const std::string path = openExif("photo.jpg");
  const std::vector<uint8_t> header = session->Document().ExifHeader;
  ASSERT_FALSE(header.empty());
  session->StampPhoto();
  const std::string out = dir.file("out/saved.jpg");
  std::filesystem::create_directory(dir.file("out"));
  session->SaveImage(out);
  const std::string bytes = ReadAll(out);
  // The file must be longer than the header plus the 20-byte comment segment, or the substr checks
  // below would read past its end.
  ASSERT_GT(bytes.size(), header.size() + 20);
  EXPECT_EQ(bytes.substr(0, header.size()), std::string(header.begin(), header.end()));
  // The comment segment is the marker FF FE, the length 0x0012 = 18 (the two length bytes plus 16
  // payload bytes), then the 15 characters "Tempoink v0.32 " and a NUL: 2 + 18 = 20 bytes.
  EXPECT_EQ(bytes.substr(header.size(), 20), std::string("\xFF\xFE\x00\x12Tempoink v0.32 \x00", 20));
  EXPECT_EQ(bytes.find("JFIF"), std::string::npos);
  // The saved file reads back as the same Exif photo and decodes.
  const TDscData again = ReadDscInfo(out);
  EXPECT_EQ(again.Kind, kKindExif);
  // The shot date written by ExifJpegBytes survives the save, so the header carried over is still
  // a readable Exif block.
  EXPECT_EQ(FormatDateTime(again.ShotDate), "2003-04-05 06:07:08");
  EXPECT_NO_THROW(JpegImage::FromFile(out).Decode());
}

TEST_F(Saving, WritesAJfifFileWithTheMarkForAPhotoWithoutADate) {
  open(writeJpeg("plain.jpg", 32, 24));
  session->SaveImage(dir.file("copy.jpg"));
  const std::string bytes = ReadAll(dir.file("copy.jpg"));
  // The identifier sits at offset 6: 2 bytes of SOI, 2 of APP0 marker and 2 of length.
  EXPECT_EQ(bytes.substr(6, 4), "JFIF");
  // The mark follows the JFIF segment, once.
  EXPECT_EQ(bytes.substr(20, 20), std::string("\xFF\xFE\x00\x12Tempoink v0.32 \x00", 20));
  // The first and last occurrence are the same, so the mark appears exactly once.
  EXPECT_EQ(bytes.find("Tempoink v"), bytes.rfind("Tempoink v"));
  EXPECT_NO_THROW(JpegImage::FromFile(dir.file("copy.jpg")).Decode());
}

TEST_F(Saving, RefusesAnExtensionThatDoesNotFitTheOutput) {
  const std::string path = openExif("photo.jpg");
  session->StampPhoto();
  settings.JpegQuality = OutputQuality::Bmp;
  // With BMP output the .jpg name of the open photo does not fit, so SaveOver refuses before
  // writing anything.
  session->SaveOver();
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.Last().text, "拡張子が間違っています");
  EXPECT_TRUE(session->Document().Stamped);
  // The refusal comes before any backup, and the photo stays marked as stamped.
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
}

TEST_F(Saving, KeepsTheOriginalOfABmpPhotoSavedOverItselfAsBmp) {
  const std::string path = dir.write("pic.bmp", BmpBytes(GradientBitmap(64, 48)));
  const std::string original = ReadAll(path);
  open(path);
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  settings.JpegQuality = OutputQuality::Bmp;
  session->StampPhoto();
  session->SaveOver();
  EXPECT_EQ(ReadAll(dir.file("pic.bak")), original);
  const std::string saved = ReadAll(path);
  EXPECT_EQ(saved.substr(0, 2), "BM");
  EXPECT_NE(saved, original);
}

TEST_F(Saving, MakesNoBackupForOtherNamingsNorForANewBmpFile) {
  const std::string path = openExif("photo.jpg");
  // The plain Keep naming overwrites without a backup.
  settings.FileSaveFileName = SaveNaming::Keep;
  session->SaveOver();
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  settings.JpegQuality = OutputQuality::Bmp;
  // KeepWithBackup with a BMP target that does not yet exist: there is nothing to back up, so no
  // .bak appears.
  session->SaveImage(dir.file("photo.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
  const std::string bmp = ReadAll(dir.file("photo.bmp"));
  EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST_F(Saving, EncodesABmpPhotoAtQuality100ForAutomaticQuality) {
  open(dir.write("pic.bmp", BmpBytes(GradientBitmap(16, 16))));
  // A BMP source has no JPEG quality, and it is reported as 100; the save at automatic quality
  // then uses that value.
  EXPECT_EQ(session->Document().SourceQuality, 100);
  session->SaveImage(dir.file("pic.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("pic.jpg")));
}

TEST_F(Saving, GivesTheFileTheStampDateWhenAsked) {
  settings.DateTimeWhen = DateSource::Embedded;
  // FileSaveFileDate = 1 gives the saved file a modification time equal to the stamp date, here
  // the embedded 2003-04-05 06:07:08, read back as a DOS date-time.
  settings.FileSaveFileDate = 1;
  openExif("photo.jpg");
  session->SaveImage(dir.file("dated.jpg"));
  EXPECT_EQ(FormatDateTime(FileDosDateTime(dir.file("dated.jpg")).value()), "2003-04-05 06:07:08");
}

TEST_F(Saving, ReportsAFailureAndLosesNothing) {
  const std::string path = openExif("photo.jpg");
  const std::string original = ReadAll(path);
  session->StampPhoto();
  const std::string target = dir.file("missing/photo.jpg");
  session->SaveImage(target);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.Last().text, target + " を保存できませんでした");
  // The detail line names the folder that could not take a new file and the system error text.
  EXPECT_EQ(ui.Last().detail, "cannot create a file in " + dir.file("missing/") + ": No such file or directory");
  // Even after a failed save the stamped flag is cleared, and the source file is left byte for
  // byte as it was.
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_TRUE(session->LastSaveFailed());
}

TEST_F(Saving, RefusesABmpWithoutRoomAndStopsTheBatch) {
  openExif("photo.jpg");
  settings.JpegQuality = OutputQuality::Bmp;
  // A BMP target in a missing folder is refused as lacking disk space, and the refusal also
  // requests cancellation, which stops a folder batch.
  session->SaveImage(dir.file("missing/photo.bmp"));
  EXPECT_EQ(ui.Last().text, "ディスク容量に余裕が有りません");
  EXPECT_TRUE(session->CancelRequested());
  EXPECT_FALSE(session->Document().Stamped);
}

TEST_F(Saving, AsksForANameInTheChosenFolderAndRemembersIt) {
  openExif("photo.jpg");
  // FileSaveDialogFolder = 1 makes the dialog start in FileSaveFolder and not in the photo's own
  // folder.
  settings.FileSaveDialogFolder = 1;
  settings.FileSaveFolder = "/elsewhere/";
  ui.fileAnswers.push_back(FileDialogResult{dir.file("new.jpg"), 1});
  session->SaveAs();
  ASSERT_EQ(ui.Last().kind, "save");
  EXPECT_EQ(ui.Last().request.initialFolder, "/elsewhere/");
  EXPECT_EQ(ui.Last().request.fileName, "photo.jpg");
  EXPECT_EQ(ui.Last().request.filterIndex, 1);
  // After the save the folder of the chosen file replaces the remembered FileSaveFolder.
  EXPECT_EQ(settings.FileSaveFolder, dir.path());
  EXPECT_TRUE(std::filesystem::exists(dir.file("new.jpg")));
  settings.JpegQuality = OutputQuality::Bmp;
  // With BMP output the dialog offers filter 2 and the default extension bmp.
  EXPECT_EQ(session->SaveDialogFilterIndex(), 2);
  EXPECT_EQ(session->SaveDialogDefaultExt(), "bmp");
}

// The file size limit stands in for a full disk: every write beyond it fails.
class FullDisk {
 public:
  // Lowers the soft RLIMIT_FSIZE of the whole process to the given size and restores the old limit
  // and handler in the destructor, so the limit lasts only as long as the object's scope.
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    // By default a write past the file size limit raises SIGXFSZ, which ends the process; ignored,
    // the write fails with EFBIG instead, which the save code sees as an ordinary error.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  // Filled by getrlimit in the constructor; the hard limit it holds is also copied into the
  // lowered limit.
  struct rlimit m_old {};
  void (*m_oldHandler)(int);
};

TEST_F(Saving, KeepsTheOriginalUnderItsOwnNameWhenTheSaveFails) {
  // A 320 x 240 photo at quality 98 makes a save that cannot fit into the 1000-byte limit below.
  const std::string path = dir.write("photo.jpg", JpegBytes(320, 240, 98));
  const std::string original = ReadAll(path);
  open(path);
  session->StampPhoto();
  {
    // The inner block ends the limit before the checks, so the test's own reads and later tests
    // are not limited.
    FullDisk full(1000);
    session->SaveOver();
  }
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_EQ(ui.Last().text, path + " を保存できませんでした");
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
  // Exactly one directory entry, the photo itself, so a failed save leaves neither a backup nor a
  // partly written file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Saving, NeverReplacesAWriteProtectedPhoto) {
  const std::string path = openExif("photo.jpg");
  const std::string original = ReadAll(path);
  ::chmod(path.c_str(), 0444);
  session->StampPhoto();
  session->SaveOver();
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_EQ(ui.Last().text, path + " を保存できませんでした");
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
}

TEST_F(Saving, SavesANameAsLongAsTheFileSystemAllows) {
  std::string name;
  while (name.size() + 3 < 251) name += "写";  // 3 bytes each in UTF-8
  name += ".jpg";
  ASSERT_LE(name.size(), 255u);
  const std::string path = dir.write(name, JpegBytes(40, 30));
  const std::string original = ReadAll(path);
  open(path);
  session->StampPhoto();
  session->SaveOver();
  EXPECT_FALSE(session->LastSaveFailed());
  EXPECT_NE(ReadAll(path), original);
  // The backup name swaps the extension for one of the same length, so it is also 253 bytes and
  // still fits.
  EXPECT_EQ(ReadAll(ChangeFileExt(path, ".bak")), original);
}

TEST_F(Saving, CountsABmpRefusedForSpaceAsNotSaved) {
  openExif("photo.jpg");
  settings.JpegQuality = OutputQuality::Bmp;
  session->StampPhoto();
  session->SaveImage(dir.file("missing/photo.bmp"));
  EXPECT_TRUE(session->LastSaveFailed());
  // A BMP refused for space counts as a failed save, so the stamped photo does not count as saved.
  EXPECT_FALSE(session->StampedPhotoSaved());
}

// The same folder, spelled another way in the target than in the open folder.
struct Spelling {
  const char* name;
  // Builds the target folder, with a trailing separator, from the temporary directory's path;
  // relative spellings ignore it.
  std::function<std::string(const std::string& root)> folder;
};

// googletest calls this to print a parameter, so a failing case shows the spelling's name.
void PrintTo(const Spelling& c, std::ostream* os) { *os << c.name; }

class BackupOfASpelling : public SessionTest, public ::testing::WithParamInterface<Spelling> {};

// Every spelling names the folder of the open photo, so the save must be recognised as a save over
// the photo itself and make its backup.
TEST_P(BackupOfASpelling, IsMadeWhenTheFoldersAreOneDirectory) {
  std::filesystem::create_directory(dir.file("d"));
  // The link points at d, so the SymbolicLink spelling reaches the same directory by another path.
  std::filesystem::create_directory_symlink(dir.file("d"), dir.file("link"));
  const std::string photo = writeJpeg("d/photo.jpg", 40, 30);
  const std::string original = ReadAll(photo);
  open(photo);
  session->StampPhoto();
  const std::string cwd = std::filesystem::current_path();
  // The relative spellings resolve against the working directory, so it is moved to the temporary
  // folder for the save and moved back straight after it.
  std::filesystem::current_path(dir.path());
  session->SaveImage(GetParam().folder(dir.path()) + "photo.jpg");
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(session->LastSaveFailed());
  EXPECT_EQ(ReadAll(dir.file("d/photo.bak")), original);
  EXPECT_NE(ReadAll(photo), original);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BackupOfASpelling,
    ::testing::Values(Spelling{"Relative", [](const std::string&) { return std::string("d/"); }},
                      Spelling{"DotRelative", [](const std::string&) { return std::string("./d/"); }},
                      Spelling{"DotInside", [](const std::string& root) { return root + "d/./"; }},
                      Spelling{"DotDot", [](const std::string& root) { return root + "d/../d/"; }},
                      Spelling{"DoubledSeparator", [](const std::string& root) { return root + "/d//"; }},
                      Spelling{"SymbolicLink", [](const std::string& root) { return root + "link/"; }}),
    [](const auto& info) { return std::string(info.param.name); });

class Batch : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Now;
    // The names come from the date, and all the files get the same one, 980101-235959, so the
    // second and third take (1) and (2).
    settings.FileSaveFileName = SaveNaming::DateName;  // date names: all from one clock second
    for (const char* name : {"a.jpg", "b.jpg", "d.jpg"}) writeJpeg(name, 24, 16);
    // A file with a .jpg name but no picture in it, so that the batch has one photo that fails to
    // load.
    dir.write("c.jpg", std::string("not a photo at all"));
    std::filesystem::create_directory(dir.file("out"));
    open(dir.file("a.jpg"));
    // The destination dialog is answered with a file in out/, and the batch saves into that file's
    // folder.
    ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1});
  }
};

TEST_F(Batch, SavesEveryPhotoSkipsTheBrokenOneAndCountsCollisions) {
  const PhotoSession::BatchResult r = session->StampFolder();
  // c.jpg counts in the total and as failed, but not as processed.
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.processed, 3);
  EXPECT_EQ(r.failed, 1);
  for (const char* name : {"980101-235959.jpg", "980101-235959(1).jpg", "980101-235959(2).jpg"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("out/") + name))) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/980101-235959(3).jpg")));
  // Each of the four files has three progress steps (4 x 3 = 12); a and b fill entries 0 to 5, c
  // only loads at 6, and d fills 7 to 9, ten entries in all.
  EXPECT_EQ(view.progressMaximum, 12);
  // The broken file is loaded and then left: neither stamped nor saved.
  ASSERT_EQ(view.progress.size(), 10u);
  EXPECT_EQ(view.progress.back(), (std::pair<std::string, int>{"Save to 980101-235959(2).jpg", 12}));
  EXPECT_EQ(view.progress[6].first, "Load from c.jpg");
  EXPECT_EQ(view.progress[7].first, "Load from d.jpg");
  EXPECT_EQ(settings.FileSaveFolder, dir.file("out/"));
  // The run leaves the cursor on the last file, and what is left open there is not stamped.
  EXPECT_EQ(session->CursorFile(), dir.file("d.jpg"));
  EXPECT_FALSE(session->Document().Stamped);
  // The window names the photo it shows; a box sums the run up.
  EXPECT_EQ(view.caption, "Tempoink - " + dir.file("d.jpg"));
  EXPECT_EQ(ui.Last().kind, "box");
  EXPECT_EQ(
      ui.Last().text,
      "フォルダ一括スタンプを終えました\r保存 3 枚、スキップ 0 枚、失敗 1 枚\r保存できなかったファイル:\r  c.jpg");
}

TEST_F(Batch, StopsAtTheNextFileWhenCancelled) {
  int calls = 0;
  view.onProcessEvents = [&] {
    // The third call is still inside a.jpg, so a is saved, and cancellation is noticed before b is
    // loaded.
    if (++calls == 3) session->RequestCancel();  // during the first file
  };
  const PhotoSession::BatchResult r = session->StampFolder();
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.processed, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/980101-235959.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/980101-235959(1).jpg")));
  // After a cancel, the cursor and the open document stay on the last photo that was handled.
  EXPECT_EQ(session->CursorFile(), dir.file("a.jpg"));
  EXPECT_EQ(session->Document().FileName, dir.file("a.jpg"));
  EXPECT_EQ(ui.Last().text,
            "フォルダ一括スタンプを中止しました\r保存 1 枚、スキップ 0 枚、失敗 0 枚\r中止のため未処理 3 枚");
}

TEST(BatchSummary, NamesTheFirstTenPhotosNotSavedAndCountsTheRest) {
  PhotoSession::BatchResult r;
  r.processed = 2;
  r.failed = 12;
  for (int i = 0; i < 12; ++i) r.notSaved.push_back("p" + std::to_string(i) + ".jpg");
  std::string names;
  for (int i = 0; i < 10; ++i) names += "\r  p" + std::to_string(i) + ".jpg";
  // Ten of the twelve names are listed, and the rest are counted as "ほか 2 件"; the last argument's
  // lines come at the end.
  EXPECT_EQ(BatchSummaryText(r, 0, {"a.jpg の元の画像を次の名前で残しました: a(1).bak"}),
            "フォルダ一括スタンプを終えました\r保存 2 枚、スキップ 0 枚、失敗 12 枚\r保存できなかったファイル:" +
                names + "\r  ほか 2 件\ra.jpg の元の画像を次の名前で残しました: a(1).bak");
  // Cancelled, with photos left alone and photos never reached.
  r.cancelled = true;
  r.skipped = 1;
  r.notSaved.resize(1);
  r.failed = 1;
  // The second argument is the number of photos never reached, shown before the list of failed
  // names.
  EXPECT_EQ(BatchSummaryText(r, 4, {}),
            "フォルダ一括スタンプを中止しました\r保存 2 枚、スキップ 1 枚、失敗 1 枚\r"
            "中止のため未処理 4 枚\r保存できなかったファイル:\r  p0.jpg");
}

TEST_F(Batch, ChecksEveryListCommentBeforeStarting) {
  settings.CommentSelect = CommentChoice::List;
  // In list mode every comment is checked before the run; an entry that fails the check refuses
  // the whole batch, which then touches no file.
  session->Comments().Reset({"a.jpg", "b.jpg"});
  session->Comments().SetComment(1, "日");
  const PhotoSession::BatchResult r = session->StampFolder();
  EXPECT_EQ(r.total, 0);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(ui.Last().kind, "box");
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

TEST_F(Batch, DoesNotStartWithoutADestination) {
  // With no answer queued the destination dialog comes back empty, and the batch does not start.
  ui.fileAnswers.clear();
  EXPECT_EQ(session->StampFolder().total, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

TEST_F(Batch, KeepsABackupOfEveryPhotoThatSharesAStem) {
  // Into its own folder, keeping the names: a.jpeg, a.JPG and a.jpg all back
  // up to a.bak by the rule; each keeps its original under a name of its own,
  // and a.bmp's output may not take the place of a.jpg, which is still to come.
  TempDir folder;
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  settings.FileOpenFolder = folder.path();
  std::map<std::string, std::string> originals;
  for (const char* name : {"a.jpg", "a.JPG", "a.jpeg"})
    originals[name] = folder.write(name, JpegBytes(24 + static_cast<int>(originals.size()) * 8, 16));
  originals["a.bmp"] = folder.write("a.bmp", BmpBytes(GradientBitmap(8, 8)));
  // Each path is replaced by the file's bytes, so the map holds the originals before the run
  // changes anything.
  for (auto& [name, path] : originals) path = ReadAll(path);
  open(folder.file("a.jpg"));
  ui.fileAnswers.clear();
  // The answer names a file in the photos' own folder, so the outputs overwrite the photos.
  ui.fileAnswers.push_back(FileDialogResult{folder.file("x.jpg"), 1});
  const PhotoSession::BatchResult r = session->StampFolder();
  EXPECT_EQ(r.processed, 4);
  EXPECT_EQ(r.failed, 0);
  // Every original survives somewhere.
  EXPECT_EQ(ReadAll(folder.file("a.bmp")), originals["a.bmp"]);
  // The numbering shows the order of the run: a.jpeg took a.bak first, then a.JPG took a(1).bak
  // and a.jpg took a(2).bak.
  EXPECT_EQ(ReadAll(folder.file("a.bak")), originals["a.jpeg"]);
  EXPECT_EQ(ReadAll(folder.file("a(1).bak")), originals["a.JPG"]);
  EXPECT_EQ(ReadAll(folder.file("a(2).bak")), originals["a.jpg"]);
  // Every photo ends stamped; the bitmap's output took a free name.
  for (const char* name : {"a.jpg", "a.JPG", "a.jpeg"}) EXPECT_NE(ReadAll(folder.file(name)), originals[name]) << name;
  // a.bmp stays unchanged, and its JPEG output went to a(1).jpg, since a.jpg was still to be
  // stamped.
  EXPECT_EQ(JpegImage::FromFile(folder.file("a(1).jpg")).Decode().Width(), 8);
  EXPECT_EQ(JpegImage::FromFile(folder.file("a.jpg")).Decode().Width(), 24);
  EXPECT_EQ(JpegImage::FromFile(folder.file("a.jpeg")).Decode().Width(), 40);
  // The run says where the numbered backups went, in its summary at the end.
  ASSERT_EQ(ui.Last().kind, "box");
  EXPECT_EQ(ui.Last().text, "フォルダ一括スタンプを終えました\r保存 4 枚、スキップ 0 枚、失敗 0 枚\r" +
                                folder.file("a.JPG") +
                                " の元の画像を次の名前で残しました: a(1).bak（a.bak は別の画像の元の画像のため）\r" +
                                folder.file("a.jpg") +
                                " の元の画像を次の名前で残しました: a(2).bak（a.bak は別の画像の元の画像のため）");
}

TEST_F(Batch, KeepsABackupFromBeforeTheRunAsItIsAndTheOriginalBesideIt) {
  // a.bak may be anyone's: a photo not stamped here keeps its original
  // under the next free name, and the run says so.
  TempDir folder;
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  settings.FileOpenFolder = folder.path();
  const std::string original = ReadAll(folder.write("a.jpg", JpegBytes(24, 16)));
  // A backup that is already there before the run and that this run did not make.
  folder.write("a.bak", std::string("the first original"));
  open(folder.file("a.jpg"));
  ui.fileAnswers.clear();
  ui.fileAnswers.push_back(FileDialogResult{folder.file("x.jpg"), 1});
  EXPECT_EQ(session->StampFolder().processed, 1);
  EXPECT_EQ(ReadAll(folder.file("a.bak")), "the first original");
  // The unknown backup is kept as it is, and this photo's original goes under the next free
  // number.
  EXPECT_EQ(ReadAll(folder.file("a(1).bak")), original);
  EXPECT_EQ(ui.Last().text,
            "フォルダ一括スタンプを終えました\r保存 1 枚、スキップ 0 枚、失敗 0 枚\r" + folder.file("a.jpg") +
                " の元の画像を次の名前で残しました: a(1).bak（a.bak はこの画像の元の画像ではないため）");
}

TEST_F(Batch, CountsPhotoNamesThatAreNotFilesAsNotSaved) {
  // A named pipe and a folder whose names end in .jpg; the batch must count them as failures and
  // not try to read them as photos.
  ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.file("folder.jpg"));
  const PhotoSession::BatchResult r = session->StampFolder();
  EXPECT_EQ(r.processed, 3);
  EXPECT_EQ(r.failed, 3);  // c.jpg does not decode
  // The pipe and the folder are listed before c.jpg, whose failure comes only when it is decoded.
  EXPECT_EQ(r.notSaved, (std::vector<std::string>{"folder.jpg", "pipe.jpg", "c.jpg"}));
}

}  // namespace
}  // namespace tempoink
