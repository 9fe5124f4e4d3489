// Trust across runs, other programs and spellings: every original kept
// under a name that holds it, nothing stamped twice, nothing replaced that
// changed since it was read.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "app/batch_runner.h"
#include "app/messages.h"
#include "output/stamp_mark.h"
#include "platform/file_replace.h"
#include "platform/folder_lock.h"
#include "platform/stop_signals.h"
#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

// The program's mark as it writes it: FF FE, length 18, the text, a zero.
const std::string kMark("\xFF\xFE\x00\x12Tempoink v0.32 \x00", 20);

// The bytes of a file; empty for anything else (a folder, a link to nothing).
std::string bytesAt(const std::string& path) {
  // is_regular_file follows links and is false for a folder, a dangling link or a missing path, so
  // each stray case yields "" instead of a read that would fail.
  return std::filesystem::is_regular_file(path) ? ReadAll(path) : std::string();
}

// A photo as this program would have left it: the mark after its JFIF segment.
std::string markedPhoto(int w, int h) {
  const std::vector<uint8_t> plain = JpegBytes(w, h);
  const std::string bytes(plain.begin(), plain.end());
  // Offset 20 is SOI (2 bytes) plus the JFIF APP0 marker (2) and its 16-byte segment, so the mark
  // goes in as a segment of its own. Tests compare a skipped photo with a new call, so they rely
  // on equal sizes giving equal bytes.
  return bytes.substr(0, 20) + kMark + bytes.substr(20);
}

int marksIn(const std::string& bytes) {
  int n = 0;
  // Searching on from at + 1 counts each occurrence of the mark's text once. A photo stamped again
  // must still count 1, so a second mark added beside the first would show up as 2.
  for (std::size_t at = bytes.find("Tempoink v"); at != std::string::npos; at = bytes.find("Tempoink v", at + 1)) ++n;
  return n;
}

// Keeps each PhotoSkipped call with its item index, in call order, so a test can check that the
// observer hears of the same skips the summary lists.
class RecordingObserver : public BatchObserver {
 public:
  std::vector<std::pair<int, SkippedPhoto>> skipped;
  void PhotoSkipped(int index, const SkippedPhoto& photo) override { skipped.emplace_back(index, photo); }
};

// Each run is a run of its own: a fresh ledger, as a new process has.
class Runs : public ::testing::Test {
 protected:
  // Runs once for the suite, before any fixture is built.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  // A fixed font and a date from the clock, so stamping depends neither on defaults nor on a date
  // inside the synthetic photos.
  Runs() {
    settings.Font.Name = "DejaVu Sans";
    settings.DateTimeWhen = DateSource::Now;
  }
  // The photos named, each into `destination` (their own folder when empty).
  BatchSummary run(const std::vector<std::string>& photos, const std::string& destination = {}, int jobs = 1) {
    // Items keep the order given, and that order is the index the observer reports, 0 for the
    // first.
    std::vector<BatchItem> items;
    // An empty destination puts each output in its photo's folder, so the output lands on the
    // photo itself and the run must move its original aside.
    for (const std::string& photo : photos)
      items.push_back({photo, destination.empty() ? FolderPart(photo) : destination, -1});
    JobContext context;
    // make_shared copies `settings` now, so a test can change settings between calls and each run
    // sees the values of its own moment.
    context.settings = std::make_shared<const AppSettings>(settings);
    // A new ledger per call, so nothing one run recorded is known to the next, as across separate
    // processes.
    SaveLedger ledger;
    // StampedPhotosRule is built from the same settings, so FileRestamp decides whether marked
    // photos are skipped.
    BatchRunner runner(StampJob(context), ledger, jobs, StampedPhotosRule(settings));
    // The summary counts processed, skipped and not-saved photos, and the observer hears of each
    // skip as it happens.
    return runner.Run(items, observer);
  }

  TempDir dir;
  AppSettings settings;
  // The observer lives across every run of a test, so tests that run more than once clear it
  // first.
  RecordingObserver observer;
};

// What lies at a.bak before a run stamps a.jpg over itself, and where the
// original of a.jpg must then be.
struct StrayBackupCase {
  // Also the suffix of the instantiated test's name.
  const char* name;
  // Lays something at a.bak after the photo is written and before the run.
  std::function<void(const TempDir&)> lay;
  // Starts a.jpg with the mark, as a photo stamped by an earlier run.
  bool photoMarked;
  // The file that must hold a.jpg's bytes from before the run.
  const char* originalIn;
  bool said;  // the run says where the original went
};
// Lets gtest print a case by its name, since it cannot print a struct holding a std::function.
void PrintTo(const StrayBackupCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a fresh Runs fixture, so its own folder.
class ABackupAcrossRuns : public Runs, public ::testing::WithParamInterface<StrayBackupCase> {};

TEST_P(ABackupAcrossRuns, AlwaysHoldsThisPhotosOriginal) {
  const StrayBackupCase& c = GetParam();
  // Without this the marked photo of the last case would be skipped and no backup taken at all.
  settings.FileRestamp = true;  // the marked photo too
  const std::string photo =
      c.photoMarked ? dir.write("a.jpg", markedPhoto(32, 24)) : dir.write("a.jpg", JpegBytes(32, 24));
  // Read before lay(), so the stray at a.bak cannot be mistaken for the original.
  const std::string original = ReadAll(photo);
  c.lay(dir);
  // symlink_status does not follow links, so a dangling link records as a symlink rather than as
  // not found, and the check after the run can tell that it was not replaced by a file.
  const std::filesystem::file_status before = std::filesystem::symlink_status(dir.file("a.bak"));
  const std::string strayBytes = bytesAt(dir.file("a.bak"));
  const BatchSummary summary = run({photo});
  // On failure, prints the first reason a photo was not saved.
  ASSERT_EQ(summary.processed, 1) << (summary.notSaved.empty() ? "" : summary.notSaved[0].why.Reason());
  // The photo is replaced by a stamped version whatever lay at a.bak.
  EXPECT_NE(ReadAll(photo), original);
  // In TheOriginalOfThisStampedPhoto the marked a.jpg counts as stamped here before, so a.bak is
  // its earlier backup: its bytes stay and the marked bytes are backed up nowhere. For Nothing,
  // the else branch expects the original at a.bak.
  if (std::string(c.originalIn) == "a.bak" && c.photoMarked) {
    // Stamped here before: a.bak holds the photo's first original, and stays.
    EXPECT_EQ(ReadAll(dir.file("a.bak")), strayBytes);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a(1).bak")));
  } else {
    EXPECT_EQ(ReadAll(dir.file(c.originalIn)), original);
  }
  // Whatever lay at a.bak before is as it was.
  if (std::string(c.originalIn) != "a.bak") {
    EXPECT_EQ(std::filesystem::symlink_status(dir.file("a.bak")).type(), before.type());
    EXPECT_EQ(bytesAt(dir.file("a.bak")), strayBytes);
  }
  // Exactly one notice when the original went to a(1).bak, and none otherwise.
  ASSERT_EQ(summary.notices.size(), c.said ? 1u : 0u);
  if (c.said) {
    // rfind from position 0 is a prefix test: the notice must start with the photo, the
    // kept-backup message and the new name, then a full-width parenthesis with further text.
    EXPECT_EQ(summary.notices[0].rfind(photo + msg::kBackupKept + "a(1).bak（", 0), 0u);
  }
}

// An empty file, a folder and a dangling link all count as something else at a.bak, like a text
// file; only the marked-photo case trusts a.bak. The last lambda names each instance after its
// case, e.g. Strays/ABackupAcrossRuns.AlwaysHoldsThisPhotosOriginal/AFolder.
INSTANTIATE_TEST_SUITE_P(
    Strays, ABackupAcrossRuns,
    ::testing::Values(
        StrayBackupCase{"Nothing", [](const TempDir&) {}, false, "a.bak", false},
        StrayBackupCase{"AnotherFile", [](const TempDir& d) { d.write("a.bak", "a text file"); }, false, "a(1).bak",
                        true},
        StrayBackupCase{"AnEmptyFile", [](const TempDir& d) { d.write("a.bak", ""); }, false, "a(1).bak", true},
        StrayBackupCase{"AFolder", [](const TempDir& d) { std::filesystem::create_directory(d.file("a.bak")); }, false,
                        "a(1).bak", true},
        StrayBackupCase{"ADanglingLink",
                        [](const TempDir& d) { std::filesystem::create_symlink(d.file("gone"), d.file("a.bak")); },
                        false, "a(1).bak", true},
        StrayBackupCase{"TheOriginalOfThisStampedPhoto", [](const TempDir& d) { d.write("a.bak", "first original"); },
                        true, "a.bak", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runs, KeepEachOriginalOfPhotosThatShareAStem) {
  // One run a photo, as separate command lines are.
  std::map<std::string, std::string> originals;
  // The names make the backups collide. IMG_0001.JPG takes IMG_0001.bak. IMG_0001.jpg has the same
  // stem, so it gets IMG_0001(1).bak. IMG_0001(1).jpg's own stem gives IMG_0001(1).bak, already
  // taken, so it gets IMG_0001(1)(1).bak.
  for (const char* name : {"IMG_0001.JPG", "IMG_0001.jpg", "IMG_0001(1).jpg"}) {
    // Widths 24, 32 and 40 make each original different, so each backup can be matched to its
    // photo.
    const std::string photo = dir.write(name, JpegBytes(24 + 8 * static_cast<int>(originals.size()), 16));
    originals[name] = ReadAll(photo);
    // A separate run per photo, each with a fresh ledger, so only what is on disk tells the runs
    // apart.
    EXPECT_EQ(run({photo}).processed, 1) << name;
  }
  EXPECT_EQ(ReadAll(dir.file("IMG_0001.bak")), originals["IMG_0001.JPG"]);
  EXPECT_EQ(ReadAll(dir.file("IMG_0001(1).bak")), originals["IMG_0001.jpg"]);
  // A browser's duplicate name meets the numbered backup of another photo.
  EXPECT_EQ(ReadAll(dir.file("IMG_0001(1)(1).bak")), originals["IMG_0001(1).jpg"]);
}

TEST_F(Runs, LeaveStampedPhotosAloneUnlessAskedAgain) {
  // The same checks with one worker and with two.
  for (const int jobs : {1, 2}) {
    // A new folder per pass, so the second pass starts without the first pass's backups.
    TempDir folder;
    const std::string stamped = folder.write("a.jpg", markedPhoto(32, 24));
    const std::string fresh = folder.write("b.jpg", JpegBytes(32, 24));
    observer.skipped.clear();
    // Reset each pass, since the end of the previous pass turned it on.
    settings.FileRestamp = false;
    const BatchSummary summary = run({stamped, fresh}, {}, jobs);
    EXPECT_EQ(summary.processed, 1);
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].why, SkipReason::AlreadyStamped);
    EXPECT_EQ(summary.Skipped(SkipReason::AlreadyStamped), 1);
    EXPECT_FALSE(summary.cancelled);
    ASSERT_EQ(observer.skipped.size(), 1u);
    // Index 0 is the stamped photo's place in the items, not its place in the skipped list.
    EXPECT_EQ(observer.skipped[0].first, 0);
    // Left byte for byte as written, and no backup made for it.
    EXPECT_EQ(ReadAll(stamped), markedPhoto(32, 24));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.bak")));
    // fresh now carries the mark, which is why the next run skips it too.
    EXPECT_EQ(marksIn(ReadAll(fresh)), 1);
    // A second run finds everything stamped and changes nothing.
    const std::string once = ReadAll(fresh);
    EXPECT_EQ(run({stamped, fresh}, {}, jobs).Skipped(SkipReason::AlreadyStamped), 2);
    EXPECT_EQ(ReadAll(fresh), once);
    // Asked again: stamped again, with one mark, its first original kept.
    settings.FileRestamp = true;
    EXPECT_EQ(run({fresh}, {}, jobs).processed, 1);
    EXPECT_NE(ReadAll(fresh), once);
    EXPECT_EQ(marksIn(ReadAll(fresh)), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("b(1).bak")));
  }
}

TEST_F(Runs, StampAFileNamedTwiceOnce) {
  const std::string photo = dir.write("a.jpg", JpegBytes(32, 24));
  // link returns 0 on success; hard.jpg is then a second name of the same file.
  ASSERT_EQ(::link(photo.c_str(), dir.file("hard.jpg").c_str()), 0);
  std::filesystem::create_symlink(photo, dir.file("soft.jpg"));
  std::filesystem::create_directory(dir.file("out"));
  // The same file through another spelling of its path.
  const std::string again = dir.path() + "./a.jpg";
  // All four names reach one file. With two workers, the duplicates must be found across workers
  // too. The names differ, so the single output in out shows the skips come from the file's
  // identity, not its name.
  const BatchSummary summary =
      run({photo, again, dir.file("hard.jpg"), dir.file("soft.jpg")}, dir.file("out") + "/", 2);
  EXPECT_EQ(summary.processed, 1);
  ASSERT_EQ(summary.skipped.size(), 3u);
  for (const SkippedPhoto& skipped : summary.skipped) {
    EXPECT_EQ(skipped.why, SkipReason::SameFileAgain) << skipped.source;
    // sameAs is the first item's path as given, the one that was stamped.
    EXPECT_EQ(skipped.sameAs, photo);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("out")), {}), 1);
}

TEST_F(Runs, TreatAnOutputOntoItsSourceReachedThroughALinkAsReplacingIt) {
  // album/real.jpg -> ../library/real.jpg, stamped from album into library.
  std::filesystem::create_directory(dir.file("album"));
  std::filesystem::create_directory(dir.file("library"));
  const std::string real = dir.write("library/real.jpg", JpegBytes(32, 24));
  const std::string original = ReadAll(real);
  // A relative target resolves from album, so the link reaches library/real.jpg.
  std::filesystem::create_symlink("../library/real.jpg", dir.file("album/real.jpg"));
  // An output into library under the source's name reaches the very file the link points at, so it
  // is handled as stamping in place, with the original moved to real.bak beside it.
  const BatchSummary summary = run({dir.file("album/real.jpg")}, dir.file("library") + "/");
  EXPECT_EQ(summary.processed, 1);
  EXPECT_EQ(ReadAll(dir.file("library/real.bak")), original);
  EXPECT_EQ(marksIn(ReadAll(real)), 1);
  // The link itself stays a link; only the file behind it changed.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("album/real.jpg")));
}

TEST_F(Runs, NameAnOutputAnewWhereItWouldReplaceAnotherSourceOfTheRun) {
  // src/a.jpg is a link to dst/b.jpg; src/b.jpg's output may not replace it.
  std::filesystem::create_directory(dir.file("src"));
  std::filesystem::create_directory(dir.file("dst"));
  // Widths 40 and 48 tell the two sources' outputs apart.
  const std::string linked = ReadAll(dir.write("dst/b.jpg", JpegBytes(40, 24)));
  std::filesystem::create_symlink("../dst/b.jpg", dir.file("src/a.jpg"));
  dir.write("src/b.jpg", JpegBytes(48, 24));
  // Item one's output, dst/a.jpg, is a new name. Item two's would be dst/b.jpg, which is item
  // one's source through the link, so it takes dst/b(1).jpg and dst/b.jpg stays as it was.
  const BatchSummary summary = run({dir.file("src/a.jpg"), dir.file("src/b.jpg")}, dir.file("dst") + "/");
  EXPECT_EQ(summary.processed, 2);
  EXPECT_EQ(ReadAll(dir.file("dst/b.jpg")), linked);
  EXPECT_EQ(JpegImage::FromFile(dir.file("dst/a.jpg")).Decode().Width(), 40);
  EXPECT_EQ(JpegImage::FromFile(dir.file("dst/b(1).jpg")).Decode().Width(), 48);
}

TEST_F(Runs, NeverReplaceAPhotoAnotherProgramChangedAfterTheRead) {
  const std::string photo = dir.write("a.jpg", JpegBytes(32, 24));
  // Work and Finish are called directly rather than through BatchRunner, so the photo can be
  // changed between the read and the save.
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(settings);
  const StampJob job(context);
  SaveLedger ledger;
  // Reads and stamps the photo in memory; nothing is written yet.
  WorkedPhoto worked = job.Work({photo, -1});
  ASSERT_TRUE(worked.Stamped());
  TempDir::Overwrite(photo, "saved by another program");
  // Finish finds the file no longer as Work read it and fails instead of replacing it.
  const JobResult result = job.Finish(worked, dir.path(), ledger);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->kind, FailureKind::ChangedMeanwhile);
  EXPECT_EQ(result.failure->text, photo + msg::kChangedMeanwhile);
  EXPECT_NE(result.failure->detail.find("was changed by another program since it was read"), std::string::npos);
  // The other program's bytes stay, and no backup exists since nothing was moved aside.
  EXPECT_EQ(ReadAll(photo), "saved by another program");
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
}

// The desktop program and "/A".
class Trust : public SessionTest {
 protected:
  // Every test of this suite dates its stamp from the clock.
  void SetUp() override { settings.DateTimeWhen = DateSource::Now; }
  // True when any note on the view contains part.
  bool noted(const std::string& part) const {
    for (const std::string& note : view.notes)
      if (note.find(part) != std::string::npos) return true;
    return false;
  }
  // Questions asked, or those with this text.
  int questions(const std::string& text = {}) const {
    int n = 0;
    for (const ScriptedUi::Shown& s : ui.shown) n += s.buttons == MsgButtons::YesNo && (text.empty() || s.text == text);
    return n;
  }
};

TEST_F(Trust, AsksBeforeStampingAStampedPhotoAgainByHand) {
  open(dir.write("a.jpg", markedPhoto(48, 32)));
  // No answer is queued, so the question is not agreed to and nothing is stamped.
  EXPECT_FALSE(session->StampPhoto());
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(ui.Last().text, msg::kAlreadyStamped);
  EXPECT_EQ(ui.Last().buttons, MsgButtons::YesNo);
  ui.answers.push_back(MsgAnswer::Yes);
  // Asks again, now answered Yes, so the question count reaches two.
  EXPECT_TRUE(session->StampPhoto());
  EXPECT_TRUE(session->StampPhoto());  // agreed once for the photo as loaded
  EXPECT_EQ(questions(msg::kAlreadyStamped), 2);
  // A photo not stamped before, or the setting, asks nothing.
  open(writeJpeg("b.jpg", 48, 32));
  EXPECT_TRUE(session->StampPhoto());
  // a.jpg is still marked on disk, since nothing was saved, yet with FileRestamp reopening and
  // stamping it asks nothing; the count stays at two.
  settings.FileRestamp = true;
  open(dir.file("a.jpg"));
  EXPECT_TRUE(session->StampPhoto());
  EXPECT_EQ(questions(msg::kAlreadyStamped), 2);
}

TEST_F(Trust, SavesOverTheSamePhotoAgainAfterItsOwnSave) {
  const std::string path = dir.write("a.jpg", ExifJpegBytes(64, 48));
  const std::string original = ReadAll(path);
  open(path);
  // In the second round SaveOver meets a file the session itself wrote, and that must not count as
  // changed by another program.
  for (int round = 0; round < 2; ++round) {
    session->StampPhoto();
    session->SaveOver();
    EXPECT_FALSE(session->LastSaveFailed()) << ui.Last().text << " " << ui.Last().detail;
  }
  // a.bak keeps the first original, and the second save makes no backup of the once-stamped photo.
  EXPECT_EQ(ReadAll(dir.file("a.bak")), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a(1).bak")));
}

TEST_F(Trust, RefusesToSaveOverAPhotoChangedSinceItWasLoaded) {
  const std::string path = dir.write("a.jpg", ExifJpegBytes(64, 48));
  open(path);
  session->StampPhoto();
  // Changed on disk after loading and before saving.
  TempDir::Overwrite(path, "edited elsewhere");
  session->SaveOver();
  // Refused: the edit stays and no a.bak is made.
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_EQ(ui.Last().text, path + msg::kChangedMeanwhile);
  EXPECT_EQ(ReadAll(path), "edited elsewhere");
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
}

TEST_F(Trust, SaysALosslessFallbackOnlyOfASaveThatWasMade) {
  // A note about a lossless fallback may only follow a save that was made; here every write fails,
  // so the save fails and no note appears.
  settings.JpegLossless = true;
  open(dir.write("g.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/lossless/grey.jpg")));
  session->StampPhoto();
  {
    // Writes fail with ENOSPC only within this block, which ends before the checks.
    ScopedWriteFailure full(ENOSPC);
    session->SaveImage(dir.file("out.jpg"));
  }
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_TRUE(view.notes.empty());
  EXPECT_EQ(ui.Last().text, dir.file("out.jpg") + msg::kCannotSave);
}

TEST_F(Trust, LeavesAStampedPhotoAloneUnattended) {
  const std::string path = dir.write("a.jpg", markedPhoto(48, 32));
  // Returns true, because skipping a marked photo is not a failure.
  EXPECT_TRUE(session->StampAndSaveOver(path));
  EXPECT_EQ(ReadAll(path), markedPhoto(48, 32));
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
  // Said in a note, not a dialog, so nothing waits for a person.
  EXPECT_TRUE(noted(path + msg::kSkippedStamped));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Trust, KeepsTheOriginalUnattendedWithDateNamesButNotForPlainOverwriting) {
  settings.FileSaveFileName = SaveNaming::DateName;
  const std::string path = dir.write("a.jpg", JpegBytes(48, 32));
  const std::string original = ReadAll(path);
  // With date names, the original is kept as a.bak beside the stamped photo.
  EXPECT_TRUE(session->StampAndSaveOver(path));
  EXPECT_EQ(ReadAll(dir.file("a.bak")), original);
  EXPECT_EQ(marksIn(ReadAll(path)), 1);
  settings.FileSaveFileName = SaveNaming::Keep;
  const std::string other = dir.write("b.jpg", JpegBytes(48, 32));
  // With Keep the photo is overwritten in place, and no b.bak appears.
  EXPECT_TRUE(session->StampAndSaveOver(other));
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.bak")));
}

TEST_F(Trust, SavesTheSameBytesUnattendedOffScreenAsOnScreen) {
  // Off screen the photo is coded again strip by strip from its file; a turn
  // asked by the comment decodes it whole first.
  settings.CommentSelect = CommentChoice::Common;
  const std::string damaged = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg");
  // "" and "%R" give one pass without a turn and one with it; the loop variable is a std::string
  // by value, built from each literal.
  for (const std::string comment : {"", "%R"}) {
    SCOPED_TRACE(comment);
    settings.CommentComMessage = comment;
    const std::string shown = dir.write("shown.jpg", ExifJpegBytes(200, 120));
    const std::string hidden = dir.write("hidden.jpg", ExifJpegBytes(200, 120));
    // The second argument picks on-screen (true) or off-screen (false) work, and both must give
    // identical files.
    ASSERT_TRUE(session->StampAndSaveOver(shown, true));
    ASSERT_TRUE(session->StampAndSaveOver(hidden, false));
    EXPECT_EQ(marksIn(ReadAll(hidden)), 1);
    EXPECT_EQ(ReadAll(hidden), ReadAll(shown));
    // Damage found partway through the picture stops the save: the photo is
    // as it was and no temporary is left.
    const std::string path = dir.write("damaged.jpg", damaged);
    // Fails with a read error, and the photo's bytes are unchanged.
    EXPECT_FALSE(session->StampAndSaveOver(path, false));
    EXPECT_EQ(ReadAll(path), damaged);
    EXPECT_EQ(ui.Last().text, path + " を読み込めません");
    EXPECT_EQ(ui.Last().detail, "Corrupt JPEG data: bad Huffman code");
    // No file starting ".tempoink-" may remain in the folder after the failed save.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().rfind(".tempoink-", 0), std::string::npos) << entry.path();
  }
}

TEST_F(Trust, RefusesUnattendedWhatItCannotSaveWithoutAskingAnything) {
  // A BMP photo while the output is JPEG: its own name does not fit.
  const std::string bmp = dir.write("a.bmp", BmpBytes(GradientBitmap(16, 16)));
  const std::string bytes = ReadAll(bmp);
  // Refused before stamping, so Document().Stamped stays false.
  EXPECT_FALSE(session->StampAndSaveOver(bmp));
  EXPECT_EQ(ui.Last().text, msg::kWrongExtension);
  EXPECT_FALSE(session->Document().Stamped);
  // Nothing was stamped, so closing has no unsaved stamp to ask about.
  session->AskSaveStamped();  // closing asks nothing
  EXPECT_EQ(questions(), 0);
  EXPECT_EQ(ReadAll(bmp), bytes);
  // A photo that does not load says so, and nothing about its extension.
  ui.shown.clear();
  const std::string broken = dir.write("broken.jpg", std::string("not a photo"));
  EXPECT_FALSE(session->StampAndSaveOver(broken));
  // Exactly one message, cannot read, and not the wrong-extension one.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text, broken + msg::kCannotRead);
  EXPECT_EQ(questions(), 0);
}

TEST_F(Trust, RefusesARunOnAFolderAnotherRunHolds) {
  const std::string path = writeJpeg("a.jpg", 48, 32);
  const std::string original = ReadAll(path);
  // This process takes the folder's lock, as another run would.
  std::optional<FolderLock> held = FolderLock::Acquire(dir.path());
  ASSERT_TRUE(held);
  EXPECT_FALSE(session->StampAndSaveOver(path));
  EXPECT_EQ(ui.Last().text, dir.path() + msg::kFolderBusy);
  // The detail names the holder, here this process's id.
  EXPECT_NE(ui.Last().detail.find("process " + std::to_string(::getpid())), std::string::npos) << ui.Last().detail;
  // The desktop's folder batch into it too.
  open(path);
  // The folder batch's file dialog is answered with x.jpg in the held folder.
  ui.fileAnswers.push_back(FileDialogResult{dir.file("x.jpg"), 1});
  const PhotoSession::BatchResult r = session->StampFolder();
  // Busy, with nothing processed, the photo unchanged and no backup.
  EXPECT_TRUE(r.busy);
  EXPECT_EQ(r.processed, 0);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
  // Releasing the lock lets the same save succeed.
  held.reset();
  EXPECT_TRUE(session->StampAndSaveOver(path));
}

TEST_F(Trust, StopsTheFolderBatchOnAStopSignalAsOnItsCancelButton) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeJpeg(name, 32, 24);
  std::filesystem::create_directory(dir.file("out"));
  open(dir.file("a.jpg"));
  ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1});
  PhotoSession::BatchResult r;
  {
    // The stop-signal handling covers this block, and the raise happens inside it.
    StopSignals stopSignals;
    int calls = 0;
    // The view's event pump runs during the batch, and on its second call SIGTERM is raised.
    view.onProcessEvents = [&] {
      if (++calls == 2) std::raise(SIGTERM);  // while the first photo is worked on
    };
    r = session->StampFolder();
    // Signal() reports which signal stopped the batch.
    EXPECT_EQ(StopSignals::Signal(), SIGTERM);
  }
  EXPECT_TRUE(r.cancelled);
  // The photo in work when the signal came is finished and saved, and b.jpg is never started.
  EXPECT_EQ(r.processed, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/a.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/b.jpg")));
}

TEST_F(Trust, NamesThePhotosTheFolderBatchLeftAlone) {
  const std::string stamped = dir.write("a.jpg", markedPhoto(32, 24));
  writeJpeg("b.jpg", 32, 24);
  std::filesystem::create_directory(dir.file("out"));
  open(stamped);
  ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1});
  const PhotoSession::BatchResult r = session->StampFolder();
  EXPECT_EQ(r.processed, 1);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.failed, 0);
  // The marked a.jpg gets no output, while b.jpg does.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/a.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/b.jpg")));
  // The summary joins its lines with "\r" and ends by naming each skipped photo.
  EXPECT_EQ(ui.Last().text, std::string("フォルダ一括スタンプを終えました\r保存 1 枚、スキップ 1 枚、失敗 0 枚\r") +
                                stamped + msg::kSkippedStamped);
  ASSERT_FALSE(view.progress.empty());
  // The first progress report is the skip of a.jpg, with the value 3 as given.
  EXPECT_EQ(view.progress.front(), (std::pair<std::string, int>{"Skip (already stamped) a.jpg", 3}));
}

}  // namespace
}  // namespace tempoink
