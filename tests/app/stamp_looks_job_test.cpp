// The stamp's looks and the comment's fields as the stamping job puts them
// on photos: read back from the saved files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "app/batch_runner.h"
#include "app/gui_application.h"
#include "app/stamp_job.h"
#include "platform/jpeg_codec.h"
#include "platform/sjis.h"
#include "tests/support/job_context.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// The part of a decoded photo that differs from its flat ground by more
// than noise, and its extremes.
struct Changed {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long sumR = 0, sumG = 0, sumB = 0;
  int brightest = -1, darkest = 256;  // by the mean of the three channels
};

Changed ChangedPixels(const Bitmap& photo, int ground) {
  Changed c;
  for (int y = 0; y < photo.Height(); ++y) {
    const uint8_t* row = photo.ScanLine(y);
    for (int x = 0; x < photo.Width(); ++x) {
      const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      if (std::abs(r - ground) + std::abs(g - ground) + std::abs(b - ground) < 60) continue;
      ++c.count;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
      c.sumR += r;
      c.sumG += g;
      c.sumB += b;
      c.brightest = std::max(c.brightest, (r + g + b) / 3);
      c.darkest = std::min(c.darkest, (r + g + b) / 3);
    }
  }
  return c;
}

// A flat grey photo with a shooting date.
std::vector<uint8_t> FlatPhoto(int w, int h, uint8_t value) {
  return WithExifSegment(EncodeJpeg(FlatBitmap(w, h, value), 95),
                         ExifBuilder(false).ascii(0x9003, "1998:12:24 23:59:30").tiff());
}

class StampLooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  StampLooks() {
    settings.Font.Name = "DejaVu Sans";
    settings.Font.Size = 28;
    settings.FontSizeSelect = 0;
    settings.DateTimeWhen = DateSource::Embedded;
    std::filesystem::create_directory(dir.file("out"));
  }
  StampJob job() const { return StampJob(ContextAt(settings, {2001, 2, 3, 4, 5, 6})); }
  // The photo stamped and saved; its pixels as saved.
  Bitmap StampedPixels(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string photo = dir.write(name, bytes);
    SaveLedger ledger;
    const JobResult r = job().Run({photo, -1}, out(), ledger);
    EXPECT_TRUE(r.ok()) << (r.failure ? r.failure->Reason() : "");
    if (!r.ok()) return {};
    return JpegImage::FromFile(r.saved->path).Decode();
  }
  // The line the job plans for the photo (with its comment), without saving.
  std::string PlannedLine(const std::string& photo, int number = 1) const {
    const StampJob j = job();
    Result<DocumentState> doc = j.Load(photo);
    EXPECT_TRUE(doc.ok());
    if (!doc) return {};
    std::vector<Failure> notices;
    const Result<StampPlan> plan = j.Stamp(*doc, -1, notices, number);
    EXPECT_TRUE(plan.ok()) << (plan ? "" : plan.failure().Reason());
    return plan ? plan->text : std::string();
  }
  std::string out() const { return dir.file("out") + "/"; }

  TempDir dir;
  AppSettings settings;
};

TEST_F(StampLooks, TheFilmLookPrintsTheDateInAmberInTheCorner) {
  settings.FontStyle2Page = StampLook::Film;
  const std::string photo = dir.write("night.jpg", FlatPhoto(480, 320, 24));
  const Result<DocumentState> doc = job().Load(photo);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->StampText, "'98 12 24  23 59");

  for (const bool lossless : {false, true}) {
    SCOPED_TRACE(lossless ? "lossless" : "usual");
    settings.JpegLossless = lossless;
    const std::string name = lossless ? "night-lossless.jpg" : "night-usual.jpg";
    const Bitmap saved = StampedPixels(name, FlatPhoto(480, 320, 24));
    const Changed c = ChangedPixels(saved, 24);
    ASSERT_GT(c.count, 200);
    // Bottom right by default, inside the photo.
    EXPECT_GT(c.left, 480 / 8);
    EXPECT_GT(c.right, 480 * 3 / 4);
    EXPECT_GT(c.top, 320 / 2);
    EXPECT_LT(c.right, 480);
    // The glow's colour: red strongest, then green, blue least (amber).
    EXPECT_GT(c.sumR, c.sumG * 13 / 10);
    EXPECT_GT(c.sumG, c.sumB * 15 / 10);
    EXPECT_GT(c.brightest, 120);
    if (lossless) {
      // Above the stamp's rows of blocks the photo is as it was.
      const Bitmap source = JpegImage::FromFile(dir.file(name)).Decode();
      const int untouched = (c.top - 16) / 16 * 16;
      ASSERT_GT(untouched, 0);
      EXPECT_TRUE(std::equal(source.Bits(), source.Bits() + untouched * source.Stride(), saved.Bits()));
    }
  }
}

TEST_F(StampLooks, TheAutomaticColourIsDarkOnABrightPhotoAndLightOnADarkOne) {
  settings.FontColor = kSlotAuto;
  settings.FontBackGroundColor = 16;  // no cell
  settings.FontAroundColor = 16;      // no outline
  struct Case {
    uint8_t ground;
    bool darkText;
  };
  for (const Case& k : {Case{235, true}, Case{30, false}}) {
    SCOPED_TRACE(static_cast<int>(k.ground));
    const Bitmap saved = StampedPixels("p" + std::to_string(k.ground) + ".jpg", FlatPhoto(400, 240, k.ground));
    const Changed c = ChangedPixels(saved, k.ground);
    ASSERT_GT(c.count, 100);
    // The text's pixels on the whole: far darker than a bright ground, far
    // lighter than a dark one (the encoder's ringing aside).
    const long mean = (c.sumR + c.sumG + c.sumB) / (3L * c.count);
    if (k.darkText) {
      EXPECT_LT(mean, k.ground - 100);
      EXPECT_LT(c.darkest, 70);
    } else {
      EXPECT_GT(mean, k.ground + 100);
      EXPECT_GT(c.brightest, 220);
    }
  }
}

TEST_F(StampLooks, FieldsAreStampedAsTheirValuesAndKeptAsTypedWhenOff) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "{file} No.{n:3}";
  settings.CommentFields = true;
  const Bitmap expanded = StampedPixels("trip.jpg", FlatPhoto(400, 240, 120));
  ASSERT_FALSE(expanded.empty());

  // The same photo with the values typed by hand is the same picture.
  settings.CommentFields = false;
  settings.CommentComMessage = "trip No.001";
  std::filesystem::remove_all(dir.file("out"));
  std::filesystem::create_directory(dir.file("out"));
  const Bitmap typed = StampedPixels("trip.jpg", FlatPhoto(400, 240, 120));
  ASSERT_EQ(typed.ByteCount(), expanded.ByteCount());
  EXPECT_TRUE(std::equal(typed.Bits(), typed.Bits() + typed.ByteCount(), expanded.Bits()));

  // Fields off: the braces are stamped as typed.
  settings.CommentComMessage = "{file} No.{n:3}";
  EXPECT_NE(PlannedLine(dir.file("trip.jpg")).find("{file} No.{n:3}"), std::string::npos);
}

TEST_F(StampLooks, AFileNameInCodePage932IsStampedAsItReads) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "{file}";
  settings.CommentFields = true;
  settings.Font.Name = "IPAGothic";
  settings.Font.Charset = kShiftJisCharset;
  const std::string name = Utf8ToSjis("旅行_写真") + ".jpg";
  ASSERT_FALSE(IsValidUtf8(name));
  const std::string photo = dir.write(name, FlatPhoto(64, 48, 100));
  EXPECT_NE(PlannedLine(photo).find("旅行_写真"), std::string::npos);
}

TEST_F(StampLooks, CameraFieldsComeFromThePhotoAndVanishWhereItHasNone) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentFields = true;
  settings.CommentComMessage = "{make} {model} | {lens} | {iso} {f} {exposure} {focal} | {gps} | {date:%Y-%m-%d}";
  settings.DateTimeDateFormat = 0;  // the line is the comment alone
  settings.DateTimeTimeFormat = 0;
  const std::string canon =
      dir.write("canon.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/photos/Canon1DmkIII.jpg"));
  // The exposure as the shooting line writes it (from the maker's notes);
  // the lens is named there too, not in the Exif LensModel, so {lens} is
  // empty and its blank goes.
  EXPECT_EQ(PlannedLine(canon), "Canon Canon EOS-1D Mark III | | ISO3200 F5.7 1/128S 35.0mm | | 2007-02-22");
  // Where it was taken, in degrees; the lens as the phone names it; an ISO
  // below 50 is not taken for one, as on the shooting line.
  const std::string apple = dir.write("apple.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/photos/Apple.jpg"));
  EXPECT_EQ(PlannedLine(apple),
            "Apple iPhone 7 | iPhone 7 back camera 3.99mm f/1.8 | F1.8 1/20S 4.0mm | 53.3828°N 1.4567°W | 2016-09-28");
  // A photo without camera data: only the separators and the date remain.
  const std::string plain = dir.write("plain.jpg", FlatPhoto(64, 48, 100));
  EXPECT_EQ(PlannedLine(plain), "| | | | 1998-12-24");
}

// Records the comment each photo was stamped with.
class StampedLines : public BatchObserver {
 public:
  void PhotoStamped(int index, DocumentState& photo) override {
    if (photo.Stamp) lines[index] = photo.Stamp->text;
  }
  std::map<int, std::string> lines;
};

TEST_F(StampLooks, NumbersThePhotosOfABatchByTheirPlaceWithAnyNumberOfJobs) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentFields = true;
  settings.CommentComMessage = "No.{n}";
  settings.DateTimeDateFormat = 0;
  settings.DateTimeTimeFormat = 0;
  std::vector<BatchItem> items;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    items.push_back({dir.write(name, FlatPhoto(64, 48, 90)), out(), -1});
  dir.write("c.jpg", std::string("not a photo"));
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(dir.file("out"));
    std::filesystem::create_directory(dir.file("out"));
    SaveLedger ledger;
    BatchRunner runner(job(), ledger, jobs);
    StampedLines seen;
    const BatchSummary summary = runner.Run(items, seen);
    EXPECT_EQ(summary.processed, 3);
    // The photo that failed keeps its number: the next one is 4.
    EXPECT_EQ(seen.lines, (std::map<int, std::string>{{0, "No.1"}, {1, "No.2"}, {3, "No.4"}}));
  }
}

}  // namespace
}  // namespace tempoink
