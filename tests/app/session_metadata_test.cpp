// Nothing a camera wrote is lost: the Exif segment wherever it stands, every
// APPn segment and trailer, judged by exiftool; the header true to a turned
// picture; the source's chroma sampling; CMYK and RGB sources.
#include <filesystem>

#include "app/messages.h"
#include "output/rotation.h"
#include "photoinfo/exif_segment.h"
#include "photoinfo/jpeg_extras.h"
#include "tests/app/session_fixture.h"
#include "tests/support/byte_builder.h"
#include "tests/support/exiftool.h"
#include "tests/support/test_files.h"

namespace tempoink {
namespace {

using namespace test;

std::string metadataFixture(const std::string& name) { return std::string(TEMPOINK_TEST_DATA) + "/metadata/" + name; }

// Which corner of a picture the red block lies in: 0 top left, 1 top right,
// 2 bottom right, 3 bottom left; -1 none.
int redCorner(const Bitmap& b) {
  // Each corner is sampled one pixel in from both edges. p[2] is taken as the red channel and
  // p[0], p[1] as the other two. The loose limits (over 180 against under 90) let a red block
  // still count after JPEG encoding. Corners are tried in order 0 to 3, so the first match wins.
  const int x[4] = {1, b.Width() - 2, b.Width() - 2, 1}, y[4] = {1, 1, b.Height() - 2, b.Height() - 2};
  for (int c = 0; c < 4; ++c) {
    const uint8_t* p = b.ScanLine(y[c]) + 3 * x[c];
    if (p[2] > 180 && p[1] < 90 && p[0] < 90) return c;
  }
  return -1;
}

// Dates come from the embedded tag and go in the bottom-right corner, so redCorner can still find
// the fixtures' red block in the top corners after a stamp. Saves keep the name given to
// SaveImage.
class KeptMetadata : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Embedded;
    settings.DateTimePosition = StampCorner::BottomRight;  // away from the red block
    settings.FileSaveFileName = SaveNaming::Keep;
    settings.Font.Size = 8;
  }
  // Opens a copy of the file, stamps it and saves it; the saved path.
  std::string stampAndSave(const std::string& source, const std::string& out = "out.jpg") {
    // The source is copied into the test directory first, so the shared fixture under tests/data
    // is never opened or written by the session. The checks use EXPECT rather than ASSERT, so the
    // output path is returned even after a failed load or save.
    open(dir.write(std::filesystem::path(source).filename().string(), FileBytes(source)));
    EXPECT_TRUE(session->Document().Loaded) << source;
    session->StampPhoto();
    session->SaveImage(dir.file(out));
    EXPECT_FALSE(session->LastSaveFailed()) << source;
    return dir.file(out);
  }
};

// The fixture is stored 64 wide with Orientation 6. The usual save stands it upright, 48 wide, so
// every record of the turn is rewritten to match: the Exif and XMP Orientation become 1, both size
// pairs become 48 by 64, and the 12 by 16 thumbnail is turned too. Its red block moves to corner 1
// like the picture's.
TEST_F(KeptMetadata, AnExifSegmentBehindAProfileIsReadTurnedAndKeptTrue) {
  const std::string out = stampAndSave(metadataFixture("exif-after-icc.jpg"));
  EXPECT_EQ(view.panels[7], "Exif");
  EXPECT_EQ(session->Document().ShownWidth, 48);  // stood upright by its Orientation 6
  const Bitmap saved = JpegImage::FromFile(out).Decode();
  ASSERT_EQ(saved.Width(), 48);
  EXPECT_EQ(redCorner(saved), 1);
  const QJsonObject tags = ExiftoolTags(out);
  EXPECT_EQ(tags.value("EXIF:IFD0:Orientation").toInt(), 1);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:ExifImageWidth").toInt(), 48);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:ExifImageHeight").toInt(), 64);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:DateTimeOriginal").toString(), "2019:08:07 06:05:04");
  EXPECT_TRUE(tags.contains("EXIF:GPS:GPSLatitude"));
  EXPECT_EQ(tags.value("XMP:XMP-tiff:Orientation").toInt(), 1);
  EXPECT_EQ(tags.value("XMP:XMP-exif:ExifImageWidth").toInt(), 48);
  EXPECT_EQ(tags.value("XMP:XMP-exif:ExifImageHeight").toInt(), 64);
  EXPECT_EQ(tags.value("ICC_Profile:ICC-header:ProfileVersion"),
            ExiftoolTags(metadataFixture("exif-after-icc.jpg")).value("ICC_Profile:ICC-header:ProfileVersion"));
  const Bitmap thumbnail = JpegImage::FromBytes(ExiftoolBinary(out, "ThumbnailImage")).Decode();
  EXPECT_EQ(thumbnail.Width(), 12);
  EXPECT_EQ(thumbnail.Height(), 16);
  EXPECT_EQ(redCorner(thumbnail), 1);
  EXPECT_TRUE(view.notes.empty());
}

// With PhotoOrientation off the picture is shown as stored. Turn(true) then turns the stored
// pixels and thumbnail clockwise, while the Orientation tag is left at 6 and the width at 48.
TEST_F(KeptMetadata, ATurnOfAPhotoNotStoodUprightTurnsItsThumbnailAndLeavesItsTag) {
  settings.PhotoOrientation = false;
  open(dir.write("p.jpg", FileBytes(metadataFixture("exif-after-icc.jpg"))));
  session->Turn(true);
  session->SaveImage(dir.file("out.jpg"));
  const QJsonObject tags = ExiftoolTags(dir.file("out.jpg"));
  EXPECT_EQ(tags.value("EXIF:IFD0:Orientation").toInt(), 6);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:ExifImageWidth").toInt(), 48);
  // The stored pixels and the thumbnail took the same clockwise turn.
  EXPECT_EQ(redCorner(JpegImage::FromFile(dir.file("out.jpg")).Decode()), 1);
  EXPECT_EQ(redCorner(JpegImage::FromBytes(ExiftoolBinary(dir.file("out.jpg"), "ThumbnailImage")).Decode()), 1);
}

TEST_F(KeptMetadata, AThumbnailThatNoLongerFitsTheSegmentIsLeftOutAndTheStatusBarSaysSo) {
  // A maker block after the thumbnail fills the segment: the turned
  // thumbnail, written at its end, cannot fit.
  const std::vector<uint8_t> thumb = EncodeJpeg(FlatBitmap(16, 12, 128), 95);
  // This call passes no filler and is made only so that l records where the thumbnail starts in
  // the TIFF.
  ThumbnailExifLayout l;
  ThumbnailExifTiff(false, thumb, 0, &l);
  // 65533 is the most a segment's length field (65535) leaves for data after its own two bytes,
  // and 6 is the "Exif\0\0" header. The filler is sized so that the segment, with the thumbnail
  // where ThumbnailExifTiff puts it, lands just under the limit. The turned thumbnail, written
  // after the filler, then no longer fits.
  const std::size_t full = 65533 - 6 - l.thumbnail - thumb.size() - 10;
  open(dir.write("p.jpg", WithExifSegment(JpegBytes(64, 48), ThumbnailExifTiff(false, thumb, full))));
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_FALSE(session->LastSaveFailed());
  EXPECT_EQ(view.notes, std::vector<std::string>{msg::kThumbnailDropped});
  const QJsonObject tags = ExiftoolTags(dir.file("out.jpg"));
  EXPECT_TRUE(ExiftoolBinary(dir.file("out.jpg"), "ThumbnailImage").empty());
  EXPECT_EQ(tags.value("EXIF:IFD0:Orientation").toInt(), 1);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:ExifImageWidth").toInt(), 48);
}

// Unlike the usual save above, the stored pixels are not turned. Orientation stays 6,
// ExifImageWidth stays at the stored 64, and the thumbnail comes back byte for byte.
TEST_F(KeptMetadata, ALosslessSaveKeepsTheStoredPixelsTheirTagAndThumbnail) {
  settings.JpegLossless = true;
  const std::string source = metadataFixture("exif-after-icc.jpg");
  const std::string out = stampAndSave(source);
  EXPECT_TRUE(view.notes.empty());  // the tag is found where it stands
  const QJsonObject tags = ExiftoolTags(out);
  EXPECT_EQ(tags.value("EXIF:IFD0:Orientation").toInt(), 6);
  EXPECT_EQ(tags.value("EXIF:ExifIFD:ExifImageWidth").toInt(), 64);
  EXPECT_EQ(ExiftoolBinary(out, "ThumbnailImage"), ExiftoolBinary(source, "ThumbnailImage"));
  EXPECT_EQ(JpegImage::FromFile(out).Width(), 64);
}

// The stamp is shown to minute precision as year/month/day, while the saved tag keeps the source's
// seconds unchanged.
TEST_F(KeptMetadata, ADatePastTheFirst8KibIsStampedAsTheEmbeddedDate) {
  const std::string out = stampAndSave(metadataFixture("date-past-8k.jpg"));
  EXPECT_EQ(view.panels[0], "埋込時刻");
  EXPECT_EQ(view.panels[7], "Exif");
  EXPECT_EQ(session->StampText(), "2018/07/06 05:04");
  EXPECT_EQ(ExiftoolTags(out).value("EXIF:ExifIFD:DateTimeOriginal").toString(), "2018:07:06 05:04:03");
}

class AnUndatedExifPhoto : public KeptMetadata, public ::testing::WithParamInterface<const char*> {};

// std::equal with three iterators compares the source's Exif segment, a->size bytes from
// a->offset, with the same number of bytes from the saved segment's offset. The segment may move
// within the file but must not change. Panel 7 reads "Ex-ND" here, where dated photos show "Exif".
TEST_P(AnUndatedExifPhoto, KeepsItsWholeExifSegment) {
  const std::string source = GetParam();
  const std::string out = stampAndSave(source);
  EXPECT_EQ(view.panels[7], "Ex-ND");
  const std::vector<uint8_t> in = FileBytes(source), saved = FileBytes(out);
  const std::optional<JpegSegment> a = FindExifSegment(in), b = FindExifSegment(saved);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(std::equal(in.begin() + static_cast<std::ptrdiff_t>(a->offset),
                         in.begin() + static_cast<std::ptrdiff_t>(a->offset + a->size),
                         saved.begin() + static_cast<std::ptrdiff_t>(b->offset)));
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("Tempoink v0.32 "), std::string::npos);
}

// gtest accepts only letters, digits and underscores in parameter names, so the hyphens are
// stripped from each file stem, as in "clock-never-set" becoming "clockneverset".
INSTANTIATE_TEST_SUITE_P(Layouts, AnUndatedExifPhoto,
                         ::testing::Values(TEMPOINK_TEST_DATA "/metadata/clock-never-set.jpg",
                                           TEMPOINK_TEST_DATA "/metadata/clock-reset-1970.jpg",
                                           TEMPOINK_SAMPLE_PHOTOS "/InfiRay.jpg"),
                         [](const auto& info) {
                           std::string n = std::filesystem::path(info.param).stem().string();
                           std::erase(n, '-');
                           return n;
                         });

// An empty source string (checked by its first character) makes the test save a 41 by 35 gradient
// BMP instead of a JPEG.
struct SamplingCase {
  const char* name;
  const char* source;  // under tests/data; empty: a bitmap
  OutputQuality quality;
  ChromaSampling expected;
};

class ASavedSampling : public KeptMetadata, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(ASavedSampling, IsTheSourcesOrChosenByQuality) {
  const SamplingCase& c = GetParam();
  settings.JpegQuality = c.quality;
  const std::string source = *c.source ? std::string(TEMPOINK_TEST_DATA) + "/" + c.source
                                       : dir.write("picture.bmp", BmpBytes(GradientBitmap(41, 35)));
  const std::string out = stampAndSave(source);
  EXPECT_EQ(ReadJpegLayout(FileBytes(out)).sampling, c.expected);
}

// JPEG sources keep their own sampling whatever the quality: s444 stays 4:4:4 even at Standard and
// s420 stays 4:2:0 even at Highest. Only the bitmap's sampling follows the quality, 4:4:4 at
// Highest and 4:2:0 at High. Grey saves as 4:4:4 and CMYK at Standard as 4:2:0.
INSTANTIATE_TEST_SUITE_P(
    Sources, ASavedSampling,
    ::testing::Values(
        SamplingCase{"S444AtHighest", "lossless/s444.jpg", OutputQuality::Highest, ChromaSampling::S444},
        SamplingCase{"S444AtStandard", "lossless/s444.jpg", OutputQuality::Standard, ChromaSampling::S444},
        SamplingCase{"S422", "lossless/s422.jpg", OutputQuality::High, ChromaSampling::S422},
        SamplingCase{"S420AtHighest", "lossless/s420.jpg", OutputQuality::Highest, ChromaSampling::S420},
        SamplingCase{"BitmapAtHighest", "", OutputQuality::Highest, ChromaSampling::S444},
        SamplingCase{"BitmapAtHigh", "", OutputQuality::High, ChromaSampling::S420},
        SamplingCase{"GreyAtHighest", "lossless/grey.jpg", OutputQuality::Highest, ChromaSampling::S444},
        SamplingCase{"CmykAtStandard", "metadata/cmyk-adobe.jpg", OutputQuality::Standard, ChromaSampling::S420}),
    [](const auto& info) { return info.param.name; });

// 4:2:2 halves the chroma across each row. After a quarter turn that halving runs down the
// columns, which is 4:4:0. Turn(false) turns the upright picture back, restoring 4:2:2.
TEST_F(KeptMetadata, ASidewaysPhotoKeepsItsChromaGridTurnedWithItsPixels) {
  // 4:2:2 stored sideways: stood upright, its colour detail lies across
  // rows, and is saved 4:4:0; a turn back by the rotation command gives
  // 4:2:2 again.
  const std::string path = dir.write(
      "p.jpg", WithExifSegment(EncodeJpeg(NoiseBitmap(64, 48, 3), 90, ChromaSampling::S422),
                               ExifBuilder(false).orientation(6).ascii(0x9003, "2003:04:05 06:07:08").tiff()));
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("upright.jpg"));
  EXPECT_EQ(ReadJpegLayout(FileBytes(dir.file("upright.jpg"))).sampling, ChromaSampling::S440);
  session->Turn(false);
  session->SaveImage(dir.file("back.jpg"));
  EXPECT_EQ(ReadJpegLayout(FileBytes(dir.file("back.jpg"))).sampling, ChromaSampling::S422);
}

// Both sources come out as YCbCr, with the red block still top left (corner 0).
TEST_F(KeptMetadata, CmykAndRgbPhotosAreStampedAndSavedInColour) {
  for (const char* name : {"cmyk-adobe.jpg", "rgb.jpg"}) {
    const std::string out = stampAndSave(metadataFixture(name), std::string("out-") + name);
    const JpegImage saved = JpegImage::FromFile(out);
    EXPECT_EQ(saved.Layout().colour, JpegColour::YCbCr) << name;
    const Bitmap pixels = saved.Decode();
    EXPECT_EQ(redCorner(pixels), 0) << name;
    // The stamp is there, in the bottom-right corner.
    const Bitmap source = JpegImage::FromFile(metadataFixture(name)).Decode();
    int changed = 0;
    // This scans the bottom-right quarter of the 64 by 48 picture, pixels 32 to 63 (bytes 96 to
    // 191) of rows 24 to 47. It counts channel bytes that moved by more than 40, which is far
    // beyond JPEG noise.
    for (int y = 24; y < 48; ++y)
      for (int x = 32 * 3; x < 64 * 3; ++x) changed += std::abs(pixels.ScanLine(y)[x] - source.ScanLine(y)[x]) > 40;
    EXPECT_GT(changed, 20) << name;
  }
}

// Both save paths run. The trailer (the motion photo's video) must match the source's last bytes
// exactly at the end of the output. The second MPF picture must also come out byte for byte, 32
// wide.
TEST_F(KeptMetadata, AMotionPhotosVideoAndAMultiPictureFilesSecondPictureAreKept) {
  for (const bool lossless : {false, true}) {
    settings.JpegLossless = lossless;
    const std::string motion = stampAndSave(metadataFixture("motion-photo.jpg"), "motion.jpg");
    const std::vector<uint8_t> in = FileBytes(metadataFixture("motion-photo.jpg")), out = FileBytes(motion);
    // Dereferencing trailer assumes the fixture has one.
    const std::size_t video = CollectJpegExtras(in).trailer->size();
    EXPECT_TRUE(std::equal(in.end() - static_cast<std::ptrdiff_t>(video), in.end(),
                           out.end() - static_cast<std::ptrdiff_t>(video)));
    const QJsonObject tags = ExiftoolTags(motion);
    EXPECT_EQ(tags.value("XMP:XMP-GCamera:MotionPhoto").toInt(), 1);
    EXPECT_TRUE(CollectJpegExtras(out).announcedTailFits);

    const std::string mpf = stampAndSave(metadataFixture("mpf-two-pictures.jpg"), "mpf.jpg");
    const std::vector<uint8_t> second = ExiftoolBinary(mpf, "MPImage2");
    ASSERT_FALSE(second.empty()) << lossless;
    EXPECT_EQ(second, ExiftoolBinary(metadataFixture("mpf-two-pictures.jpg"), "MPImage2"));
    EXPECT_EQ(JpegImage::FromBytes(second).Width(), 32);
  }
  EXPECT_TRUE(view.notes.empty());
}

// This sample's MPF index points at pictures the file does not hold. The index is dropped, no MPF0
// version tag stays, and a note says so.
TEST_F(KeptMetadata, AnIndexOfPicturesThatAreNotThereIsLeftOutWithANote) {
  stampAndSave(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg");
  EXPECT_EQ(view.notes, std::vector<std::string>{msg::kMpfDropped});
  EXPECT_FALSE(ExiftoolTags(dir.file("out.jpg")).contains("MPF:MPF0:MPFVersion"));
}

// The queued answer stands in for the save dialog's choice of output folder. Each file's note
// reaches the status bar: a.jpg for the dropped MPF index, and b.jpg, a greyscale JPEG, for its
// lossless fallback.
TEST_F(KeptMetadata, TheFolderBatchSaysOnTheStatusBarWhatEachSaveLeftOutOrDidAnotherWay) {
  settings.JpegLossless = true;
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("out"));
  std::filesystem::copy_file(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg", dir.file("src/a.jpg"));
  std::filesystem::copy_file(std::string(TEMPOINK_TEST_DATA) + "/lossless/grey.jpg", dir.file("src/b.jpg"));
  open(dir.file("src/a.jpg"));
  ui.fileAnswers.push_back(FileDialogResult{dir.file("out/x.jpg"), 1});
  const PhotoSession::BatchResult result = session->StampFolder();
  EXPECT_EQ(result.processed, 2);
  EXPECT_EQ(view.notes, (std::vector<std::string>{msg::kMpfDropped, msg::kLosslessGrey}));
}

// Tags a save may change: the orientation and the sizes of a turned picture,
// and where the thumbnail lies.
bool mayChange(const QString& key) {
  // The match is on the last colon-separated part of a key such as "EXIF:IFD0:Orientation", so a
  // tag of that name is allowed to change in any group.
  static const QStringList names = {"Orientation", "ExifImageWidth",  "ExifImageHeight", "ImageWidth",
                                    "ImageHeight", "ThumbnailOffset", "ThumbnailLength"};
  return names.contains(key.section(':', -1));
}

class EverySamplePhoto : public KeptMetadata, public ::testing::WithParamInterface<bool> {};

// Runs once for the usual save and once for lossless. Every EXIF, IPTC, XMP, ICC_Profile and
// MakerNotes tag of each source must exist in its output with the same value, except the tags that
// mayChange allows to differ.
TEST_P(EverySamplePhoto, KeepsEveryExifGpsIptcXmpProfileAndMakerTagOfItsSource) {
  settings.JpegLossless = GetParam();
  std::vector<std::string> sources, outputs;
  std::vector<std::filesystem::path> samples;
  for (const auto& e : std::filesystem::directory_iterator(TEMPOINK_SAMPLE_PHOTOS))
    if (e.path().extension() == ".jpg") samples.push_back(e.path());
  // directory_iterator's order is unspecified, so sorting keeps sources and outputs paired by
  // index and the failures in a stable order.
  std::sort(samples.begin(), samples.end());
  ASSERT_GT(samples.size(), 40u);
  std::filesystem::create_directory(dir.file("out"));
  for (const auto& p : samples) {
    const std::string name = p.filename().string();
    sources.push_back(dir.write(name, FileBytes(p.string())));
    outputs.push_back(stampAndSave(p.string(), "out/" + name));
  }
  // Each call runs ExifTool once over the whole list, and the results are keyed by the paths
  // passed in.
  std::map<std::string, QJsonObject> before = ExiftoolTags(sources), after = ExiftoolTags(outputs);
  int compared = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const QJsonObject& a = before[sources[i]];
    const QJsonObject& b = after[outputs[i]];
    for (auto it = a.begin(); it != a.end(); ++it) {
      const QString group = it.key().section(':', 0, 0);
      if (!QStringList{"EXIF", "IPTC", "XMP", "ICC_Profile", "MakerNotes"}.contains(group)) continue;
      ++compared;
      EXPECT_TRUE(b.contains(it.key())) << samples[i].filename() << " lost " << it.key().toStdString();
      if (b.contains(it.key()) && !mayChange(it.key())) {
        EXPECT_EQ(b.value(it.key()), it.value()) << samples[i].filename() << " " << it.key().toStdString();
      }
    }
  }
  // This guards against a pass with nothing compared, for instance if ExifTool returned no tags at
  // all.
  EXPECT_GT(compared, 1000);
}

INSTANTIATE_TEST_SUITE_P(Saves, EverySamplePhoto, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Lossless" : "Usual"; });

}  // namespace
}  // namespace tempoink
