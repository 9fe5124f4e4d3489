// Photos as phones and current cameras make them: the Exif Orientation tag
// honoured, the colour profile, XMP and IPTC carried over.
#include <cmath>
#include <filesystem>

#include "output/rotation.h"
#include "photoinfo/jpeg_metadata.h"
#include "photoinfo/read_dsc_info.h"
#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

std::vector<uint8_t> bytesOf(const std::string& path) {
  const std::string s = ReadAll(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The stored pixels that a tag value shows as `upright`.
Bitmap storedFor(const Bitmap& upright, int orientation) {
  Bitmap stored = upright;
  if (orientation == 6)
    RotateBitmap(stored, false);
  else if (orientation == 8)
    RotateBitmap(stored, true);
  else
    OrientUpright(stored, orientation);  // the others undo themselves
  return stored;
}

double meanDifference(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / (a.Width() * 3.0 * a.Height());
}

// Mean difference of the two pictures inside a rectangle.
double differenceIn(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0 * 3; x < x1 * 3; ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / ((x1 - x0) * 3.0 * (y1 - y0));
}

class OrientedPhoto : public SessionTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Embedded;
    settings.DateTimePosition = StampCorner::BottomRight;  // bottom right
    settings.Font.Size = 20;
  }
  // Stamps and saves a photo over its own name; the saved picture.
  Bitmap stampAndSave(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.write(name, bytes);
    open(path);
    session->StampPhoto();
    session->SaveImage(dir.file("out-" + name));
    return JpegImage::FromFile(dir.file("out-" + name)).Decode();
  }
};

TEST_P(OrientedPhoto, IsStampedAndSavedAsViewersShowIt) {
  // A 640 x 480 picture as people see it, stored the way the tag says.
  const Bitmap upright = GradientBitmap(640, 480);
  const std::string date = "2003:04:05 06:07:08";
  const std::vector<uint8_t> tagged =
      WithExifSegment(EncodeJpeg(storedFor(upright, GetParam()), 95),
                      ExifBuilder(false).orientation(GetParam()).ascii(0x9003, date).tiff());
  const std::vector<uint8_t> plain =
      WithExifSegment(EncodeJpeg(upright, 95), ExifBuilder(false).ascii(0x9003, date).tiff());

  const Bitmap fromTagged = stampAndSave("tagged.jpg", tagged);
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 640);
  const Bitmap fromPlain = stampAndSave("plain.jpg", plain);
  ASSERT_EQ(fromTagged.Width(), 640);
  ASSERT_EQ(fromTagged.Height(), 480);
  // The same stamp in the same corner, reading the same way: the two saves
  // differ only by JPEG noise.
  EXPECT_LT(meanDifference(fromTagged, fromPlain), 2.0);
  // And the stamp is there, in the bottom-right corner.
  EXPECT_GT(differenceIn(fromTagged, upright, 400, 420, 640, 480), 10.0);
  EXPECT_LT(differenceIn(fromTagged, upright, 0, 0, 320, 240), 2.0);
  // The saved header says the pixels stand upright.
  EXPECT_EQ(ReadDscInfo(dir.file("out-tagged.jpg")).Orientation, 1);
}

INSTANTIATE_TEST_SUITE_P(TagValues, OrientedPhoto, ::testing::Values(2, 3, 5, 6, 8),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

TEST_F(SessionTest, LeavesTheStoredPixelsAndTheTagAloneWhenAskedTo) {
  settings.PhotoOrientation = false;
  settings.DateTimeWhen = DateSource::Embedded;
  const std::string path = dir.write(
      "p.jpg",
      WithExifSegment(JpegBytes(64, 48), ExifBuilder(true).orientation(6).ascii(0x9003, "2003:04:05 06:07:08").tiff()));
  open(path);
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 64);
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_EQ(ReadDscInfo(dir.file("out.jpg")).Orientation, 6);
}

TEST_F(SessionTest, SetsTheTagToOneAfterATurnToo) {
  settings.DateTimeWhen = DateSource::Embedded;
  const std::string path = dir.write(
      "p.jpg",
      WithExifSegment(JpegBytes(64, 48), ExifBuilder(true).orientation(8).ascii(0x9003, "2003:04:05 06:07:08").tiff()));
  open(path);
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 48);  // stood upright
  session->Turn(true);
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_EQ(ReadDscInfo(dir.file("out.jpg")).Orientation, 1);
  EXPECT_EQ(JpegImage::FromFile(dir.file("out.jpg")).Decode().Width(), 64);
}

// The photo with an XMP packet after its Exif segment, saying the
// orientation as the Exif tag does.
std::vector<uint8_t> withXmpOrientation(const std::vector<uint8_t>& jpeg, int orientation) {
  const std::string packet = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:Description tiff:Orientation=\"" +
                             std::to_string(orientation) + "\"/></x:xmpmeta>";
  const std::size_t length = packet.size() + 2;
  std::vector<uint8_t> segment = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
  segment.insert(segment.end(), packet.begin(), packet.end());
  // After SOI and the Exif segment.
  const std::size_t exifEnd = 4 + (static_cast<std::size_t>(jpeg[4]) << 8 | jpeg[5]);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(exifEnd));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(exifEnd), jpeg.end());
  return out;
}

// The orientation the saved file's XMP gives.
std::string xmpOrientationOf(const std::string& path) {
  for (const MetadataSegment& segment : CollectMetadata(bytesOf(path))) {
    if (segment.kind != MetadataKind::Xmp) continue;
    const std::string text(segment.bytes.begin(), segment.bytes.end());
    const std::size_t at = text.find("tiff:Orientation=\"");
    if (at != std::string::npos) return text.substr(at + 18, 1);
  }
  return "(no XMP orientation)";
}

// The XMP says what the Exif tag says after every save: 1 for a photo stood
// upright (its pixels turned), the tag written by a lossless save otherwise.
TEST_F(SessionTest, WritesTheOrientationIntoTheXmpAsIntoTheExifTag) {
  settings.DateTimeWhen = DateSource::Embedded;
  const std::string path = dir.write(
      "p.jpg",
      withXmpOrientation(WithExifSegment(EncodeJpeg(GradientBitmap(64, 48), 90),
                                         ExifBuilder(false).orientation(6).ascii(0x9003, "2003:04:05 06:07:08").tiff()),
                         6));
  ASSERT_EQ(xmpOrientationOf(path), "6");
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("usual.jpg"));
  EXPECT_EQ(ReadDscInfo(dir.file("usual.jpg")).Orientation, 1);
  EXPECT_EQ(xmpOrientationOf(dir.file("usual.jpg")), "1");
  // Saved losslessly after a turn, the stored pixels stay and both say how
  // to show them.
  settings.JpegLossless = true;
  session->Turn(true);
  session->StampPhoto();
  session->SaveImage(dir.file("lossless.jpg"));
  const int tag = ReadDscInfo(dir.file("lossless.jpg")).Orientation;
  EXPECT_EQ(tag, ComposeOrientation(6, 6));
  EXPECT_EQ(xmpOrientationOf(dir.file("lossless.jpg")), std::to_string(tag));
}

// The sample photos with a colour profile, XMP or IPTC keep each of them.
class ASampleWithMetadata : public SessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ASampleWithMetadata, KeepsItsProfileXmpAndIptcAfterTheCommentSegment) {
  const std::string source = std::string(TEMPOINK_SAMPLE_PHOTOS) + "/" + GetParam();
  const std::string path = dir.write(GetParam(), bytesOf(source));
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("out.jpg"));
  const std::vector<uint8_t> in = bytesOf(path), out = bytesOf(dir.file("out.jpg"));
  std::vector<MetadataSegment> before = CollectMetadata(in);
  ASSERT_FALSE(before.empty());
  const std::vector<MetadataSegment> after = CollectMetadata(out);
  // Those inside the kept Exif header are there once, as part of it.
  const std::size_t header = session->Document().ExifHeader.size();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].kind == MetadataKind::Xmp) SetXmpOrientation(before[i].bytes, 1);
    EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
    EXPECT_EQ(after[i].offset >= header + 20, before[i].offset >= header) << i;
  }
  // The file still starts with the source's Exif header and the comment.
  if (session->Document().CurrentDscData.Kind == kKindExif) {
    ASSERT_GT(header, 0u);
    // The source's header, with its Orientation set to 1 where the photo
    // was stood upright.
    std::vector<uint8_t> expected = session->Document().ExifHeader;
    if (session->Document().StoodUpright)
      SetExifOrientation(expected, static_cast<std::size_t>(session->Document().OrientationField.offset),
                         session->Document().OrientationField.bigEndian, 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_EQ(std::string(out.begin() + static_cast<std::ptrdiff_t>(header),
                          out.begin() + static_cast<std::ptrdiff_t>(header) + 18),
              std::string("\xFF\xFE\x00\x12Tempoink v0.32", 18));
  }
  EXPECT_NO_THROW(JpegImage::FromFile(dir.file("out.jpg")).Decode());
}

INSTANTIATE_TEST_SUITE_P(Samples, ASampleWithMetadata,
                         ::testing::Values("ExifTool.jpg", "XMP.jpg", "IPTC.jpg", "MWG.jpg", "ExtendedXMP.jpg",
                                           "PhotoMechanic.jpg", "GPS.jpg"),
                         [](const auto& info) {
                           const std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(SessionTest, SavesAPhotoWithoutMetadataExactlyAsBefore) {
  const std::string source = std::string(TEMPOINK_SAMPLE_PHOTOS) + "/Canon.jpg";
  const std::string path = dir.write("Canon.jpg", bytesOf(source));
  settings.DateTimeWhen = DateSource::Embedded;
  // A stamp in points covers the 8 x 8 photo whole, so the second stamp,
  // drawn over the first, changes no pixel.
  settings.FontSizeSelect = 0;
  open(path);
  session->StampPhoto();
  session->SaveImage(dir.file("kept.jpg"));
  settings.PhotoKeepMetadata = false;
  session->StampPhoto();
  session->SaveImage(dir.file("plain.jpg"));
  EXPECT_EQ(ReadAll(dir.file("kept.jpg")), ReadAll(dir.file("plain.jpg")));
}

TEST_F(SessionTest, DropsTheMetadataWhenAskedToAndWritesNoneIntoABitmap) {
  const std::string path = dir.write("ExifTool.jpg", bytesOf(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg"));
  settings.PhotoKeepMetadata = false;
  open(path);
  session->SaveImage(dir.file("out.jpg"));
  EXPECT_TRUE(CollectMetadata(bytesOf(dir.file("out.jpg"))).empty());
  settings.PhotoKeepMetadata = true;
  settings.JpegQuality = OutputQuality::Bmp;
  session->SaveImage(dir.file("out.bmp"));
  EXPECT_EQ(ReadAll(dir.file("out.bmp")).substr(0, 2), "BM");
}

}  // namespace
}  // namespace tempoink
