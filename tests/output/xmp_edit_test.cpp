// XMP edits that keep a packet's length.
#include "output/xmp_edit.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include "photoinfo/jpeg_extras.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Move between the byte vectors the edits take and the strings the tests compare.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string textOf(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// One named case: the packet text before the swap and the text it must become.
struct SwapCase {
  const char* name;
  const char* before;
  const char* after;
};

class AnXmpSizeSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(AnXmpSizeSwap, TradesTheValuesAndKeepsTheLength) {
  std::vector<uint8_t> packet = bytesOf(GetParam().before);
  // Swaps in place; expected text the same length as before shows no byte was added or lost.
  SwapXmpPixelSizes(packet);
  EXPECT_EQ(textOf(packet), GetParam().after);
}

// Attributes with values of different digit counts (4032 and 756), elements with Y before X, TIFF
// width and length in single quotes, and a lone X value that stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Forms, AnXmpSizeSwap,
    ::testing::Values(
        SwapCase{"Attributes", R"(<d exif:PixelXDimension="4032" exif:PixelYDimension="756" x="1"/>)",
                 R"(<d exif:PixelXDimension="756" exif:PixelYDimension="4032" x="1"/>)"},
        SwapCase{"Elements",
                 "<exif:PixelYDimension>48</exif:PixelYDimension><exif:PixelXDimension>640</exif:PixelXDimension>",
                 "<exif:PixelYDimension>640</exif:PixelYDimension><exif:PixelXDimension>48</exif:PixelXDimension>"},
        SwapCase{"TiffSizes", R"(<d tiff:ImageWidth='3000' tiff:ImageLength='2000'/>)",
                 R"(<d tiff:ImageWidth='2000' tiff:ImageLength='3000'/>)"},
        SwapCase{"OnlyOneOfThePair", R"(<d exif:PixelXDimension="4032"/>)", R"(<d exif:PixelXDimension="4032"/>)"}),
    [](const auto& info) { return info.param.name; });

// Whether the packet after the segment's identifier is well-formed XML.
bool wellFormed(const std::vector<uint8_t>& segment) {
  // Parses from <x:xmpmeta onward, passing over the identifier bytes before it; a segment without
  // it counts as not well-formed.
  const std::string text = textOf(segment);
  const std::size_t start = text.find("<x:xmpmeta");
  if (start == std::string::npos) return false;
  QXmlStreamReader xml(QByteArray(text.data() + start, static_cast<qsizetype>(text.size() - start)));
  while (!xml.atEnd()) xml.readNext();
  return !xml.hasError();
}

TEST(AnXmpTailAnnouncement, IsBlankedAndLeavesTheRestWhole) {
  const std::string file = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/metadata/motion-photo.jpg");
  const JpegExtras extras = CollectJpegExtras(bytesOf(file));
  ASSERT_FALSE(extras.segments.empty());
  // The first collected segment is the XMP packet; a copy of it is edited.
  std::vector<uint8_t> xmp = extras.segments.front().bytes;
  ASSERT_TRUE(wellFormed(xmp));
  const std::size_t size = xmp.size();
  // Blanking works in place: the size must stay equal and the XML must still parse.
  EXPECT_TRUE(BlankXmpTailAnnouncement(xmp));
  EXPECT_EQ(xmp.size(), size);
  EXPECT_TRUE(wellFormed(xmp));
  const std::string text = textOf(xmp);
  EXPECT_EQ(text.find("GCamera:MotionPhoto="), std::string::npos);
  EXPECT_EQ(text.find("Container:Directory"), std::string::npos);
  EXPECT_EQ(text.find("Item:Length"), std::string::npos);
  EXPECT_NE(text.find("xmlns:GCamera"), std::string::npos);  // declarations stay
  // Once blanked, no tail is announced, and a second blank finds nothing and returns false.
  EXPECT_FALSE(ReadXmpTailAnnouncement(text).announced);
  EXPECT_FALSE(BlankXmpTailAnnouncement(xmp));
}

TEST(AnXmpTailAnnouncement, IsBlankedInElementForm) {
  std::vector<uint8_t> packet = bytesOf(
      "<a><GCamera:MicroVideo>1</GCamera:MicroVideo><GCamera:MicroVideoOffset>99</GCamera:MicroVideoOffset>"
      "<b/></a>");
  // Element form too: both MicroVideo elements go, while the sibling <b/> and the closing tag
  // stay.
  EXPECT_TRUE(BlankXmpTailAnnouncement(packet));
  EXPECT_EQ(textOf(packet).find("Micro"), std::string::npos);
  EXPECT_NE(textOf(packet).find("<b/></a>"), std::string::npos);
}

}  // namespace
}  // namespace tempoink
