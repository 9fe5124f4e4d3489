// An Exif segment brought in step with turned pixels.
#include "output/exif_turn.h"

#include <gtest/gtest.h>

#include "output/rotation.h"
#include "platform/jpeg_codec.h"
#include "tests/support/byte_builder.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using namespace test;

// 16 x 12 with a red block in its top-left corner.
std::vector<uint8_t> thumbnail() {
  Bitmap b = FlatBitmap(16, 12, 128);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = 20, p[1] = 20, p[2] = 230;
    }
  return EncodeJpeg(b, 95);
}

using Layout = ThumbnailExifLayout;

std::vector<uint8_t> exifSegment(bool bigEndian, const std::vector<uint8_t>& thumb, std::size_t trailing,
                                 Layout* layout = nullptr) {
  return ExifSegmentOf(ThumbnailExifTiff(bigEndian, thumb, trailing, layout));
}

// Numbers of the TIFF structure inside a segment.
struct Reader {
  const std::vector<uint8_t>& s;
  bool be;
  uint32_t u(std::size_t off, int n) const {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | s.at(10 + off + static_cast<std::size_t>(be ? i : n - 1 - i));
    return v;
  }
  // The value of a tag in the IFD at `ifd` (a SHORT or LONG).
  uint32_t tag(std::size_t ifd, uint16_t tag) const {
    for (uint32_t i = 0, n = u(ifd, 2); i < n; ++i) {
      const std::size_t e = ifd + 2 + i * 12;
      if (u(e, 2) == tag) return u(e + 2, 2) == 3 ? u(e + 8, 2) : u(e + 8, 4);
    }
    return 0xFFFFFFFF;
  }
  std::vector<uint8_t> thumbnail(std::size_t ifd1) const {
    const std::size_t at = 10 + tag(ifd1, 0x0201), n = tag(ifd1, 0x0202);
    return std::vector<uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(at),
                                s.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
};

// Which corner the red block of a decoded thumbnail lies in: 0 top left,
// 1 top right, 2 bottom right, 3 bottom left.
int redCorner(const Bitmap& b) {
  const int x[4] = {1, b.Width() - 2, b.Width() - 2, 1}, y[4] = {1, 1, b.Height() - 2, b.Height() - 2};
  for (int c = 0; c < 4; ++c)
    if (b.ScanLine(y[c])[3 * x[c] + 2] > 180) return c;
  return -1;
}

class ATurnedExifSegment : public ::testing::TestWithParam<bool> {};

TEST_P(ATurnedExifSegment, CarriesTheThumbnailTurnedAndTheSizesSwapped) {
  const bool be = GetParam();
  Layout l;
  const std::vector<uint8_t> source = exifSegment(be, thumbnail(), 0, &l);
  const TurnedExif turned = TurnExifSegment(source, 6);
  const std::vector<uint8_t>& out = turned.segment;
  EXPECT_FALSE(turned.thumbnailDropped);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[2] << 8 | out[3], static_cast<int>(out.size()) - 2);
  const Reader r{out, be};
  EXPECT_EQ(r.tag(8, 0x0100), 48u);
  EXPECT_EQ(r.tag(8, 0x0101), 64u);
  EXPECT_EQ(r.tag(8, 0x0112), 6u);  // the tag is the caller's
  EXPECT_EQ(r.tag(l.exifIfd, 0xA002), 48u);
  EXPECT_EQ(r.tag(l.exifIfd, 0xA003), 64u);
  // The old thumbnail ended the segment: the new one takes its place.
  EXPECT_EQ(r.tag(l.ifd1, 0x0201), l.thumbnail);
  const Bitmap thumb = JpegImage::FromBytes(r.thumbnail(l.ifd1)).Decode();
  EXPECT_EQ(thumb.Width(), 12);
  EXPECT_EQ(thumb.Height(), 16);
  EXPECT_EQ(redCorner(thumb), 1);  // a clockwise turn takes the top left to the top right
  // Everything up to the thumbnail but the changed values is as it was.
  std::vector<uint8_t> expected(source.begin(), source.begin() + 10 + static_cast<std::ptrdiff_t>(l.thumbnail));
  std::vector<uint8_t> got(out.begin(), out.begin() + 10 + static_cast<std::ptrdiff_t>(l.thumbnail));
  for (std::size_t field : {std::size_t{18}, std::size_t{30}, l.exifIfd + 10, l.exifIfd + 22, l.ifd1 + 34}) {
    for (std::size_t i = 0; i < 4; ++i) expected[10 + field + i] = got[10 + field + i] = 0;
  }
  expected[2] = got[2], expected[3] = got[3];
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ATurnedExifSegment, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ATurnedExifSegment, AppendsTheThumbnailWhereTheOldOneIsNotLastAndKeepsWhatFollowsIt) {
  Layout l;
  const std::vector<uint8_t> source = exifSegment(false, thumbnail(), 300, &l);
  const std::vector<uint8_t> out = TurnExifSegment(source, 8).segment;
  // The maker block after the old thumbnail is where it was.
  const std::size_t block = 10 + l.thumbnail + l.thumbnailLength;
  EXPECT_TRUE(std::equal(source.begin() + static_cast<std::ptrdiff_t>(block), source.end(),
                         out.begin() + static_cast<std::ptrdiff_t>(block)));
  const Reader r{out, false};
  EXPECT_GE(r.tag(l.ifd1, 0x0201) + 10, source.size());
  const Bitmap thumb = JpegImage::FromBytes(r.thumbnail(l.ifd1)).Decode();
  EXPECT_EQ(redCorner(thumb), 3);  // counter-clockwise: top left to bottom left
}

TEST(ATurnedExifSegment, MirrorsWithoutSwappingTheSizes) {
  Layout l;
  const std::vector<uint8_t> out = TurnExifSegment(exifSegment(false, thumbnail(), 0, &l), 2).segment;
  const Reader r{out, false};
  EXPECT_EQ(r.tag(l.exifIfd, 0xA002), 64u);
  const Bitmap thumb = JpegImage::FromBytes(r.thumbnail(l.ifd1)).Decode();
  EXPECT_EQ(thumb.Width(), 16);
  EXPECT_EQ(redCorner(thumb), 1);
}

TEST(ATurnedExifSegment, IsUnchangedWithoutATurnAndWhereItIsNoExifSegment) {
  const std::vector<uint8_t> source = exifSegment(false, thumbnail(), 0);
  EXPECT_EQ(TurnExifSegment(source, 1).segment, source);
  const std::vector<uint8_t> xmp = MarkerSegment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
  EXPECT_EQ(TurnExifSegment(xmp, 6).segment, xmp);
}

TEST(ATurnedExifSegment, KeepsAThumbnailThatDoesNotDecodeAndStillSwapsTheSizes) {
  Layout l;
  const std::vector<uint8_t> broken(200, 0x55);
  const std::vector<uint8_t> out = TurnExifSegment(exifSegment(true, broken, 0, &l), 6).segment;
  const Reader r{out, true};
  EXPECT_EQ(r.thumbnail(l.ifd1), broken);
  EXPECT_EQ(r.tag(l.exifIfd, 0xA002), 48u);
}

TEST(ATurnedExifSegment, DropsAThumbnailThatNoLongerFitsTheSegment) {
  // A maker block after the thumbnail fills the segment almost to its limit.
  Layout l;
  const std::vector<uint8_t> thumb = thumbnail();
  const std::size_t full = 65533 - 6 - (8 + 2 + 4 * 12 + 4 + 2 + 2 * 12 + 4 + 2 + 3 * 12 + 4) - thumb.size() - 10;
  const std::vector<uint8_t> source = exifSegment(false, thumb, full, &l);
  ASSERT_LE(source.size(), 65537u);
  const TurnedExif turned = TurnExifSegment(source, 6);
  EXPECT_TRUE(turned.thumbnailDropped);
  ASSERT_EQ(turned.segment.size(), source.size());
  const Reader r{turned.segment, false};
  EXPECT_EQ(r.u(58, 4), 0u);  // IFD0 links to no IFD1
  EXPECT_EQ(r.tag(l.exifIfd, 0xA003), 64u);
}

}  // namespace
}  // namespace tempoink
