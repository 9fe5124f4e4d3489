/*
 * Tests the JPEG metadata readers against small files built byte by byte and against sample
 * photos. The readers list the segments before the scan, assemble an ICC profile from its APP2
 * chunks, and read a profile's description in both tag forms. They also collect XMP, ICC and IPTC
 * segments in file order and rewrite the XMP orientation in place. The helpers below lay out each
 * piece so that its offsets are known exactly.
 */
#include "photoinfo/jpeg_metadata.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/byte_builder.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Reads a sample photo from the directory that TEMPOINK_SAMPLE_PHOTOS names and returns its bytes.
std::vector<uint8_t> sample(const std::string& name) {
  const std::string bytes = ReadAll(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/" + name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// An APP segment: marker, length, payload.
std::vector<uint8_t> segment(uint8_t marker, const std::string& payload) {
  std::vector<uint8_t> s(payload.size() + 4);
  s[0] = 0xFF, s[1] = marker;
  // The big-endian length counts itself but not the marker, hence payload plus 2. A 4-byte payload
  // gives 00 06 and an 8-byte segment.
  s[2] = static_cast<uint8_t>((payload.size() + 2) >> 8), s[3] = static_cast<uint8_t>((payload.size() + 2) & 0xFF);
  std::copy(payload.begin(), payload.end(), s.begin() + 4);
  return s;
}

// Puts the segments between SOI and a minimal scan (SOS of length 2, two data bytes, then EOI), so
// readers that stop at the scan see only the given segments.
std::vector<uint8_t> jpegOf(const std::vector<std::vector<uint8_t>>& segments) {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
  const std::vector<uint8_t> tail = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// A v2 profile: header, one tag ("desc", textDescriptionType).
std::string iccV2(const std::string& description) {
  Bytes p(true);
  // Offset 128 holds the tag count, followed by one tag entry: signature "desc", data at 144, and
  // a size of 12 plus the text and its NUL.
  p.u32(128, 1).text(132, "desc").u32(136, 144).u32(140, static_cast<uint32_t>(12 + description.size() + 1));
  // The tag data holds type "desc" at 144, the ASCII count with its NUL at 152, and the text at
  // 156.
  p.text(144, "desc").u32(152, static_cast<uint32_t>(description.size() + 1)).text(156, description);
  p.grow(156 + description.size() + 1);
  // The profile size at offset 0 is written last, once grow has fixed the length.
  p.u32(0, static_cast<uint32_t>(p.size()));
  return p.str();
}

// A v4 profile: header, one tag ("desc", multiLocalizedUnicodeType with one
// record of UTF-16BE text).
std::string iccV4(const std::vector<uint16_t>& units) {
  Bytes p(true);
  const uint32_t length = static_cast<uint32_t>(units.size() * 2);
  p.u32(128, 1).text(132, "desc").u32(136, 144).u32(140, 28 + length);
  // The mluc data holds one record of size 12, language "ja" with country "JP", the text length in
  // bytes, and the text offset 28 from the tag start, so the text sits at 144 + 28 = 172.
  p.text(144, "mluc").u32(152, 1).u32(156, 12).text(160, "jaJP").u32(164, length).u32(168, 28);
  for (std::size_t i = 0; i < units.size(); ++i) p.u16(172 + 2 * i, units[i]);
  p.grow(172 + length);
  p.u32(0, static_cast<uint32_t>(p.size()));
  return p.str();
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The 12-byte signature keeps its NUL through the explicit length. The sequence number and the
// chunk count follow as single bytes.
std::string iccChunk(int sequence, int count, const std::string& data) {
  return std::string("ICC_PROFILE\0", 12) + static_cast<char>(sequence) + static_cast<char>(count) + data;
}

TEST(JpegMetadata, ListsTheSegmentsBeforeTheScanAndStopsAtBrokenLengths) {
  const std::vector<uint8_t> jpeg = jpegOf({segment(0xE0, "JFIF"), segment(0xE1, "Exif"), segment(0xED, "x")});
  const std::vector<JpegSegment> s = ListJpegSegments(jpeg);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].marker, 0xE0);
  EXPECT_EQ(s[0].offset, 2u);
  // The first segment spans 2 marker bytes, 2 length bytes and 4 payload bytes, 8 in all, starting
  // at offset 2.
  EXPECT_EQ(s[1].offset, 2u + 8u);
  std::vector<uint8_t> broken = jpeg;
  // Byte 5 is the low length byte of the first segment. Changing 06 to FF claims 255 bytes past
  // the end, and the whole list comes back empty rather than cut short.
  broken[5] = 0xFF;  // the first segment claims more than there is
  EXPECT_TRUE(ListJpegSegments(broken).empty());
  // Bytes without SOI give no segments.
  EXPECT_TRUE(ListJpegSegments(std::vector<uint8_t>{0x00, 0x01}).empty());
}

TEST(JpegMetadata, PutsAProfileTogetherFromItsChunksInSequenceOrder) {
  const std::string profile = iccV2("Wide Gamut RGB");
  // Splitting at 100 puts part of the 128-byte header in each chunk.
  const std::string first = profile.substr(0, 100), second = profile.substr(100);
  // Stored out of order: the sequence numbers decide.
  const std::vector<uint8_t> jpeg =
      jpegOf({segment(0xE2, iccChunk(2, 2, second)), segment(0xE2, iccChunk(1, 2, first))});
  const std::vector<uint8_t> assembled = AssembleIccProfile(jpeg);
  EXPECT_EQ(std::string(assembled.begin(), assembled.end()), profile);
  EXPECT_EQ(IccProfileDescription(assembled), "Wide Gamut RGB");
  // A missing chunk makes no profile.
  EXPECT_TRUE(AssembleIccProfile(jpegOf({segment(0xE2, iccChunk(1, 2, first))})).empty());
}

TEST(JpegMetadata, ReadsTheDescriptionsOfTheSampleProfiles) {
  EXPECT_EQ(IccProfileDescription(AssembleIccProfile(sample("ExifTool.jpg"))), "Adobe RGB (1998)");
  EXPECT_EQ(IccProfileDescription(AssembleIccProfile(sample("XMP.jpg"))), "sRGB IEC61966-2.1");
  EXPECT_EQ(IccProfileDescription(AssembleIccProfile(sample("Canon.jpg"))), "");
}

TEST(JpegMetadata, ReadsAVersion4DescriptionAsUtf8) {
  // "表示 P3": Japanese text and a space, then a NUL the text ends at.
  EXPECT_EQ(IccProfileDescription(bytesOf(iccV4({0x8868, 0x793A, 0x0020, 'P', '3', 0x0000, 'x'}))), "表示 P3");
  // A record whose text runs past the tag gives no description.
  std::string broken = iccV4({'s', 'R', 'G', 'B'});
  // Byte 167 is the low byte of the record's text length at 164, and 100 bytes run past the tag's
  // end.
  broken[164 + 3] = 100;
  EXPECT_EQ(IccProfileDescription(bytesOf(broken)), "");
}

TEST(JpegMetadata, CollectsProfilesXmpAndIptcInFileOrder) {
  // Of the six segments, JFIF and Exif are left out, and the XMP extension is told apart from the
  // XMP packet. The explicit lengths keep the signatures' NULs.
  const std::vector<uint8_t> jpeg =
      jpegOf({segment(0xE0, "JFIF"), segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34)),
              segment(0xE2, iccChunk(1, 1, iccV2("P"))), segment(0xE1, "Exif"),
              segment(0xED, std::string("Photoshop 3.0\0"
                                        "8BIM",
                                        18)),
              segment(0xE1, std::string("http://ns.adobe.com/xmp/extension/\0"
                                        "GUID",
                                        39))});
  const std::vector<MetadataSegment> m = CollectMetadata(jpeg);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].kind, MetadataKind::Xmp);
  EXPECT_EQ(m[1].kind, MetadataKind::IccProfile);
  EXPECT_EQ(m[2].kind, MetadataKind::Iptc);
  EXPECT_EQ(m[3].kind, MetadataKind::XmpExtension);
  // Each collected segment's bytes must match the file at its recorded offset.
  for (const MetadataSegment& s : m)
    EXPECT_TRUE(std::equal(s.bytes.begin(), s.bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(s.offset)));
}

TEST(JpegMetadata, SetsTheXmpOrientationInPlace) {
  struct Case {
    std::string before, after;
  };
  // Only the exact tiff:Orientation attribute or element changes, and either quote style works. A
  // longer name such as OrientationX is left alone.
  for (const Case& c : {Case{"<x tiff:Orientation=\"6\" tiff:OrientationX=\"5\"/>",
                             "<x tiff:Orientation=\"1\" tiff:OrientationX=\"5\"/>"},
                        Case{"<x tiff:Orientation='8'/>", "<x tiff:Orientation='1'/>"},
                        Case{"<tiff:Orientation>3</tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"}}) {
    std::vector<uint8_t> bytes(c.before.begin(), c.before.end());
    EXPECT_TRUE(SetXmpOrientation(bytes, 1)) << c.before;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.after);
  }
  const std::string upright = "<x tiff:Orientation=\"1\"/>";
  std::vector<uint8_t> bytes(upright.begin(), upright.end());
  // Asking for the value the packet already holds returns false.
  EXPECT_FALSE(SetXmpOrientation(bytes, 1));
}

}  // namespace
}  // namespace tempoink
