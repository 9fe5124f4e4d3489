// Lossless stamping: only the blocks under the stamp are encoded again.
#include <cmath>
#include <filesystem>

#include "output/rotation.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/jpeg_lossless.h"
#include "tests/app/session_fixture.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "photoinfo/jpeg_extras.h"
#include "tests/support/restart_jpeg.h"

namespace tempoink {
namespace {

using namespace test;

Bitmap decodeFile(const std::string& path) { return JpegImage::FromFile(path).Decode(); }

// Pixels that differ outside a rectangle grown by `margin` (the decoder's
// smoothing reaches a little across block edges), and inside the rectangle.
std::pair<int, int> changedPixels(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1, int margin) {
  int outside = 0, inside = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      if (std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) == 0) continue;
      const bool near = x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
      (near ? inside : outside) += 1;
    }
  return {outside, inside};
}

double meanDifference(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / (a.Width() * 3.0 * a.Height());
}

class LosslessSave : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Embedded;
    settings.DateTimePosition = StampCorner::BottomRight;
    settings.JpegLossless = true;
    settings.FileSaveFileName = SaveNaming::Keep;
  }
  // Noise, so that any re-encoding shows; or a gradient, which survives one.
  std::string photo(const std::string& name, int w, int h, int orientation = 0, bool noise = true) {
    ExifBuilder exif(false);
    if (orientation) exif.orientation(static_cast<uint16_t>(orientation));
    const Bitmap pixels = noise ? NoiseBitmap(w, h, 5) : GradientBitmap(w, h);
    return dir.write(name, WithExifSegment(EncodeJpeg(pixels, 92), exif.ascii(0x9003, "2003:04:05 06:07:08").tiff()));
  }
  // The stamp's rectangle in the saved picture: where it differs from the source.
  static void differingBox(const Bitmap& a, const Bitmap& b, int& x0, int& y0, int& x1, int& y1) {
    x0 = a.Width(), y0 = a.Height(), x1 = 0, y1 = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) != 0)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
  }
};

TEST_F(LosslessSave, KeepsEveryBlockOutsideTheStampAndDrawsItAsTheUsualSaveDoes) {
  const std::string path = photo("p.jpg", 320, 240);
  const Bitmap source = decodeFile(path);
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("lossless.jpg"));
  settings.JpegLossless = false;
  session->SaveImage(dir.file("usual.jpg"));
  const Bitmap lossless = decodeFile(dir.file("lossless.jpg")), usual = decodeFile(dir.file("usual.jpg"));
  // The stamp's own rectangle, in whole 16-pixel MCUs: nothing changes outside.
  int x0, y0, x1, y1;
  differingBox(source, lossless, x0, y0, x1, y1);
  EXPECT_GT(x0, 100);
  EXPECT_GT(y0, 160);
  EXPECT_LE(x1 - x0, 320);
  const auto [outside, inside] = changedPixels(source, lossless, x0 / 16 * 16, y0 / 16 * 16, x1, y1, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 100);
  // Inside, the stamp as the usual save draws it, within JPEG noise.
  int ux0, uy0, ux1, uy1;
  differingBox(usual, lossless, ux0, uy0, ux1, uy1);
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 3 * x0; x < 3 * x1; ++x, ++n) sum += std::abs(lossless.ScanLine(y)[x] - usual.ScanLine(y)[x]);
  EXPECT_LT(sum / n, 12.0);
  // The usual save re-encodes the whole picture.
  EXPECT_GT(changedPixels(source, usual, x0, y0, x1, y1, 16).first, 10000);
  // The rest of the file is as the usual save writes it.
  const std::string bytes = ReadAll(dir.file("lossless.jpg"));
  EXPECT_EQ(bytes.substr(0, 4), "\xFF\xD8\xFF\xE1");
  EXPECT_NE(bytes.find("Tempoink v0.32"), std::string::npos);
  EXPECT_EQ(FormatDateTime(ReadDscInfo(dir.file("lossless.jpg")).ShotDate), "2003-04-05 06:07:08");
}

TEST_F(LosslessSave, StampedTenTimesOverLeavesTheRestAsTheCameraWroteIt) {
  std::string path = photo("p0.jpg", 320, 240);
  const Bitmap original = decodeFile(path);
  for (const bool lossless : {true, false}) {
    settings.JpegLossless = lossless;
    std::string current = path;
    for (int round = 1; round <= 10; ++round) {
      // A comment each round, so the stamps differ.
      settings.CommentSelect = CommentChoice::Common;
      settings.CommentComMessage = std::string(static_cast<std::size_t>(round), 'x');
      open(current);
      session->StampPhoto();
      const std::string next = dir.file(std::string(lossless ? "l" : "u") + std::to_string(round) + ".jpg");
      session->SaveImage(next);
      current = next;
    }
    // Away from the stamps (the top half), the picture as it was, or drifted.
    const Bitmap last = decodeFile(current);
    const auto [outside, inside] = changedPixels(original, last, 0, 120, 320, 240, 16);
    (void)inside;
    if (lossless)
      EXPECT_EQ(outside, 0);
    else
      EXPECT_GT(outside, 1000);
  }
}

TEST_F(LosslessSave, StartsASecondSaveFromThePhotoAsLoaded) {
  settings.FileSaveFileName = SaveNaming::KeepWithBackup;  // the first original stays as p.bak
  const std::string path = photo("p.jpg", 640, 240);
  const std::string original = ReadAll(path);
  settings.CommentSelect = CommentChoice::Common;
  // What one save of the photo with the second comment writes.
  dir.write("q.jpg", original);
  open(dir.file("q.jpg"));
  settings.CommentComMessage = "short";
  session->StampPhoto();
  session->SaveImage(dir.file("expected.jpg"));
  // Two saves over the photo in one session: the second starts from the
  // photo as loaded, not from the first save on disk.
  open(path);
  settings.CommentComMessage = "a long first comment to be replaced";
  session->StampPhoto();
  session->SaveOver();
  settings.CommentComMessage = "short";
  session->StampPhoto();
  session->SaveOver();
  EXPECT_EQ(ReadAll(dir.file("p.bak")), original);
  EXPECT_EQ(ReadAll(path), ReadAll(dir.file("expected.jpg")));
}

TEST_F(LosslessSave, KeepsTheStoredPixelsAndTheTagOfATurnedPhoto) {
  // Stored sideways with Orientation 6: the stamp is drawn turned into the
  // stored picture, so viewers see it upright in the bottom-right corner.
  const std::string path = photo("p.jpg", 320, 240, 6, false);
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("lossless.jpg"));
  settings.JpegLossless = false;
  session->SaveImage(dir.file("usual.jpg"));
  Bitmap lossless = decodeFile(dir.file("lossless.jpg"));
  EXPECT_EQ(lossless.Width(), 320);
  EXPECT_EQ(ReadDscInfo(dir.file("lossless.jpg")).Orientation, 6);
  OrientUpright(lossless, 6);
  const Bitmap usual = decodeFile(dir.file("usual.jpg"));
  ASSERT_EQ(usual.Width(), 240);
  EXPECT_LT(meanDifference(lossless, usual), 2.0);
}

TEST_F(LosslessSave, RecordsATurnInTheTagOrFallsBackWithoutOne) {
  const std::string tagged = photo("t.jpg", 320, 240, 1);
  open(tagged);
  session->Turn(true);
  session->StampPhoto();
  session->SaveImage(dir.file("turned.jpg"));
  EXPECT_EQ(ReadDscInfo(dir.file("turned.jpg")).Orientation, 6);
  EXPECT_EQ(decodeFile(dir.file("turned.jpg")).Width(), 320);  // the stored pixels stay
  EXPECT_TRUE(view.notes.empty());
  // No tag to record the turn in: the usual save, and the status bar says so.
  const std::string untagged = photo("u.jpg", 320, 240);
  open(untagged);
  session->Turn(true);
  session->SaveImage(dir.file("fallback.jpg"));
  EXPECT_EQ(decodeFile(dir.file("fallback.jpg")).Width(), 240);
  ASSERT_EQ(view.notes.size(), 1u);
  EXPECT_EQ(view.notes[0], "回転情報を記録できないため通常の保存をしました");
}

// Where a JPEG file's segments before its tables (APPn, COM) end.
std::size_t headEnd(const std::string& file) {
  std::size_t at = 2;
  while (at + 4 <= file.size() && static_cast<uint8_t>(file[at]) == 0xFF) {
    const uint8_t marker = static_cast<uint8_t>(file[at + 1]);
    if (!(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE) break;
    at += 2 + (static_cast<uint8_t>(file[at + 2]) << 8 | static_cast<uint8_t>(file[at + 3]));
  }
  return at;
}

// The bytes of a JPEG stream from its first table to its EOI.
std::string pictureOf(const std::string& file) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  const std::optional<std::size_t> end = JpegPictureEnd(bytes);
  const std::size_t first = headEnd(file);
  if (!end || *end < first) return {};
  return file.substr(first, *end - first);
}

// A camera's file (its segments and trailer) around another picture.
std::string graft(const std::string& camera, const std::vector<uint8_t>& picture) {
  const std::string plain(picture.begin(), picture.end());
  const std::size_t head = headEnd(camera);
  return camera.substr(0, head) + pictureOf(plain) + camera.substr(head + pictureOf(camera).size());
}

TEST_F(LosslessSave, CopiesTheRestartIntervalsTheStampDoesNotReach) {
  // A marker after every MCU row, as cameras write them.
  const std::vector<uint8_t> bytes = WithExifSegment(EncodeWithRestarts(NoiseBitmap(320, 240, 5), 20),
                                                     ExifBuilder(false).ascii(0x9003, "2003:04:05 06:07:08").tiff());
  for (const bool headless : {false, true}) {
    session->SetPixelUse({!headless, !headless});
    const std::string path = dir.write("r.jpg", bytes);
    open(path);
    session->StampPhoto();
    session->SaveImage(dir.file("out.jpg"));
    EXPECT_FALSE(session->LastSaveFailed());
    EXPECT_TRUE(view.notes.empty());
    const std::string saved = ReadAll(dir.file("out.jpg"));
    // The scan of the source up to its 8th marker stands unchanged in the
    // saved file (the stamp is in the bottom rows), behind a kept DRI.
    const std::string source(bytes.begin(), bytes.end());
    const std::size_t sos = source.find("\xFF\xDA"), eighth = source.find("\xFF\xD7");
    ASSERT_NE(eighth, std::string::npos);
    EXPECT_NE(saved.find(source.substr(sos, eighth + 2 - sos)), std::string::npos);
    EXPECT_NE(saved.find(std::string("\xFF\xDD\x00\x04\x00\x14", 6)), std::string::npos);
    const Bitmap before = decodeFile(path), after = decodeFile(dir.file("out.jpg"));
    int x0, y0, x1, y1;
    differingBox(before, after, x0, y0, x1, y1);
    EXPECT_GT(y0, 160);
    EXPECT_GT(x1, x0);
    EXPECT_EQ(changedPixels(before, after, x0 / 16 * 16, y0 / 16 * 16, x1, y1, 0).first, 0);
  }
}

TEST_F(LosslessSave, SplicesUnderTheSameHeadAndTrailerAsTheWholeScanSave) {
  // The same coefficients with a marker after every MCU row and without
  // markers, in two cameras' files: one turned, with a colour profile, a
  // thumbnail and XMP; one with a video after the picture.
  const Bitmap pixels = NoiseBitmap(320, 240, 8);
  const std::vector<uint8_t> marked = EncodeWithRestarts(pixels, 20), plain = EncodeWithRestarts(pixels, 0);
  settings.DateTimeShiftExif = true;
  for (const char* camera : {"exif-after-icc.jpg", "motion-photo.jpg"}) {
    const std::string file = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/metadata/" + camera);
    std::string out[2];
    for (const bool markers : {true, false}) {
      open(dir.write("c.jpg", graft(file, markers ? marked : plain)));
      ASSERT_TRUE(session->Document().Loaded) << camera;
      session->StampPhoto();
      session->SaveImage(dir.file("out.jpg"));
      ASSERT_FALSE(session->LastSaveFailed()) << camera << ui.Last().detail;
      out[markers] = ReadAll(dir.file("out.jpg"));
    }
    const std::string spliced = out[1], whole = out[0];
    ASSERT_NE(pictureOf(spliced).find("\xFF\xDD"), std::string::npos) << camera;
    EXPECT_EQ(pictureOf(whole).find("\xFF\xDD"), std::string::npos) << camera;
    // Everything before the tables, the mark included, and after the picture.
    const std::size_t head = headEnd(spliced);
    EXPECT_EQ(spliced.substr(0, head), whole.substr(0, headEnd(whole))) << camera;
    EXPECT_NE(spliced.substr(0, head).find("Tempoink v"), std::string::npos) << camera;
    const std::string pictureS = pictureOf(spliced), pictureW = pictureOf(whole);
    EXPECT_EQ(spliced.substr(head + pictureS.size()), whole.substr(headEnd(whole) + pictureW.size())) << camera;
    // The video after the motion photo's picture is carried.
    EXPECT_EQ(spliced.size() - head - pictureS.size() > 1000, std::string(camera) == "motion-photo.jpg") << camera;
    // The same blocks: the same picture.
    const Bitmap a = decodeFile(dir.write("s.jpg", spliced)), b = decodeFile(dir.write("w.jpg", whole));
    EXPECT_EQ(changedPixels(a, b, 0, 0, 0, 0, 0).first, 0) << camera;
  }
}

TEST_F(LosslessSave, StopsAtDamageInAnIntervalTheStampReachesAndWritesNothing) {
  // An interval (one MCU row) the stamp draws on, found from a save of the
  // sound photo (the middle of the rows it changes), cut short: its
  // decoder runs into the marker after it. (A code no table has is not
  // always reported: libjpeg's fast path decodes it as nothing.)
  std::vector<uint8_t> bytes = EncodeWithRestarts(NoiseBitmap(320, 240, 5), 20);
  session->SetPixelUse({false, false});
  const std::string sound = dir.write("sound.jpg", bytes);
  open(sound);
  session->StampPhoto();
  session->SaveImage(dir.file("sound-out.jpg"));
  ASSERT_FALSE(session->LastSaveFailed());
  int x0, y0, x1, y1;
  differingBox(decodeFile(sound), decodeFile(dir.file("sound-out.jpg")), x0, y0, x1, y1);
  ASSERT_GT(y1, y0);
  const std::size_t row = static_cast<std::size_t>((y0 + y1) / 2 / 16);
  ASSERT_GT(row, 0u);
  std::vector<std::size_t> markers;  // where each RST marker stands, and EOI
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && ((bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7) || bytes[i + 1] == 0xD9))
      markers.push_back(i);
  ASSERT_LT(row, markers.size());
  const std::size_t begin = markers[row - 1] + 2, end = markers[row];
  ASSERT_GT(end - begin, 300u);
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(begin + (end - begin) / 3),
              bytes.begin() + static_cast<std::ptrdiff_t>(begin + 2 * (end - begin) / 3));
  session->SetPixelUse({false, false});
  const std::string path = dir.write("d.jpg", bytes);
  open(path);
  ASSERT_TRUE(session->Document().Loaded);
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_TRUE(session->LastSaveFailed());
  EXPECT_EQ(ui.Last().text, dir.file("out.jpg") + " を保存できませんでした");
  EXPECT_NE(ui.Last().detail.find("Corrupt JPEG data"), std::string::npos) << ui.Last().detail;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
  EXPECT_EQ(ReadAll(path), std::string(bytes.begin(), bytes.end()));
}

TEST_F(LosslessSave, ReadsNoIntervalTheStampDoesNotReach) {
  // The same damage in the first interval, far above the stamp: nothing
  // reads it, and it is carried as the camera wrote it.
  std::vector<uint8_t> bytes = EncodeWithRestarts(NoiseBitmap(320, 240, 5), 20);
  const std::size_t sos = std::string(bytes.begin(), bytes.end()).find("\xFF\xDA");
  const std::size_t first = sos + 2 + (bytes[sos + 2] << 8 | bytes[sos + 3]);
  for (std::size_t i = first + 40; i < first + 80; i += 2) bytes[i] = 0xFF, bytes[i + 1] = 0x00;
  if (bytes[first + 39] == 0xFF) bytes[first + 39] = 0x7F;
  session->SetPixelUse({false, false});
  open(dir.write("d.jpg", bytes));
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_FALSE(session->LastSaveFailed()) << ui.Last().detail;
  const std::string saved = ReadAll(dir.file("out.jpg"));
  EXPECT_NE(saved.find(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(first + 200))),
            std::string::npos);
}

struct FallbackCase {
  const char* name;
  const char* file;  // under tests/data
  bool headless;     // no view: the pixels are not decoded before the save
  const char* note;  // on the status bar; for a save that fails, the failure's reason
  bool saved;
};

class ALosslessFallback : public LosslessSave, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ALosslessFallback, NamesTheRealReason) {
  const FallbackCase& c = GetParam();
  session->SetPixelUse({!c.headless, !c.headless});
  const std::string path = dir.write("p.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/" + c.file));
  open(path);
  ASSERT_TRUE(session->Document().Loaded);
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_EQ(session->LastSaveFailed(), !c.saved);
  if (c.saved) {
    EXPECT_EQ(view.notes, std::vector<std::string>{c.note});
    EXPECT_NO_THROW(decodeFile(dir.file("out.jpg")));
  } else {
    // No note tells of a save that was not made: the failure names the
    // damage in the decoder's words.
    EXPECT_TRUE(view.notes.empty());
    EXPECT_EQ(ui.Last().text, dir.file("out.jpg") + " を保存できませんでした");
    EXPECT_EQ(ui.Last().detail, c.note);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, ALosslessFallback,
                         ::testing::Values(FallbackCase{"Greyscale", "lossless/grey.jpg", false,
                                                        "グレースケールのJPEGのため通常の保存をしました", true},
                                           FallbackCase{"Rgb", "metadata/rgb.jpg", false,
                                                        "RGBのJPEGのため通常の保存をしました", true},
                                           FallbackCase{"Cmyk", "metadata/cmyk-adobe.jpg", false,
                                                        "CMYKのJPEGのため通常の保存をしました", true},
                                           // Damaged scan data that only the save reads: the usual save
                                           // cannot decode it either.
                                           FallbackCase{"DamagedData", "damaged/bad-huffman-code.jpg", true,
                                                        "Corrupt JPEG data: bad Huffman code", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LosslessSave, FallsBackForQuantisationTablesAnEncoderCannotUse) {
  // Unusable in the header, and made unusable by a table read after the
  // first scan.
  for (const char* name : {"zero-quantisation-value.jpg", "table-redefined-between-scans.jpg"}) {
    for (const bool keep : {true, false}) {
      session->SetPixelUse({keep, true});
      view.notes.clear();
      const std::string path = dir.write("z.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/" + name));
      open(path);
      session->StampPhoto();
      session->SaveImage(dir.file("out.jpg"));
      EXPECT_FALSE(session->LastSaveFailed()) << name << keep;
      EXPECT_EQ(view.notes, std::vector<std::string>{"量子化テーブルが使えないため通常の保存をしました"}) << name;
      EXPECT_NO_THROW(decodeFile(dir.file("out.jpg"))) << name;
    }
  }
}

TEST_F(LosslessSave, DecodesNothingButTheStampsBlocksWithoutAView) {
  session->SetPixelUse({false, false});
  const std::string path = photo("p.jpg", 320, 240, 8);
  open(path);
  EXPECT_TRUE(session->Document().WorkBitmap.empty());
  EXPECT_EQ(session->Document().ShownWidth, 240);  // the layout takes the size as shown
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_TRUE(session->Document().WorkBitmap.empty());
  Bitmap saved = decodeFile(dir.file("out.jpg"));
  OrientUpright(saved, 8);
  // The same picture as a session with a view saves.
  session->SetPixelUse({true, true});
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("viewed.jpg"));
  EXPECT_EQ(ReadAll(dir.file("out.jpg")), ReadAll(dir.file("viewed.jpg")));
}

// Every sample photo saves losslessly (or falls back) and decodes cleanly.
TEST_F(LosslessSave, SavesEverySamplePhoto) {
  for (const auto& e : std::filesystem::directory_iterator(TEMPOINK_SAMPLE_PHOTOS)) {
    if (e.path().extension() != ".jpg") continue;
    const std::string path = dir.write(e.path().filename().string(), ReadAll(e.path().string()));
    open(path);
    session->StampPhoto();
    session->SaveImage(dir.file("out.jpg"));
    EXPECT_FALSE(session->LastSaveFailed()) << path;
    EXPECT_NO_THROW(decodeFile(dir.file("out.jpg"))) << path;
  }
}

}  // namespace
}  // namespace tempoink
