// The headless usual save codes a photo straight from its file a strip at a
// time; it must write the very bytes the whole picture's save writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/gui_application.h"
#include "app/stamp_job.h"
#include "platform/file_replace.h"
#include "tests/support/damaged_photos.h"
#include "tests/support/job_context.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

struct SettingsCase {
  const char* name;
  std::function<void(AppSettings&)> set;
};

std::vector<SettingsCase> settingsCases() {
  return {
      {"date-only", [](AppSettings&) {}},
      {"comment-top-left-bold-emboss",
       [](AppSettings& s) {
         s.CommentSelect = CommentChoice::Common;
         s.CommentComMessage = "Tokyo 2026";
         s.DateTimePosition = StampCorner::TopLeft;
         s.FontStyle2Page = StampLook::Embossed;
         s.JpegQuality = OutputQuality::Standard;
       }},
      {"no-metadata-kept-automatic-colour",
       [](AppSettings& s) {
         s.PhotoKeepMetadata = false;
         s.FileExifHeaderRestore = false;
         s.FontColor = kSlotAuto;
         s.FontShadow = true;
         s.JpegQuality = OutputQuality::Highest;
       }},
      {"date-named-shooting-line",
       [](AppSettings& s) {
         s.FileSaveFileName = SaveNaming::DateName;
         s.FileYyyy = true;
         s.BasicInfoSfz = 1;
         s.DateTimePosition = StampCorner::Centre;
         s.JpegQuality = OutputQuality::High;
       }},
      {"turned-by-the-comment",
       [](AppSettings& s) {
         s.CommentSelect = CommentChoice::Common;
         s.CommentComMessage = "%R";
       }},
  };
}

// Every photo of the sample folders, and two larger ones of our own: a noisy
// photo of many strips and one with the stamp's rows in batches.
std::vector<std::string> photos(const TempDir& dir) {
  std::vector<std::string> out;
  for (const char* folder : {"photos", "metadata", "lossless"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(TEMPOINK_TEST_DATA) + "/" + folder))
      if (e.path().extension() == ".jpg") out.push_back(e.path().string());
  out.push_back(
      dir.write("noisy.jpg", WithExifSegment(EncodeJpeg(NoiseBitmap(1600, 1200, 5), 92),
                                             ExifBuilder(false).ascii(0x9003, "2004:05:06 07:08:09").tiff())));
  out.push_back(dir.write("wide.jpg", EncodeJpeg(NoiseBitmap(4000, 700, 9), 85, ChromaSampling::S422)));
  return out;
}

class TheStripSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  static StampJob job(const AppSettings& settings, bool view) {
    JobContext context = ContextAt(settings);
    context.pixels = PixelUse{view, view};
    return StampJob(context);
  }
  static AppSettings baseSettings() {
    AppSettings s;
    s.Font.Name = "DejaVu Sans";
    s.DateTimeWhen = DateSource::Embedded;
    return s;
  }
  TempDir dir;
};

TEST_F(TheStripSave, WritesTheBytesOfTheWholePicturesSave) {
  TempDir made;
  const std::vector<std::string> sources = photos(made);
  int inStrips = 0;
  for (const SettingsCase& c : settingsCases()) {
    AppSettings settings = baseSettings();
    c.set(settings);
    const StampJob whole = job(settings, true), headless = job(settings, false);
    for (const std::string& source : sources) {
      SCOPED_TRACE(std::string(c.name) + " " + source);
      const Result<DocumentState> loaded = headless.Load(source);
      ASSERT_TRUE(loaded) << loaded.failure().Reason();
      if (loaded->StripSource) ++inStrips;
      // The whole picture's save, the save written as it is coded, and the
      // one coded ahead (the batch's workers) into memory and into a file
      // without a name; and one that found no room ahead, coded when written.
      std::vector<std::string> written, names;
      for (int way = 0; way < 5; ++way) {
        const std::string folder = dir.file(std::string(c.name) + "-" + std::to_string(way)) + "/";
        std::filesystem::create_directories(folder);
        SaveLedger ledger;
        WorkedPhoto photo = (way == 0 ? whole : headless).Work({source, -1});
        if (way == 2) headless.EncodeAhead(photo);
        if (way == 3) headless.EncodeAhead(photo, folder);
        if (way == 4) {
          // (A photo turned by its comment was decoded whole: nothing to code.)
          const bool codedInStrips = photo.save && *photo.save && (**photo.save).strips;
          ScopedWriteFailure full(ENOSPC);
          EXPECT_EQ(headless.EncodeAhead(photo, folder), !codedInStrips);
        }
        const JobResult r = (way == 0 ? whole : headless).Finish(photo, folder, ledger);
        ASSERT_TRUE(r.ok()) << r.failure->Reason();
        written.push_back(ReadAll(r.saved->path));
        names.push_back(r.saved->path.substr(folder.size()));
      }
      EXPECT_GT(written[0].size(), 100u);
      EXPECT_TRUE(written[1] == written[0]) << "written as coded";
      EXPECT_TRUE(written[2] == written[0]) << "coded ahead into memory";
      EXPECT_TRUE(written[3] == written[0]) << "coded ahead into a file";
      EXPECT_TRUE(written[4] == written[0]) << "no room ahead, coded when written";
      for (const std::string& name : names) EXPECT_EQ(name, names[0]);
    }
  }
  // Most photos take the strips; progressive, CMYK and upright-turned ones
  // do not.
  EXPECT_GT(inStrips, static_cast<int>(sources.size() * settingsCases().size() / 2));
}

TEST_F(TheStripSave, KeepsTheWholePictureForPhotosThatNeedIt) {
  const AppSettings settings = baseSettings();
  const StampJob headless = job(settings, false);
  const std::string data = std::string(TEMPOINK_TEST_DATA) + "/";
  const std::string turned =
      dir.write("turned.jpg", WithExifSegment(JpegBytes(40, 30), ExifBuilder(false).orientation(6).tiff()));
  for (const std::string& path : {data + "lossless/progressive.jpg", data + "metadata/cmyk-adobe.jpg", turned}) {
    const Result<DocumentState> loaded = headless.Load(path);
    ASSERT_TRUE(loaded) << path;
    EXPECT_FALSE(loaded->StripSource) << path;
    EXPECT_FALSE(loaded->WorkBitmap.empty()) << path;
  }
  EXPECT_TRUE(headless.Load(data + "photos/Canon.jpg")->StripSource);
  // A run with a view, a lossless or a bitmap save decodes the photo.
  EXPECT_FALSE(job(settings, true).Load(data + "photos/Canon.jpg")->StripSource);
  AppSettings lossless = settings;
  lossless.JpegLossless = true;
  EXPECT_FALSE(job(lossless, false).Load(data + "photos/Canon.jpg")->StripSource);
  AppSettings bmp = settings;
  bmp.JpegQuality = OutputQuality::Bmp;
  EXPECT_FALSE(job(bmp, false).Load(data + "photos/Canon.jpg")->StripSource);
}

// A photo whose header reads well but whose picture data breaks partway:
// the strips already written are thrown away with the temporary file.
TEST_F(TheStripSave, StopsAtADamagedStripWithTheDecodersReasonAndWritesNothing) {
  AppSettings settings = baseSettings();
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;
  const std::string damaged = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg");
  for (const bool overTheOriginal : {false, true}) {
    TempDir folder;
    const std::string photo = folder.write("bad.jpg", damaged);
    const std::string out = overTheOriginal ? folder.path() : dir.file("out") + "/";
    std::filesystem::create_directories(out);
    const StampJob headless = job(settings, false);
    ASSERT_TRUE(headless.Load(photo)->StripSource);
    SaveLedger ledger;
    const JobResult r = headless.Run({photo, -1}, out, ledger);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->kind, FailureKind::CannotRead);
    EXPECT_EQ(r.failure->text, photo + " を読み込めません");
    EXPECT_EQ(r.failure->detail, "Corrupt JPEG data: bad Huffman code");
    // The original as it was, alone in its folder; nothing in the output's.
    EXPECT_EQ(ReadAll(photo), damaged);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"bad.jpg"});
    if (!overTheOriginal) EXPECT_TRUE(std::filesystem::is_empty(out));
  }
  // Every other kind of damage too.
  for (const DamagedJpeg& d : DamagedJpegs()) {
    TempDir folder;
    const std::string photo = folder.write("d.jpg", d.bytes);
    SaveLedger ledger;
    const JobResult r = job(settings, false).Run({photo, -1}, folder.path(), ledger);
    EXPECT_FALSE(r.ok()) << d.name;
    EXPECT_EQ(ReadAll(photo), std::string(d.bytes.begin(), d.bytes.end())) << d.name;
  }
}

}  // namespace
}  // namespace tempoink
