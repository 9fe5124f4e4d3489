/*
 * Checks the JPEG codec, the BMP reader and writer, and the block reduction against made-up and
 * damaged pictures. JpegImage::FromBytes or FromFile reads the header and size, and Decode
 * produces a Bitmap at a chosen scale; both throw JpegError on bad input. DecodeBmp and EncodeBmp
 * convert between BMP bytes and a Bitmap, throwing BitmapError. ReduceBitmap averages pixel blocks
 * to the sizes Decode gives at its scales.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "platform/bitmap.h"
#include "platform/bmp_file.h"
#include "platform/jpeg_codec.h"
#include "platform/reduce.h"
#include "tests/support/damaged_photos.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using namespace test;

TEST(AJpegCodec, RoundTripsAnOddSizedPhotoWithinJpegNoise) {
  const Bitmap original = GradientBitmap(35, 39);
  const std::vector<uint8_t> bytes = EncodeJpeg(original, 95);
  ASSERT_GE(bytes.size(), 20u);
  // SOI and the 18-byte JFIF segment come first.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(bytes[3], 0xE0);
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
  const JpegImage image = JpegImage::FromBytes(bytes);
  EXPECT_EQ(image.Width(), 35);
  EXPECT_EQ(image.Height(), 39);
  const Bitmap decoded = image.Decode();
  ASSERT_EQ(decoded.Width(), 35);
  long total = 0;
  for (int y = 0; y < 39; ++y)
    for (int x = 0; x < 35 * 3; ++x) total += std::abs(decoded.ScanLine(y)[x] - original.ScanLine(y)[x]);
  // The mean absolute difference per 8-bit sample must stay under 4 at quality 95; a 35 x 39 size
  // also exercises partial blocks.
  EXPECT_LT(total / (35 * 39 * 3), 4);
}

TEST(AJpegCodec, TakesItsLargeBlocksFromTheProgramsMemoryHooks) {
  // A libjpeg built to call its memory functions inside itself would pass
  // our huge-page hooks by without a word; the program says so at start-up.
  EXPECT_TRUE(JpegMemoryHooksActive());
  std::ostringstream said;
  WarnIfJpegMemoryHooksInactive(said);
  EXPECT_EQ(said.str(), "");
}

TEST(AJpegCodec, EncodesOutputLargerThanItsFirstBuffer) {
  // Noise at quality 100 needs more than a byte a pixel.
  Bitmap noise(300, 300, 24);
  uint32_t x = 1;
  for (int y = 0; y < 300; ++y)
    for (int i = 0; i < 900; ++i) noise.ScanLine(y)[i] = static_cast<uint8_t>((x = x * 1664525 + 1013904223) >> 24);
  const std::vector<uint8_t> bytes = EncodeJpeg(noise, 100);
  // More than a byte a pixel plus 64 KiB; decoding it afterwards shows the grown output is whole.
  EXPECT_GT(bytes.size(), 300u * 300u + 65536u);
  EXPECT_EQ(JpegImage::FromBytes(bytes).Decode().Width(), 300);
}

TEST(AJpegCodec, DecodesAtTheFourScalesRoundingUp) {
  const JpegImage image = JpegImage::FromBytes(EncodeJpeg(GradientBitmap(41, 35), 90));
  // Scales 1, 2, 4 and 8 divide both sides rounding up: 41/2 is 20.5, giving 21, and 35/8 is
  // 4.375, giving 5.
  const std::pair<int, int> sizes[] = {{41, 35}, {21, 18}, {11, 9}, {6, 5}};
  int scale = 1;
  for (auto [w, h] : sizes) {
    const Bitmap b = image.Decode(scale);
    EXPECT_EQ(b.Width(), w) << scale;
    EXPECT_EQ(b.Height(), h) << scale;
    scale *= 2;
  }
  EXPECT_THROW(image.Decode(3), JpegError);
}

TEST(AJpegCodec, ReportsBrokenStreamsAsErrors) {
  EXPECT_THROW(JpegImage::FromBytes({}), JpegError);
  EXPECT_THROW(JpegImage::FromBytes({0x00, 0x01, 0x02}), JpegError);
  std::vector<uint8_t> random(500);
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_THROW(JpegImage::FromBytes(random), JpegError);
  // Cut in the middle of the scan: the header reads, the pixels do not.
  std::vector<uint8_t> cut = EncodeJpeg(GradientBitmap(256, 256), 100);
  // Three quarters of a 256 x 256 quality-100 file keeps the header but not the whole scan, so
  // FromBytes succeeds and Decode throws.
  cut.resize(cut.size() * 3 / 4);
  const JpegImage image = JpegImage::FromBytes(cut);
  EXPECT_THROW(image.Decode(), JpegError);
}

TEST(AJpegCodec, RefusesAnEnormousDeclaredSizeBeforeAllocating) {
  std::vector<uint8_t> bytes = EncodeJpeg(GradientBitmap(16, 16), 90);
  // Find the SOF0 segment and declare 60000 x 60000.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = 60000 >> 8, bytes[i + 6] = 60000 & 0xFF;
      bytes[i + 7] = 60000 >> 8, bytes[i + 8] = 60000 & 0xFF;
      break;
    }
  // FromBytes throws from the declared size alone, before any Decode could allocate 60000 x 60000
  // pixels.
  EXPECT_THROW(JpegImage::FromBytes(bytes), JpegError);
}

class ADamagedJpeg : public ::testing::TestWithParam<DamagedJpeg> {};

// Each of the decoder's warnings that means missing or wrong picture data
// ends the decoding, with the library's own words for it.
TEST_P(ADamagedJpeg, IsAnErrorNotAPictureWithAGreyPart) {
  const JpegImage image = JpegImage::FromBytes(GetParam().bytes);
  try {
    image.Decode();
    ADD_FAILURE() << "decoded as a whole picture";
  } catch (const JpegError& e) {
    // Each DamagedJpeg carries the exact message the thrown error must hold.
    EXPECT_STREQ(e.what(), GetParam().reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, ADamagedJpeg, ::testing::ValuesIn(DamagedJpegs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AJpegCodec, ReportsABadHuffmanCodeWhereTheDecoderMeetsIt) {
  const std::string path = std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg";
  try {
    JpegImage::FromFile(path).Decode();
    ADD_FAILURE() << "decoded as a whole picture";
  } catch (const JpegError& e) {
    EXPECT_STREQ(e.what(), "Corrupt JPEG data: bad Huffman code");
  }
}

TEST(AJpegCodec, AcceptsExtraneousBytesBeforeAMarker) {
  // Stray bytes before a marker do not end decoding, unlike the damage cases above; the whole 40 x
  // 30 picture comes back.
  const Bitmap b = JpegImage::FromBytes(JpegWithExtraneousBytes(40, 30)).Decode();
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.Height(), 30);
}

TEST(ABmpFile, RefusesAnRleStreamTooShortForItsDeclaredSizeBeforeAllocating) {
  // About 1 KB of runs declaring 15000 x 15000: refused at once.
  std::vector<uint8_t> runs;
  // Each pair is a run of 255 pixels, so 500 runs cover 127500 pixels against 225 million
  // declared; the one-second bound checks the refusal comes without filling the whole area.
  for (int i = 0; i < 500; ++i) runs.insert(runs.end(), {255, static_cast<uint8_t>(i)});
  const std::vector<uint8_t> bomb = RleBitmap(15000, 15000, runs);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(DecodeBmp(bomb.data(), bomb.size()), BitmapError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Deltas count as at most 255 x 255 pixels each: 400 of them cannot
  // describe 225 million.
  std::vector<uint8_t> deltas;
  // Each delta is escape 0, code 2 and a move of 255 right and 255 up; 400 of them reach at most
  // 26010000 pixels, still short of 225 million.
  for (int i = 0; i < 400; ++i) deltas.insert(deltas.end(), {0, 2, 255, 255});
  const std::vector<uint8_t> skipping = RleBitmap(15000, 15000, deltas);
  EXPECT_THROW(DecodeBmp(skipping.data(), skipping.size()), BitmapError);
}

TEST(ABmpFile, LoadsAnRleStreamWithDeltasThatDescribesItsArea) {
  // 6 x 4: a run, a delta over the rest of the row and into the next, runs
  // and ends of line for the rows above.
  const std::vector<uint8_t> runs = {3, 9, 0, 2, 1, 1, 2, 7, 0, 0, 6, 5, 0, 0, 6, 4, 0, 1};
  const std::vector<uint8_t> bytes = RleBitmap(6, 4, runs);
  const Bitmap b = DecodeBmp(bytes.data(), bytes.size());
  EXPECT_EQ(b.ScanLine(3)[0], 9);  // the bottom row
  EXPECT_EQ(b.ScanLine(3)[3], 0);  // skipped by the delta
  EXPECT_EQ(b.ScanLine(2)[0], 0);
  EXPECT_EQ(b.ScanLine(2)[4], 7);
  EXPECT_EQ(b.ScanLine(1)[5], 5);
  EXPECT_EQ(b.ScanLine(0)[2], 4);
}

TEST(ABmpFile, KeepsItsStoredDepthAndPalette) {
  Bitmap eight(13, 7, 8);
  // A grey palette: entry i holds i in each of its three colour bytes.
  for (int i = 0; i < 256; ++i) eight.Palette()[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i * 0x010101);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) eight.ScanLine(y)[x] = static_cast<uint8_t>(x * 10 + y);
  const std::vector<uint8_t> bytes = EncodeBmp(eight);
  const Bitmap back = DecodeBmp(bytes.data(), bytes.size());
  EXPECT_EQ(back.BitCount(), 8);
  EXPECT_EQ(back, eight);
}

TEST(ABmpFile, RoundTripsEveryDepthThroughTwentyFourBits) {
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    Bitmap b(9, 5, depth);
    for (std::size_t i = 0; i < b.Palette().size(); ++i) b.Palette()[i] = static_cast<uint32_t>(i * 0x0F0E0D);
    for (int y = 0; y < 5; ++y)
      for (std::size_t k = 0; k < b.Stride(); ++k)
        b.ScanLine(y)[k] = static_cast<uint8_t>(k * 13 + static_cast<std::size_t>(y));
    const std::vector<uint8_t> bytes = EncodeBmp(b);
    Bitmap back = DecodeBmp(bytes.data(), bytes.size());
    EXPECT_EQ(back.BitCount(), depth);
    // Compared after both go to 24 bits, so each depth is checked by the colours it stands for
    // rather than its stored bytes.
    Bitmap a24 = b, b24 = back;
    a24.ConvertTo24();
    b24.ConvertTo24();
    EXPECT_EQ(a24, b24) << depth;
  }
}

TEST(ABmpFile, ReadsTopDownRowsAndRle8) {
  // 2 x 2, 8 bits, RLE8: row 0 (bottom) = 1 1, row 1 = 2 3.
  Bytes b(false);
  // File header, then a 40-byte info header at 14: width 2 at 18, height 2 at 22, one plane, 8
  // bits at 28, and compression 1, RLE8, at 30. The pixels follow 1024 palette bytes.
  b.text(0, "BM").u32(10, 14 + 40 + 1024).u32(14, 40).u32(18, 2).u32(22, 2).u16(26, 1).u16(28, 8).u32(30, 1);
  const std::size_t pal = 54;
  for (int i = 0; i < 256; ++i) b.u32(pal + 4 * static_cast<std::size_t>(i), static_cast<uint32_t>(i));
  const std::size_t px = pal + 1024;
  // A run of two 1s, end of line, one 2, one 3, end of bitmap.
  const uint8_t rle[] = {2, 1, 0, 0, 1, 2, 1, 3, 0, 1};
  for (std::size_t i = 0; i < sizeof rle; ++i) b.u8(px + i, rle[i]);
  const Bitmap bmp = DecodeBmp(b.data().data(), b.size());
  // A positive height stores the bottom row first, while ScanLine counts from the top, so the
  // first stored row lands in ScanLine(1).
  EXPECT_EQ(bmp.ScanLine(1)[0], 1);  // the bottom row
  EXPECT_EQ(bmp.ScanLine(0)[0], 2);
  EXPECT_EQ(bmp.ScanLine(0)[1], 3);
}

TEST(ABmpFile, RefusesLyingAndHostileHeaders) {
  std::vector<uint8_t> good = EncodeBmp(GradientBitmap(8, 8));
  std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
  EXPECT_THROW(DecodeBmp(cut.data(), cut.size()), BitmapError);
  std::vector<uint8_t> huge = good;
  // Both sizes are little-endian: bytes 60 EA read as 0xEA60, which is 60000.
  huge[18] = 0x60, huge[19] = 0xEA;  // width 60000
  huge[22] = 0x60, huge[23] = 0xEA;  // height 60000
  EXPECT_THROW(DecodeBmp(huge.data(), huge.size()), BitmapError);
  std::vector<uint8_t> depth = good;
  depth[28] = 7;
  EXPECT_THROW(DecodeBmp(depth.data(), depth.size()), BitmapError);
  std::vector<uint8_t> offset = good;
  // A pixel-data offset of 0x7FFFFFFF, far past the end of the file.
  offset[10] = 0xFF, offset[11] = 0xFF, offset[12] = 0xFF, offset[13] = 0x7F;
  EXPECT_THROW(DecodeBmp(offset.data(), offset.size()), BitmapError);
  EXPECT_THROW(DecodeBmp(good.data(), 10), BitmapError);
}

TEST(AReduction, AveragesBlocksToTheDecoderSizes) {
  const Bitmap flat = FlatBitmap(41, 35, 77);
  const Bitmap quarter = ReduceBitmap(flat, 4);
  EXPECT_EQ(quarter.Width(), 11);
  EXPECT_EQ(quarter.Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 33; ++x) EXPECT_EQ(quarter.ScanLine(y)[x], 77);
  Bitmap two(2, 2, 24);
  two.ScanLine(0)[0] = 10, two.ScanLine(0)[3] = 20, two.ScanLine(1)[0] = 30, two.ScanLine(1)[3] = 40;
  // The first channel of the 2 x 2 block averages to (10+20+30+40)/4 = 25.
  EXPECT_EQ(ReduceBitmap(two, 2).ScanLine(0)[0], 25);
}

}  // namespace
}  // namespace tempoink
