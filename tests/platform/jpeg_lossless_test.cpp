/*
 * Tests RestampRegion, which re-encodes only the 8x8 blocks of a JPEG that lie in an MCU-aligned
 * pixel region and keeps every other quantised coefficient. It also tests AlignToMcus and the
 * layout ReadJpegLayout reports. readCoefficients pulls every block straight from libjpeg, so
 * changedBlocks can count the blocks that differ outside and inside the region; a restamp passes
 * when none outside change. Refusals are checked as well: grey input and unusable quantisation
 * tables throw, and damaged scan data throws JpegError but not JpegTablesError.
 */
#include "platform/jpeg_lossless.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;

// Reads a fixture from the lossless folder under TEMPOINK_TEST_DATA as a byte vector.
std::vector<uint8_t> fixture(const std::string& name) {
  const std::string s = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/lossless/" + name);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Every quantised coefficient of a stream, block by block, with the
// component's sampling, straight from the library.
struct Coefficients {
  // A component's sampling factors and its size in blocks; blocks holds blocksWide times
  // blocksHigh entries, row by row.
  struct Component {
    int hSamp, vSamp, blocksWide, blocksHigh;
    std::vector<std::array<JCOEF, DCTSIZE2>> blocks;
  };
  std::vector<Component> components;
  // The largest sampling factors over all components, used to turn a block index into a pixel
  // position.
  int maxH = 1, maxV = 1;
};

// jpeg_read_coefficients decodes every scan, those of a progressive stream included, into virtual
// block arrays without an inverse DCT, so the values compared are the stored quantised ones.
Coefficients readCoefficients(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
  Coefficients c;
  c.maxH = info.max_h_samp_factor, c.maxV = info.max_v_samp_factor;
  for (int ci = 0; ci < info.num_components; ++ci) {
    const jpeg_component_info& comp = info.comp_info[ci];
    Coefficients::Component out{comp.h_samp_factor,
                                comp.v_samp_factor,
                                static_cast<int>(comp.width_in_blocks),
                                static_cast<int>(comp.height_in_blocks),
                                {}};
    for (int row = 0; row < out.blocksHigh; ++row) {
      // Fetches one block row at a time; FALSE asks for read-only access.
      JBLOCKARRAY line = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[ci],
                                                         static_cast<JDIMENSION>(row), 1, FALSE);
      for (int x = 0; x < out.blocksWide; ++x) {
        std::array<JCOEF, DCTSIZE2> block;
        // A JBLOCK is DCTSIZE2 JCOEFs, so one memcpy copies a whole block.
        std::memcpy(block.data(), line[0][x], sizeof(JBLOCK));
        out.blocks.push_back(block);
      }
    }
    c.components.push_back(std::move(out));
  }
  jpeg_destroy_decompress(&info);
  return c;
}

// Blocks that differ between two streams, outside and inside a pixel region.
std::pair<int, int> changedBlocks(const Coefficients& a, const Coefficients& b, const PixelRect& r) {
  int outside = 0, inside = 0;
  for (std::size_t ci = 0; ci < a.components.size(); ++ci) {
    const auto& ca = a.components[ci];
    const auto& cb = b.components[ci];
    // One block of this component covers this many pixels.
    const int bw = 8 * a.maxH / ca.hSamp, bh = 8 * a.maxV / ca.vSamp;
    for (int y = 0; y < ca.blocksHigh; ++y)
      for (int x = 0; x < ca.blocksWide; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * ca.blocksWide + x);
        const bool same = ca.blocks[i] == cb.blocks[i];
        // A block is inside when its top-left pixel is; with an MCU-aligned region, each block
        // lies wholly on one side.
        const bool in = x * bw >= r.x && x * bw < r.x + r.width && y * bh >= r.y && y * bh < r.y + r.height;
        if (!same) (in ? inside : outside) += 1;
      }
  }
  return {outside, inside};
}

class ALosslessRestamp : public ::testing::TestWithParam<const char*> {};

TEST_P(ALosslessRestamp, ReencodesOnlyTheBlocksOfItsRegion) {
  const std::vector<uint8_t> source = fixture(GetParam());
  const JpegLayout layout = ReadJpegLayout(source);
  ASSERT_TRUE(layout.ycbcr);
  // A region reaching the right and bottom edges, where the MCUs are partial.
  const PixelRect region = AlignToMcus({50, 40, 30, 30}, layout);
  EXPECT_EQ(region.x % layout.mcuWidth, 0);
  EXPECT_EQ(region.x + region.width, 72);
  EXPECT_EQ(region.y + region.height, 56);
  int seen = 0;
  // The callback gets the region decoded as a BGR Bitmap and sets each red byte (index 2) in
  // place; the size it sees must equal the region.
  const EncodedJpeg out = RestampRegion(source, region, [&](Bitmap& part) {
    seen = part.Width() * part.Height();
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) part.ScanLine(y)[3 * x + 2] = 255;  // reddened
  });
  EXPECT_EQ(seen, region.width * region.height);
  const std::vector<uint8_t> bytes(out.bytes().begin(), out.bytes().end());
  // SOI, the APP0 marker and its length take six bytes, so bytes 6 to 9 are the APP0 identifier.
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
  const auto [outside, inside] = changedBlocks(readCoefficients(source), readCoefficients(bytes), region);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
  // And the region shows what was drawn.
  const Bitmap shown = JpegImage::FromBytes(bytes).Decode();
  // A pixel four in from the region's corner must decode strongly red.
  EXPECT_GT(shown.ScanLine(region.y + 4)[3 * (region.x + 4) + 2], 200);
}

// Names each instance by its fixture name up to the dot, such as s420.
INSTANTIATE_TEST_SUITE_P(Layouts, ALosslessRestamp,
                         ::testing::Values("s444.jpg", "s422.jpg", "s420.jpg", "progressive.jpg", "restart.jpg"),
                         [](const auto& info) {
                           const std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// An empty region must not call the callback and must change no block. grey.jpg has no YCbCr, so
// restamping it throws JpegError.
TEST(ALosslessRestamp, KeepsEveryBlockWithoutARegionAndRefusesGrey) {
  const std::vector<uint8_t> source = fixture("s420.jpg");
  const EncodedJpeg out = RestampRegion(source, {}, [](Bitmap&) { FAIL() << "nothing to change"; });
  const std::vector<uint8_t> bytes(out.bytes().begin(), out.bytes().end());
  EXPECT_EQ(changedBlocks(readCoefficients(source), readCoefficients(bytes), {}).first, 0);
  EXPECT_FALSE(ReadJpegLayout(fixture("grey.jpg")).ycbcr);
  EXPECT_THROW(RestampRegion(fixture("grey.jpg"), {0, 0, 16, 16}, [](Bitmap&) {}), JpegError);
}

// A zero quantisation value marks the tables unusable in the layout, and the restamp throws
// JpegTablesError instead of re-encoding.
TEST(ALosslessRestamp, RefusesQuantisationTablesAnEncoderCannotUse) {
  const std::string bytes = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/zero-quantisation-value.jpg");
  const std::vector<uint8_t> source(bytes.begin(), bytes.end());
  const JpegLayout layout = ReadJpegLayout(source);
  EXPECT_TRUE(layout.ycbcr);
  EXPECT_FALSE(layout.tablesUsable);
  EXPECT_THROW(RestampRegion(source, AlignToMcus({0, 0, 8, 4}, layout), [](Bitmap&) {}), JpegTablesError);
}

TEST(ALosslessRestamp, RefusesATableMadeUnusableBetweenScans) {
  // The header's tables are fine; the one that replaces them after the
  // first scan is not. Refused, not divided by.
  const std::string bytes = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/table-redefined-between-scans.jpg");
  const std::vector<uint8_t> source(bytes.begin(), bytes.end());
  const JpegLayout layout = ReadJpegLayout(source);
  ASSERT_TRUE(layout.ycbcr);
  ASSERT_TRUE(layout.tablesUsable);
  // The ASSERTs above prove the header's tables pass, so this throw can only come from the table
  // that arrives later.
  EXPECT_THROW(RestampRegion(source, AlignToMcus({0, 0, 16, 16}, layout), [](Bitmap&) {}), JpegTablesError);
}

// Only a JpegError other than JpegTablesError passes; returning normally or blaming the tables
// fails.
TEST(ALosslessRestamp, RefusesDamagedScanDataAsDamageNotAsTables) {
  const std::string bytes = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg");
  const std::vector<uint8_t> source(bytes.begin(), bytes.end());
  const JpegLayout layout = ReadJpegLayout(source);
  ASSERT_TRUE(layout.tablesUsable);
  try {
    RestampRegion(source, AlignToMcus({0, 0, 16, 16}, layout), [](Bitmap&) {});
    ADD_FAILURE() << "damaged scan data was read";
  } catch (const JpegTablesError&) {
    ADD_FAILURE() << "blamed on the tables";
  } catch (const JpegError&) {
  }
}

// The results show a 72x56 picture with 16x8 MCUs. {17,9,3,3} lies in the MCU at 16,8 of size
// 16x8, and the negative x clips to 0. y 50 falls back to 48 and is cut at 56, giving a height of
// 8, and x 80 is past the width, giving a width of 0.
TEST(AnMcuAlignment, GrowsToWholeMcusAndStaysInThePicture) {
  const JpegLayout layout{72, 56, 16, 8, 3, true, true};
  const PixelRect r = AlignToMcus({17, 9, 3, 3}, layout);
  EXPECT_EQ(r.x, 16);
  EXPECT_EQ(r.y, 8);
  EXPECT_EQ(r.width, 16);
  EXPECT_EQ(r.height, 8);
  const PixelRect edge = AlignToMcus({-10, 50, 200, 40}, layout);
  EXPECT_EQ(edge.x, 0);
  EXPECT_EQ(edge.width, 72);
  EXPECT_EQ(edge.y, 48);
  EXPECT_EQ(edge.height, 8);
  EXPECT_EQ(AlignToMcus({80, 0, 5, 5}, layout).width, 0);
}

}  // namespace
}  // namespace tempoink
