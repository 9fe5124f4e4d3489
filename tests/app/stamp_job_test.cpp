// The stamping job on its own: one photo loaded, stamped, encoded and saved,
// or the reason why not in the words of what failed.
#include "app/stamp_job.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/gui_application.h"
#include "platform/file_replace.h"
#include "tests/support/job_context.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Each test gets a fresh temporary folder with an empty "out" subfolder, settings fixed to DejaVu
// Sans with the shooting date taken from the photo, and its own save ledger.
class AStampJob : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any test builds a job.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  AStampJob() {
    settings.Font.Name = "DejaVu Sans";
    settings.DateTimeWhen = DateSource::Embedded;
    std::filesystem::create_directory(dir.file("out"));
  }
  // Builds a new job from the settings as they stand at the call, so a test must change settings
  // before calling this.
  StampJob job() const { return StampJob(ContextAt(settings)); }
  // Ends in a slash so tests can append a file name, as in out() + "a.jpg".
  std::string out() const { return dir.file("out") + "/"; }

  TempDir dir;
  AppSettings settings;
  SaveLedger ledger;
};

// Saving into a separate folder keeps the file name and makes no backup; the bytes change but the
// width stays 64.
TEST_F(AStampJob, SavesTheStampedPhotoUnderItsProposedName) {
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48));
  const JobResult r = job().Run({photo, -1}, out(), ledger);
  // gtest streams the message only when the assertion fails, so failure is dereferenced only then.
  ASSERT_TRUE(r.ok()) << r.failure->Reason();
  EXPECT_EQ(r.saved->path, out() + "a.jpg");
  EXPECT_TRUE(r.saved->stamped);
  EXPECT_TRUE(r.saved->backup.empty());
  EXPECT_NE(ReadAll(out() + "a.jpg"), ReadAll(photo));
  EXPECT_EQ(JpegImage::FromFile(out() + "a.jpg").Decode().Width(), 64);
}

// The damaged file is copied into the temporary folder, so the failure text carries that path
// while the detail carries the decoder's own message word for word.
TEST_F(AStampJob, NamesLibjpegsReasonForADamagedPhoto) {
  const std::string photo =
      dir.write("bad.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg"));
  const JobResult r = job().Run({photo, -1}, out(), ledger);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->kind, FailureKind::CannotRead);
  EXPECT_EQ(r.failure->text, photo + " を読み込めません");
  EXPECT_EQ(r.failure->detail, "Corrupt JPEG data: bad Huffman code");
  EXPECT_TRUE(std::filesystem::is_empty(out()));
}

// For a path that does not exist, the detail is the system's text for ENOENT.
TEST_F(AStampJob, NamesTheSystemsReasonForAFileItCannotOpen) {
  const JobResult r = job().Run({dir.file("missing.jpg"), -1}, out(), ledger);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->kind, FailureKind::CannotRead);
  EXPECT_EQ(r.failure->detail, "No such file or directory");
}

// DejaVu Sans cannot draw the Japanese characters, so the job stops before anything reaches the
// output folder.
TEST_F(AStampJob, WritesNothingForACommentTheFontCannotDraw) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "%R日本";
  const JobResult r = job().Run({dir.write("a.jpg", JpegBytes(32, 24)), -1}, out(), ledger);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->kind, FailureKind::CommentFont);
  // The two sentences of the message are joined by a carriage return.
  EXPECT_EQ(r.failure->text,
            "現在指定されているフォントではコメントを表示できません\r日本語フォントを指定してください");
  EXPECT_NE(r.failure->detail.find("cannot draw the comment"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(out()));
}

// Saving into the photo's own folder overwrites the original and makes a backup; with every write
// failing, the original must survive and no a.bak may remain.
TEST_F(AStampJob, SaysNoSpaceLeftOnDeviceOnAFullDiskAndLeavesNothingBehind) {
  const std::string photo = dir.write("a.jpg", JpegBytes(64, 48));
  const std::string original = ReadAll(photo);
  JobResult r;
  {
    ScopedWriteFailure full(ENOSPC);
    r = job().Run({photo, -1}, dir.path(), ledger);  // over the photo itself, with its backup
  }
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->kind, FailureKind::CannotSave);
  EXPECT_EQ(r.failure->text, photo + " を保存できませんでした");
  // The detail names the folder written into, followed by the system's text for ENOSPC.
  EXPECT_EQ(r.failure->detail, "cannot write into " + dir.path() + ": No space left on device");
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
}

// Runs the steps of a job one at a time, in the order Load, Stamp, Encode, Commit, so that Commit
// can be given a target inside a folder that does not exist.
TEST_F(AStampJob, RefusesAnUncompressedSaveWithoutRoom) {
  settings.JpegQuality = OutputQuality::Bmp;
  StampJob j = job();
  std::vector<Failure> notices;
  Result<DocumentState> doc = j.Load(dir.write("a.jpg", JpegBytes(16, 16)));
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(j.Stamp(*doc, -1, notices).ok());
  const Result<SaveReport> r = j.Commit(dir.file("missing/a.bmp"), j.Encode(*doc), dir.path(), ledger);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().kind, FailureKind::NoDiskSpace);
  EXPECT_EQ(r.failure().text, "ディスク容量に余裕が有りません");
  EXPECT_NE(r.failure().detail.find("missing/"), std::string::npos);
}

// The job keeps the settings it was built with: switching the caller's copy to BMP afterwards
// still yields a.jpg.
TEST_F(AStampJob, KeepsTheSettingsItWasMadeWith) {
  const StampJob j = job();
  settings.JpegQuality = OutputQuality::Bmp;  // the caller's copy changes afterwards
  const JobResult r = j.Run({dir.write("a.jpg", JpegBytes(16, 16)), -1}, out(), ledger);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.saved->path, out() + "a.jpg");
}

// With list comments, the row passed to Stamp chooses the comment. Row 1's "%R" turns the 40 by 20
// photo so it shows 20 wide, while row 0, with no comment, stays 40.
TEST_F(AStampJob, TakesTheCommentOfThePhotosRowInTheList) {
  settings.CommentSelect = CommentChoice::List;
  auto comments = std::make_shared<CommentList>();
  comments->Reset({"a.jpg", "b.jpg"});
  comments->SetComment(1, "%R");
  // The context is built by hand, not with ContextAt, so that the comment list can be attached.
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(settings);
  context.comments = comments;
  const StampJob j(context);
  std::vector<Failure> notices;
  Result<DocumentState> first = j.Load(dir.write("a.jpg", JpegBytes(40, 20)));
  Result<DocumentState> second = j.Load(dir.write("b.jpg", JpegBytes(40, 20)));
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_TRUE(j.Stamp(*first, 0, notices).ok());
  ASSERT_TRUE(j.Stamp(*second, 1, notices).ok());
  // Row 1 asks for a turn to the right; row 0 has no comment.
  EXPECT_EQ(first->ShownWidth, 40);
  EXPECT_EQ(second->ShownWidth, 20);
  EXPECT_TRUE(notices.empty());
}

// 09:30 at +09:00 is 00:30 in UTC, and the one-hour shift makes 01:30. Reading only the header
// must give the same text and date as loading the whole photo.
TEST_F(AStampJob, TellsTheSameCorrectedDateFromTheHeaderAloneAsFromTheWholePhoto) {
  // A camera set to Tokyo time, an hour slow; the photos shown in UTC.
  const std::string photo = dir.write(
      "a.jpg", WithExifSegment(JpegBytes(32, 24),
                               ExifBuilder(false).ascii(0x9003, "2020:01:01 09:30:00").ascii(0x9011, "+09:00").tiff()));
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(settings);
  // The parsed correction is dereferenced without a check, so both strings must parse.
  context.correction = *ParseDateCorrection("+1:00", "+00:00").correction;
  const StampJob j(context);
  const Result<DocumentState> whole = j.Load(photo);
  const Result<DocumentState> header = j.LoadHeader(photo);
  ASSERT_TRUE(whole.ok() && header.ok());
  EXPECT_EQ(whole->StampText, "2020/01/01 01:30");
  EXPECT_EQ(header->StampText, whole->StampText);
  EXPECT_EQ(header->StampDate, whole->StampDate);
}

}  // namespace
}  // namespace tempoink
