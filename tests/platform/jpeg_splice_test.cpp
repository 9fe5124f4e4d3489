/*
 * Tests SpliceRestartIntervals, which changes an MCU-aligned region of a JPEG that has restart
 * markers. It re-encodes only the restart intervals the region touches and copies the other
 * intervals' bytes. It returns nothing when a stream cannot be spliced this way, leaving the work
 * to RestampRegion. Sources come from EncodeWithRestarts, and readCoefficients and intervalsOf
 * read results back block by block and interval by interval. The cases check that blocks match
 * RestampRegion's, untouched intervals are byte-identical, and markers run RST0 to RST7 in order;
 * further tests cover refusals, an empty region, the passed-on error text and jpeginfo and djpeg.
 */
#include "platform/jpeg_splice.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/photo_fixtures.h"
#include "tests/support/restart_jpeg.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// h and v are the luma sampling factors and restart is the interval in MCUs; optimize asks for
// tables built from this picture's own symbols.
std::vector<uint8_t> encodeWithRestarts(const Bitmap& b, int restart, int h, int v, bool optimize = false) {
  return EncodeWithRestarts(b, restart, h, v, optimize);
}

// Every real block's coefficients, component by component, and how many
// warnings the library gave reading them.
struct Coefficients {
  // One list of blocks per component, each in raster order.
  std::vector<std::vector<std::array<JCOEF, DCTSIZE2>>> components;
  std::vector<std::pair<int, int>> blocks;  // wide, high
  // Warnings counted by the emit_message hook; zero means the library read the data without
  // complaint.
  long warnings = 0;
  unsigned restartInterval = 0;
};

Coefficients readCoefficients(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  // libjpeg reports warnings at level -1 and trace messages at 0 and above; this hook counts only
  // the warnings and prints nothing.
  err.emit_message = [](j_common_ptr c, int level) {
    if (level < 0) ++c->err->num_warnings;
  };
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
  Coefficients c;
  c.restartInterval = info.restart_interval;
  for (int ci = 0; ci < info.num_components; ++ci) {
    const jpeg_component_info& comp = info.comp_info[ci];
    c.blocks.emplace_back(comp.width_in_blocks, comp.height_in_blocks);
    c.components.emplace_back();
    for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
      JBLOCKARRAY line =
          (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[ci], row, 1, FALSE);
      for (JDIMENSION x = 0; x < comp.width_in_blocks; ++x) {
        std::array<JCOEF, DCTSIZE2> block;
        std::memcpy(block.data(), line[0][x], sizeof(JBLOCK));
        c.components.back().push_back(block);
      }
    }
  }
  jpeg_finish_decompress(&info);
  // Read after jpeg_finish_decompress, so the count takes in anything reported up to the end of
  // the stream.
  c.warnings = err.num_warnings;
  jpeg_destroy_decompress(&info);
  return c;
}

// The scan data between its markers; false when the markers are not
// RST0..7 in order ending with EOI.
bool intervalsOf(const std::vector<uint8_t>& b, std::vector<std::string>* out) {
  std::size_t at = 0;
  while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] == 0xDA)) at += 1;
  // The SOS length counts its own two bytes, so adding it plus two for the marker lands on the
  // first scan byte; a length of 12 moves 14 bytes.
  at += 2 + (b[at + 2] << 8 | b[at + 3]);
  std::size_t begin = at;
  for (; at + 1 < b.size(); ++at) {
    // Within scan data, 0xFF 0x00 is a stuffed byte and not a marker, so it does not split an
    // interval.
    if (b[at] != 0xFF || b[at + 1] == 0x00) continue;
    out->emplace_back(b.begin() + static_cast<std::ptrdiff_t>(begin), b.begin() + static_cast<std::ptrdiff_t>(at));
    // EOI ends the last interval and the walk succeeds.
    if (b[at + 1] == 0xD9) return true;
    // The k-th marker, counting from zero, must be RST(k mod 8), so D0 to D7 repeat.
    if (b[at + 1] != 0xD0 + (out->size() - 1) % 8) return false;
    begin = at + 2;
    // Together with the loop's increment, this steps past both marker bytes.
    at += 1;
  }
  return false;
}

// Sets the red byte of every BGR pixel of the part to 255.
void redden(Bitmap& part) {
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) part.ScanLine(y)[3 * x + 2] = 255;
}

struct SpliceCase {
  const char* name;
  // Picture size in pixels and the luma sampling factors; an MCU is 8h by 8v pixels.
  int width, height, h, v;
  int restart;  // MCUs; 0: one MCU row
  PixelRect region;
};
void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }

class ARestartSplice : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(ARestartSplice, CopiesTheUntouchedIntervalsAndKeepsEveryBlockOutsideTheRegion) {
  const SpliceCase& c = GetParam();
  const Bitmap photo = NoiseBitmap(c.width, c.height, 3);
  // Example: width 203 with h 2 gives 16-pixel MCUs and (203 + 15) / 16 = 13 MCUs per row.
  const int mcuW = 8 * c.h, mcusPerRow = (c.width + mcuW - 1) / mcuW;
  // restart 0 stands for one interval per MCU row.
  const std::vector<uint8_t> source = encodeWithRestarts(photo, c.restart ? c.restart : mcusPerRow, c.h, c.v);
  const JpegLayout layout = ReadJpegLayout(source);
  const PixelRect region = AlignToMcus(c.region, layout);

  const std::optional<SplicedJpeg> spliced = SpliceRestartIntervals(source, region, redden);
  ASSERT_TRUE(spliced);
  const std::vector<uint8_t> out = spliced->Joined();
  // Size() must agree with the joined bytes, and Encoded() must hold the same bytes.
  EXPECT_EQ(out.size(), spliced->Size());
  const EncodedJpeg held = spliced->Encoded();
  EXPECT_TRUE(std::equal(out.begin(), out.end(), held.bytes().begin(), held.bytes().end()));
  // Blocks: those of the whole-picture path, which keeps every block outside
  // the region (its own tests read them out); read without a warning.
  const EncodedJpeg whole = RestampRegion(source, region, redden);
  const Coefficients got = readCoefficients(out);
  EXPECT_EQ(got.warnings, 0);
  EXPECT_EQ(got.components, readCoefficients({whole.bytes().begin(), whole.bytes().end()}).components);
  // The region did change blocks, and the source's restart interval carries over.
  EXPECT_NE(got.components, readCoefficients(source).components);
  EXPECT_EQ(got.restartInterval, readCoefficients(source).restartInterval);
  // Intervals: as many, numbered in order, and all but those under the
  // region the source's own bytes.
  std::vector<std::string> before, after;
  ASSERT_TRUE(intervalsOf(source, &before));
  ASSERT_TRUE(intervalsOf(out, &after));
  ASSERT_EQ(after.size(), before.size());
  const int restart = static_cast<int>(got.restartInterval);
  const int mcuH = 8 * c.v;
  int copied = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    bool touched = false;
    // Interval k holds MCUs k*restart to (k+1)*restart - 1 in raster order. It counts as touched
    // when any of their top-left corners lies in the region; MCU numbers past the picture's last
    // land below it and never match.
    for (int m = static_cast<int>(k) * restart; m < static_cast<int>(k + 1) * restart; ++m) {
      // Example: with 13 MCUs per row and 16x16 MCUs, MCU 15 is at x 32, y 16.
      const int x = m % mcusPerRow * mcuW, y = m / mcusPerRow * mcuH;
      touched =
          touched || (x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height);
    }
    if (!touched) {
      EXPECT_EQ(after[k], before[k]) << k;
    }
    copied += !touched;
  }
  // At least one interval must be a plain copy, or the case tests no splicing.
  EXPECT_GT(copied, 0);
  // The encoder's opening, then the photo's tables.
  const std::vector<uint8_t> encoded = EncodeJpeg(photo, 90);
  // Twenty bytes span SOI (2 bytes) and a JFIF APP0 segment of marker plus 16-byte length.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20),
            std::vector<uint8_t>(encoded.begin(), encoded.begin() + 20));
  const Bitmap shown = JpegImage::FromBytes(out).Decode();
  EXPECT_GT(shown.ScanLine(region.y + 2)[3 * (region.x + 2) + 2], 200);
}

// In TwoAndAHalfRowsShortLastInterval, 25 MCUs per row over 19 rows make 475 MCUs, so intervals of
// 62 leave a last one of 41.
INSTANTIATE_TEST_SUITE_P(
    Intervals, ARestartSplice,
    ::testing::Values(SpliceCase{"OneMcuRowEachStampAtTheBottomRight", 203, 157, 2, 2, 0, {150, 120, 60, 40}},
                      SpliceCase{"EveryMcuStampInTheMiddle", 120, 90, 2, 1, 1, {30, 40, 25, 20}},
                      SpliceCase{"SevenMcusAcrossRowEndsTopLeft", 203, 157, 2, 2, 7, {0, 0, 40, 30}},
                      SpliceCase{"TwoAndAHalfRowsShortLastInterval", 200, 150, 1, 1, 62, {180, 130, 30, 30}},
                      SpliceCase{"FullSampledMarkerPerRowWideStamp", 99, 77, 1, 1, 0, {5, 60, 90, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each false return here tells the caller to take the whole-picture path instead.
TEST(ARestartSplice, LeavesToTheWholePicturePathWhatItCannotSplice) {
  const Bitmap photo = NoiseBitmap(96, 64, 5);
  const PixelRect region{16, 16, 16, 16};
  auto fixture = [](const char* name) {
    const std::string s = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/lossless/" + name);
    return std::vector<uint8_t>(s.begin(), s.end());
  };
  EXPECT_FALSE(SpliceRestartIntervals(fixture("s420.jpg"), region, redden));         // no markers
  EXPECT_FALSE(SpliceRestartIntervals(fixture("progressive.jpg"), region, redden));  // many scans
  EXPECT_FALSE(SpliceRestartIntervals(fixture("grey.jpg"), region, redden));         // one component
  EXPECT_TRUE(SpliceRestartIntervals(fixture("restart.jpg"),
                                     AlignToMcus({50, 40, 30, 30}, ReadJpegLayout(fixture("restart.jpg"))), redden));
  // A marker missing, or out of its order.
  std::vector<uint8_t> missing = encodeWithRestarts(photo, 1, 2, 2), swapped = missing;
  std::size_t firstMarker = 0;
  // Starts halfway through the bytes, well inside the scan data, to find a restart marker there.
  for (std::size_t i = missing.size() / 2; i + 1 < missing.size(); ++i)
    if (missing[i] == 0xFF && missing[i + 1] >= 0xD0 && missing[i + 1] <= 0xD7) {
      firstMarker = i;
      break;
    }
  ASSERT_GT(firstMarker, 0u);
  missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(firstMarker),
                missing.begin() + static_cast<std::ptrdiff_t>(firstMarker) + 2);
  // Renumbers that marker three steps on, mod 8, so RST2 would become RST5.
  swapped[firstMarker + 1] = static_cast<uint8_t>(0xD0 + (swapped[firstMarker + 1] - 0xD0 + 3) % 8);
  EXPECT_FALSE(SpliceRestartIntervals(missing, region, redden));
  EXPECT_FALSE(SpliceRestartIntervals(swapped, region, redden));
  // Optimised tables of a flat photo hold few symbols; a stamp needs others.
  const std::vector<uint8_t> flat = encodeWithRestarts(FlatBitmap(96, 64, 128), 6, 2, 2, true);
  EXPECT_FALSE(SpliceRestartIntervals(flat, region, [](Bitmap& part) {
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width() * 3; ++x) part.ScanLine(y)[x] = static_cast<uint8_t>((x * 37 + y * 101) % 256);
  }));
  // The same photo takes a change that needs no new symbol.
  EXPECT_TRUE(SpliceRestartIntervals(flat, region, [](Bitmap&) {}));
  // Blocks beside the stamp's that its tables cannot code again, though
  // they decode: the whole-picture path writes a stream that decodes.
  const std::vector<uint8_t> lacking =
      ReadBytes(std::string(TEMPOINK_TEST_DATA) + "/damaged/restart-table-lacks-a-code.jpg");
  const PixelRect stamp = AlignToMcus({32, 22, 20, 20}, ReadJpegLayout(lacking));
  const auto whiten = [](Bitmap& part) {
    std::memset(part.ScanLine(0), 255, static_cast<std::size_t>(part.Width()) * 3);
  };
  EXPECT_NO_THROW(JpegImage::FromBytes(lacking).Decode());
  EXPECT_FALSE(SpliceRestartIntervals(lacking, stamp, whiten));
  const EncodedJpeg whole = RestampRegion(lacking, stamp, whiten);
  EXPECT_NO_THROW(JpegImage::FromBytes({whole.bytes().begin(), whole.bytes().end()}).Decode());
}

TEST(ARestartSplice, CopiesEverythingWithoutARegionAndPassesOnTheDecodersReason) {
  const std::vector<uint8_t> source = encodeWithRestarts(NoiseBitmap(64, 48, 9), 4, 2, 2);
  // With an empty region the callback must not run and every interval is copied.
  const std::optional<SplicedJpeg> same = SpliceRestartIntervals(source, {}, [](Bitmap&) { FAIL(); });
  ASSERT_TRUE(same);
  std::vector<std::string> before, after;
  ASSERT_TRUE(intervalsOf(source, &before));
  ASSERT_TRUE(intervalsOf(same->Joined(), &after));
  EXPECT_EQ(after, before);
  // Written in few pieces: the opening, the tables and one run of the scan.
  int pieces = 0;
  // WriteTo hands the output to the sink in spans; counting the calls bounds how many pieces it is
  // cut into.
  same->WriteTo([&](std::span<const uint8_t>) { return ++pieces > 0; });
  EXPECT_LE(pieces, 3 + 8);
  // Damage inside an interval under the region: the decoder's own words.
  const std::string damaged = ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg");
  const std::vector<uint8_t> bytes(damaged.begin(), damaged.end());
  try {
    // The region covers the whole picture, so the damaged interval must be decoded and libjpeg's
    // message reaches the JpegError.
    SpliceRestartIntervals(bytes, AlignToMcus({0, 0, 64, 48}, ReadJpegLayout(bytes)), redden);
    FAIL() << "damaged data was spliced";
  } catch (const JpegError& e) {
    EXPECT_STREQ(e.what(), "Corrupt JPEG data: bad Huffman code");
  }
}

// What a command prints on its standard output and error, and whether it
// ended well.
std::pair<std::string, bool> runTool(const std::string& command) {
  // Error output is merged into the pipe, so both streams are captured; pclose gives 0 only when
  // the command exited with status zero.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {"cannot run " + command, false};
  std::string said;
  char chunk[512];
  // Appends 512-byte chunks until fread returns 0 at the end of the output.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, n);
  return {said, ::pclose(pipe) == 0};
}

// jpeginfo and djpeg must be runnable from the shell; if either is missing, its exit status fails
// the check.
TEST(ARestartSplice, WritesAStreamThatJpeginfoAndDjpegFindWhole) {
  const std::vector<uint8_t> source = encodeWithRestarts(NoiseBitmap(203, 157, 4), 13, 2, 2);
  const std::optional<SplicedJpeg> spliced =
      SpliceRestartIntervals(source, AlignToMcus({100, 100, 50, 30}, ReadJpegLayout(source)), redden);
  ASSERT_TRUE(spliced);
  TempDir dir;
  const std::string path = dir.write("spliced.jpg", spliced->Joined());
  const auto [said, ok] = runTool("jpeginfo -c " + path);
  EXPECT_TRUE(ok) << said;
  EXPECT_NE(said.find(" OK"), std::string::npos) << said;
  EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
  // djpeg warns of corrupt data on its error output and still ends well.
  const auto [warned, decoded] = runTool("djpeg -outfile /dev/null " + path);
  EXPECT_TRUE(decoded) << warned;
  // Since error output is merged in, an empty text means djpeg printed no warning at all.
  EXPECT_EQ(warned, "");
}

}  // namespace
}  // namespace tempoink
