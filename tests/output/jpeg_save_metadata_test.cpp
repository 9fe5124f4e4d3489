// The file a JPEG save makes around the encoded picture.
#include "output/jpeg_save_metadata.h"

#include <gtest/gtest.h>

#include "output/save_file.h"
#include "photoinfo/exif_segment.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/jpeg_codec.h"
#include "tests/support/byte_builder.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/test_files.h"

namespace tempoink {
namespace {

using namespace test;

std::vector<uint8_t> slice(const std::vector<uint8_t>& b, std::size_t from, std::size_t to) {
  return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(from),
                              b.begin() + static_cast<std::ptrdiff_t>(to));
}
std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<uint8_t> kComment = {0xFF, 0xFE, 0x00, 0x12, 'T', 'e', 'm', 'p', 'o', 'i',
                                       'n',  'k',  ' ',  'v',  '0', '.', '3', '2', ' ', 0x00};

// A source and what the photo information reader keeps of it.
struct Source {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> header;
  ExifOrientationField field;
  JpegExtras extras;
};

Source read(std::vector<uint8_t> bytes) {
  Source s;
  s.bytes = std::move(bytes);
  ReadDscInfoFromBytes(s.bytes, PhotoFormat::Jpeg, std::nullopt, &s.header, &s.field);
  s.extras = CollectJpegExtras(s.bytes);
  return s;
}

std::vector<uint8_t> save(const Source& s, const JpegSaveOptions& o, const std::vector<uint8_t>& encoded,
                          JpegSaveMetadata* plan = nullptr) {
  const JpegSaveMetadata m = PlanJpegSaveMetadata(s.header, s.field, s.extras, o);
  if (plan) *plan = m;
  return ComposeJpegFile(m, encoded).bytes();
}

class AJpegSave : public ::testing::Test {
 protected:
  std::vector<uint8_t> encoded = EncodeJpeg(GradientBitmap(40, 30), 90);
  std::vector<uint8_t> body() const { return slice(encoded, 20, encoded.size()); }
};

TEST_F(AJpegSave, IsTheEncodersOutputAndTheMarkWhereTheSourceBringsNothing) {
  const Source s = read(JpegBytes(16, 16));
  EXPECT_EQ(save(s, {}, encoded), join({slice(encoded, 0, 20), kComment, body()}));
}

TEST_F(AJpegSave, PutsTheHeaderTheCommentAndTheOtherSegmentsInTheirOrder) {
  // SOI, JFIF, Exif, XMP, JFIF again, an APP3 block, Adobe's segment, a
  // comment: the header takes the first JFIF and the Exif segment; the XMP
  // and APP3 follow the comment segment; the rest is not carried.
  const std::vector<uint8_t> jfif = MarkerSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  const std::vector<uint8_t> exif = ExifSegmentOf(ExifBuilder(false).ascii(0x9003, "2003:04:05 06:07:08").tiff());
  const std::vector<uint8_t> xmp = MarkerSegment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
  const std::vector<uint8_t> app3 = MarkerSegment(0xE3, "maker");
  const std::vector<uint8_t> adobe = MarkerSegment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12));
  const std::vector<uint8_t> comment = MarkerSegment(0xFE, "old comment");
  const Source s = read(JpegOfSegments({jfif, exif, xmp, jfif, app3, adobe, comment}));
  EXPECT_EQ(save(s, {}, encoded), join({{0xFF, 0xD8}, jfif, exif, kComment, xmp, app3, body()}));
  // Without the Exif header: the encoder's opening, the mark, then the
  // segments.
  EXPECT_EQ(save(s, {false, true, 0, 1}, encoded), join({slice(encoded, 0, 20), kComment, xmp, app3, body()}));
  // Without the other segments: the header alone, as saving always did.
  EXPECT_EQ(save(s, {true, false, 0, 1}, encoded), join({{0xFF, 0xD8}, jfif, exif, kComment, body()}));
}

TEST_F(AJpegSave, KeepsTheHeaderTrueToATurnedPicture) {
  // Orientation 6 in the Exif segment and in XMP before and after it; the
  // saved pixels stand upright (turned clockwise from the stored ones).
  const std::vector<uint8_t> exif = ExifSegmentOf(ExifBuilder(true).orientation(6).tiff());
  const std::string packet =
      "http://ns.adobe.com/xap/1.0/\0<d tiff:Orientation=\"6\" exif:PixelXDimension=\"640\""
      " exif:PixelYDimension=\"48\"/>";
  const std::vector<uint8_t> xmp = MarkerSegment(0xE1, std::string(packet.data(), packet.size()));
  const Source s = read(JpegOfSegments({xmp, exif, xmp}));
  const std::vector<uint8_t> out = save(s, {true, true, 1, 6}, encoded);
  const std::string turned =
      "http://ns.adobe.com/xap/1.0/\0<d tiff:Orientation=\"1\" exif:PixelXDimension=\"48\""
      " exif:PixelYDimension=\"640\"/>";
  const std::vector<uint8_t> xmpAfter = MarkerSegment(0xE1, std::string(turned.data(), turned.size()));
  std::vector<uint8_t> exifAfter = exif;
  exifAfter[static_cast<std::size_t>(s.field.offset) - 2 - xmp.size() + 1] = 1;
  EXPECT_EQ(out, join({{0xFF, 0xD8}, xmpAfter, exifAfter, kComment, xmpAfter, body()}));
}

TEST_F(AJpegSave, RewritesTheMultiPictureIndexForTheNewPlaces) {
  const Source s = read(TestData("metadata/mpf-two-pictures.jpg"));
  const std::vector<uint8_t> second = slice(s.bytes, s.extras.pictureEnd, s.bytes.size());
  const std::vector<uint8_t> out = save(s, {}, encoded);
  const JpegExtras again = CollectJpegExtras(out);
  ASSERT_TRUE(again.mpf);  // every picture it lists is where it says
  ASSERT_EQ(again.mpf->pictureAt.size(), 1u);
  EXPECT_EQ(slice(out, again.mpf->pictureAt[0], out.size()), second);
  EXPECT_EQ(again.pictureEnd, out.size() - second.size());
  // The first entry's size is the first picture's, SOI to EOI.
  const std::vector<uint8_t>& index = again.segments[again.mpf->segment].bytes;
  const std::size_t size = again.mpf->entryAt[0] + 4;
  const uint32_t first =
      again.mpf->bigEndian
          ? static_cast<uint32_t>(index[size] << 24 | index[size + 1] << 16 | index[size + 2] << 8 | index[size + 3])
          : static_cast<uint32_t>(index[size + 3] << 24 | index[size + 2] << 16 | index[size + 1] << 8 | index[size]);
  EXPECT_EQ(first, again.pictureEnd);
}

TEST_F(AJpegSave, CarriesAnIndexThatStandsBeforeTheExifSegment) {
  // The Exif segment put behind the MPF segment; the index's offset of the
  // second picture moved along.
  Source mpf = read(TestData("metadata/mpf-two-pictures.jpg"));
  ASSERT_TRUE(mpf.extras.mpf);
  const std::vector<uint8_t> exif = ExifSegmentOf(ExifBuilder(false).ascii(0x9003, "2003:04:05 06:07:08").tiff());
  const CarriedSegment& index = mpf.extras.segments[mpf.extras.mpf->segment];
  std::vector<uint8_t> bytes = mpf.bytes;
  const std::size_t field = index.offset + mpf.extras.mpf->entryAt[1] + 8;
  ASSERT_FALSE(mpf.extras.mpf->bigEndian);
  const uint32_t moved =
      static_cast<uint32_t>(bytes[field] | bytes[field + 1] << 8) + static_cast<uint32_t>(exif.size());
  bytes[field] = static_cast<uint8_t>(moved & 0xFF), bytes[field + 1] = static_cast<uint8_t>(moved >> 8);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(index.offset + index.bytes.size()), exif.begin(),
               exif.end());
  const Source s = read(bytes);
  ASSERT_TRUE(s.extras.mpf);
  ASSERT_FALSE(s.header.empty());
  const std::vector<uint8_t> out = save(s, {}, encoded);
  const JpegExtras again = CollectJpegExtras(out);
  ASSERT_TRUE(again.mpf);
  EXPECT_EQ(slice(out, again.mpf->pictureAt[0], out.size()), slice(bytes, s.extras.pictureEnd, bytes.size()));
}

TEST_F(AJpegSave, LeavesOutAnIndexWhosePicturesAreNotThereAndSaysSo) {
  const Source s = read(SamplePhoto("ExifTool.jpg"));
  JpegSaveMetadata plan;
  const std::vector<uint8_t> out = save(s, {}, encoded, &plan);
  EXPECT_TRUE(plan.mpfDropped);
  for (const CarriedSegment& c : CollectJpegExtras(out).segments) EXPECT_NE(c.role, SegmentRole::Mpf);
}

TEST_F(AJpegSave, MovesTheOffsetsOfAnAfcpTrailerWithIt) {
  const Source s = read(SamplePhoto("AFCP.jpg"));
  const std::vector<uint8_t> out = save(s, {}, encoded);
  const JpegExtras again = CollectJpegExtras(out);
  // Found again: its footer points at its header in the new file.
  EXPECT_EQ(again.absoluteOffsets.size(), s.extras.absoluteOffsets.size());
  ASSERT_FALSE(again.absoluteOffsets.empty());
  EXPECT_EQ(again.trailer->size(), s.extras.trailer->size());
  // Each offset moved by as much as the trailer did.
  const int64_t shift = static_cast<int64_t>(again.pictureEnd) - static_cast<int64_t>(s.extras.pictureEnd);
  for (const TrailerOffsetField& f : again.absoluteOffsets) {
    auto value = [&](const std::vector<uint8_t>& t) {
      return static_cast<int64_t>(t[f.at] << 24 | t[f.at + 1] << 16 | t[f.at + 2] << 8 | t[f.at + 3]);
    };
    EXPECT_EQ(value(*again.trailer), value(*s.extras.trailer) + shift);
  }
}

TEST_F(AJpegSave, AppendsAMotionPhotosVideoAsItWasWithItsAnnouncement) {
  const Source s = read(TestData("metadata/motion-photo.jpg"));
  const std::vector<uint8_t> out = save(s, {}, encoded);
  const std::vector<uint8_t>& video = *s.extras.trailer;
  EXPECT_EQ(slice(out, out.size() - video.size(), out.size()), video);
  const JpegExtras again = CollectJpegExtras(out);
  EXPECT_TRUE(again.announcesTail);
  EXPECT_TRUE(again.announcedTailFits);
  EXPECT_EQ(again.segments.front().bytes, s.extras.segments.front().bytes);
  // Saved without its other segments, no video and no XMP announcing one.
  EXPECT_EQ(save(s, {true, false, 0, 1}, encoded), join({slice(encoded, 0, 20), kComment, body()}));
}

TEST_F(AJpegSave, ComposesAnotherContainersExifBlockProfileAndXmpAsAJpegSourcesWouldBe) {
  // A bare TIFF block stood upright by its container (Orientation 6 written
  // as 1), a colour profile and XMP made into segments: the same file as a
  // JPEG holding those segments gives.
  const std::vector<uint8_t> tiff = ExifBuilder(false).orientation(6).ascii(0x9003, "2003:04:05 06:07:08").tiff();
  const std::vector<uint8_t> icc = MarkerSegment(0xE2, std::string("ICC_PROFILE\0\x01\x01profile", 21));
  const std::vector<uint8_t> xmp = MarkerSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
  const std::optional<JpegExif> exif = JpegExifFromTiff(tiff);
  ASSERT_TRUE(exif);
  EXPECT_EQ(exif->read.data.Kind, kKindExif);
  EXPECT_EQ(exif->read.data.Orientation, 6);
  const JpegSaveMetadata m = PlanJpegSaveMetadata(exif->header, {exif->read.orientationAt, exif->read.bigEndian},
                                                  ExtrasOfSegments({icc, xmp}), {true, true, 1, 1});
  const Source asJpeg = read(JpegOfSegments({ExifSegmentOf(tiff), icc, xmp}));
  EXPECT_EQ(ComposeJpegFile(m, encoded).bytes(), save(asJpeg, {true, true, 1, 1}, encoded));
  std::vector<uint8_t> upright = ExifSegmentOf(tiff);
  upright[static_cast<std::size_t>(exif->read.orientationAt) - 2] = 1;
  EXPECT_EQ(ComposeJpegFile(m, encoded).bytes(), join({{0xFF, 0xD8}, upright, kComment, icc, xmp, body()}));
  // A block too large for one segment has no header.
  EXPECT_FALSE(JpegExifFromTiff(std::vector<uint8_t>(65528, 0)));
}

TEST(AJpegSaveSampling, KeepsAJpegSourcesOwnAndChoosesForOthersByQuality) {
  for (OutputQuality q : {OutputQuality::Auto, OutputQuality::Standard, OutputQuality::High, OutputQuality::Highest}) {
    for (ChromaSampling s :
         {ChromaSampling::S420, ChromaSampling::S422, ChromaSampling::S440, ChromaSampling::S444, ChromaSampling::S411})
      EXPECT_EQ(SaveChromaSampling(q, s), s) << static_cast<int>(q);
    EXPECT_EQ(SaveChromaSampling(q, ChromaSampling::Other),
              q == OutputQuality::Highest ? ChromaSampling::S444 : ChromaSampling::S420)
        << static_cast<int>(q);
  }
  // Turned on their side, the pixels keep the source's chroma grid turned;
  // mirrored or upside down, as it is.
  struct Turned {
    ChromaSampling source;
    int transform;
    ChromaSampling saved;
  };
  for (const Turned& t :
       {Turned{ChromaSampling::S422, 6, ChromaSampling::S440}, Turned{ChromaSampling::S440, 8, ChromaSampling::S422},
        Turned{ChromaSampling::S411, 5, ChromaSampling::S440}, Turned{ChromaSampling::S420, 7, ChromaSampling::S420},
        Turned{ChromaSampling::S444, 6, ChromaSampling::S444}, Turned{ChromaSampling::S422, 3, ChromaSampling::S422},
        Turned{ChromaSampling::S422, 2, ChromaSampling::S422}, Turned{ChromaSampling::Other, 6, ChromaSampling::S420}})
    EXPECT_EQ(SaveChromaSampling(OutputQuality::High, t.source, t.transform), t.saved)
        << static_cast<int>(t.source) << " " << t.transform;
}

}  // namespace
}  // namespace tempoink
