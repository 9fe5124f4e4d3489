/*
 * Checks TiffBlock, which reads a TIFF byte block in its own byte order. Ifd0 gives the first
 * directory's offset, Find and Entries read a directory's 12-byte entries, and SubIfd and NextIfd
 * follow pointers to further directories. Unsigned, Rational and Ascii decode an entry's value.
 * The bad-byte tests show each step answering with an empty optional rather than reading outside
 * the block or going round a loop.
 */
#include "photoinfo/tiff_ifd.h"

#include <gtest/gtest.h>

#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using test::Bytes;
using test::ExifBuilder;

class ATiffBlock : public ::testing::TestWithParam<bool> {};

TEST_P(ATiffBlock, ReadsTheDirectoriesAndValuesInItsByteOrder) {
  // Runs once per byte order; the builder puts Orientation in IFD0 and the other tags in the Exif
  // directory that IFD0's pointer leads to.
  const bool be = GetParam();
  const std::vector<uint8_t> tiff = ExifBuilder(be)
                                        .orientation(6)
                                        .ascii(0x9003, "2024:02:29 08:15:00")
                                        .rational(0x829D, 28, 10)
                                        .srational(0x9204, -1, 3)
                                        .shortTag(0x8827, 400)
                                        .tiff();
  const TiffBlock block(tiff);
  ASSERT_TRUE(block.Valid());
  EXPECT_EQ(block.BigEndian(), be);
  const std::optional<std::size_t> ifd0 = block.Ifd0();
  ASSERT_TRUE(ifd0);
  const std::optional<TiffEntry> orientation = block.Find(*ifd0, kTagOrientation);
  ASSERT_TRUE(orientation);
  EXPECT_EQ(block.Unsigned(*orientation), 6u);
  // A value that fits in four bytes sits inside the entry itself, after the tag, type and count,
  // eight bytes in.
  EXPECT_EQ(orientation->valueOffset, orientation->entryOffset + 8);

  const std::optional<std::size_t> exif = block.SubIfd(*ifd0, kTagExifIfdPointer);
  ASSERT_TRUE(exif);
  EXPECT_EQ(block.Ascii(*block.Find(*exif, 0x9003)), "2024:02:29 08:15:00");
  const auto f = block.Rational(*block.Find(*exif, 0x829D));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->numerator, 28);
  EXPECT_EQ(f->denominator, 10);
  EXPECT_EQ(block.Rational(*block.Find(*exif, 0x9204))->numerator, -1);
  EXPECT_EQ(block.Unsigned(*block.Find(*exif, 0x8827)), 400u);
  EXPECT_FALSE(block.Find(*exif, 0x9209));
  EXPECT_FALSE(block.NextIfd(*ifd0)) << "IFD0 of the builder ends the chain";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ATiffBlock, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "BigEndian" : "LittleEndian";
});

TEST(ATiffBlockFromBadBytes, IsInvalidWithoutAByteOrderMarkOr42) {
  EXPECT_FALSE(TiffBlock(std::vector<uint8_t>{'I', 'I', 43, 0, 8, 0, 0, 0}).Valid());
  EXPECT_FALSE(TiffBlock(std::vector<uint8_t>{'X', 'X', 42, 0, 8, 0, 0, 0}).Valid());
  EXPECT_FALSE(TiffBlock(std::vector<uint8_t>{'I', 'I', 42}).Valid());
  EXPECT_FALSE(TiffBlock(std::vector<uint8_t>{}).Ifd0());
}

TEST(ATiffBlockFromBadBytes, NeverReadsAValuePastTheBlock) {
  std::vector<uint8_t> tiff = ExifBuilder(false).ascii(0x9003, "2024:02:29 08:15:00").tiff();
  const TiffBlock whole(tiff);
  const std::size_t exif = *whole.SubIfd(*whole.Ifd0(), kTagExifIfdPointer);
  const TiffEntry date = *whole.Find(exif, 0x9003);
  // Cut the block just inside the date's text: the entry is there, its value not.
  tiff.resize(*date.valueOffset + 4);
  const TiffBlock cut(tiff);
  const std::optional<TiffEntry> entry = cut.Find(exif, 0x9003);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->valueOffset);
  EXPECT_FALSE(cut.Ascii(*entry));
  EXPECT_FALSE(cut.Unsigned(*entry));
}

TEST(ATiffBlockFromBadBytes, StopsAtPointersOutsideTheBlockAndAtLoops) {
  Bytes b(false);
  // IFD0 at 8 with one entry, the Exif pointer aimed far past the end, and
  // the next-directory pointer aimed back at IFD0 itself.
  b.text(0, "II").u16(2, 42).u32(4, 8).u16(8, 1);
  // The entry fills bytes 10 to 21 and the next-directory pointer bytes 22 to 25, so the block is
  // 26 bytes long.
  b.u16(10, kTagExifIfdPointer).u16(12, kTiffTypeLong).u32(14, 1).u32(18, 0x7FFFFFF0).u32(22, 8);
  const TiffBlock block(b.data());
  ASSERT_TRUE(block.Ifd0());
  // SubIfd refuses the 0x7FFFFFF0 offset, and NextIfd refuses a pointer back to the directory it
  // came from.
  EXPECT_FALSE(block.SubIfd(8, kTagExifIfdPointer));
  EXPECT_FALSE(block.NextIfd(8));
}

TEST(ATiffBlockFromBadBytes, ReadsOnlyTheEntriesThatLieInsideTheBlock) {
  Bytes b(true);
  // A count of 60000 entries in a block that holds one.
  b.text(0, "MM").u16(2, 42).u32(4, 8).u16(8, 60000);
  // In big-endian order a one-count SHORT sits in the first two bytes of the value field, at 18.
  b.u16(10, kTagOrientation).u16(12, kTiffTypeShort).u32(14, 1).u16(18, 3);
  b.grow(24);
  const TiffBlock block(b.data());
  // Entries stops at the block's end instead of trusting the count, so only the one complete entry
  // comes back.
  const std::vector<TiffEntry> entries = block.Entries(8);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(block.Unsigned(entries[0]), 3u);
}

}  // namespace
}  // namespace tempoink
