/*
 * Checks that recoding a JPEG in strips, with a row change applied to a band of rows, writes
 * exactly the bytes that encoding the whole changed picture gives. It also checks that a JpegFile
 * keeps its head, size, layout and snapshot, that non-photos and damaged data throw JpegError, and
 * that failures from the output or the change reach the caller. Helpers read byte buffers through
 * an in-memory descriptor, collect the strips into one vector, and mark rows by their place in the
 * picture.
 */
#include "platform/jpeg_stream.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/damaged_photos.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Joins a name under the TEMPOINK_TEST_DATA folder, so cases can name files like
// "lossless/s420.jpg".
std::string testData(const std::string& name) { return std::string(TEMPOINK_TEST_DATA) + "/" + name; }

// A JPEG file over bytes in memory, read through a descriptor as any file.
JpegFile fileOf(const std::vector<uint8_t>& bytes) {
  // The write leaves the descriptor's offset at the end, and nothing rewinds it before
  // FromDescriptor takes it.
  const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return JpegFile::FromDescriptor(fd);
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  const std::string s = ReadAll(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// What the strips add up to.
std::vector<uint8_t> recoded(const JpegFile& file, int quality, const RowChange& rows,
                             ChromaSampling sampling = ChromaSampling::S420) {
  std::vector<uint8_t> out;
  // Strips are appended in the order they arrive. Returning true accepts them; returning false
  // makes the recoder throw std::system_error, as the output-failure test shows.
  RecodeJpegInStrips(file, quality, sampling, rows, [&](std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  });
  return out;
}

// A change that depends on where each row lies in the picture: right only
// when every batch of rows is handed over with its true first row.
void markRows(Bitmap& rows, int firstRow) {
  for (int y = 0; y < rows.Height(); ++y) {
    uint8_t* px = rows.ScanLine(y);
    const int row = firstRow + y;
    // Row 9 starts at x = 63 % 5 = 3 and sets the middle byte of every third pixel to 9*13 + x,
    // which is 120 at x = 3. Row 10 starts at x = 0 with 130. A batch handed over with a wrong
    // first row marks other pixels with other values.
    for (int x = (row * 7) % 5; x < rows.Width(); x += 3) px[3 * x + 1] = static_cast<uint8_t>(row * 13 + x);
  }
}

struct StripCase {
  const char* name;
  std::string file;  // under tests/data
  // top and bottom bound the changed rows, bottom excluded, and may lie outside the picture.
  // maxRows limits how many rows one call of the change gets.
  int top, bottom, maxRows;
  ChromaSampling sampling;  // of the output
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class AStripTranscoding : public ::testing::TestWithParam<StripCase> {};

TEST_P(AStripTranscoding, WritesTheBytesOfTheWholePictureEncodedAfterTheSameChange) {
  const StripCase& c = GetParam();
  const std::vector<uint8_t> bytes = fileBytes(testData(c.file));
  const JpegFile file = fileOf(bytes);
  Bitmap whole = JpegImage::FromBytes(bytes).Decode();
  ASSERT_EQ(file.Decode(), whole);
  // The reference clamps the range to the picture, so a range past either edge changes only rows
  // that exist.
  const int top = std::max(0, c.top), bottom = std::min(whole.Height(), c.bottom);
  for (int y = top; y < bottom; ++y) {
    // Each row goes to markRows alone, as a one-row bitmap with its true y, so the expected
    // picture never depends on batching.
    Bitmap row(whole.Width(), 1, 24);
    std::memcpy(row.ScanLine(0), whole.ScanLine(y), static_cast<std::size_t>(whole.Width()) * 3);
    markRows(row, y);
    std::memcpy(whole.ScanLine(y), row.ScanLine(0), static_cast<std::size_t>(whole.Width()) * 3);
  }
  const std::vector<uint8_t> expected = EncodeJpeg(whole, 88, c.sampling);
  // The RowChange is {top, bottom, maxRows, change}. The strips must match the whole-picture
  // encode byte for byte.
  EXPECT_EQ(recoded(file, 88, {c.top, c.bottom, c.maxRows, markRows}, c.sampling), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AStripTranscoding,
    ::testing::Values(
        StripCase{"Sampling420RowsInOneBatch", "lossless/s420.jpg", 9, 41, 0, ChromaSampling::S420},
        StripCase{"Sampling422RowsInBatchesOfFiveKept", "lossless/s422.jpg", 3, 55, 5, ChromaSampling::S422},
        StripCase{"Sampling444RowsToTheBottomKept", "lossless/s444.jpg", 50, 56, 4, ChromaSampling::S444},
        StripCase{"GreyRowsPastBothEdgesAt444", "lossless/grey.jpg", -5, 90, 7, ChromaSampling::S444},
        StripCase{"RestartMarkersNoRowsAt440", "lossless/restart.jpg", 0, 0, 0, ChromaSampling::S440},
        StripCase{"ProgressiveFirstRowOnlyAt411", "lossless/progressive.jpg", 0, 1, 0, ChromaSampling::S411},
        StripCase{"CameraPhotoWithExif", "photos/Canon.jpg", 100, 131, 16, ChromaSampling::S420}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AJpegFile, KeepsItsHeadAndReadsTheLayoutWithoutTheWholeFile) {
  const std::vector<uint8_t> bytes = fileBytes(testData("photos/Canon.jpg"));
  const JpegFile file = JpegFile::Open(testData("photos/Canon.jpg"));
  EXPECT_EQ(file.FileSize(), bytes.size());
  const JpegLayout& layout = file.Layout();
  EXPECT_TRUE(layout.singleScan);
  EXPECT_TRUE(CanRecodeInStrips(layout));
  // Everything up to the first scan's data, as the file has it.
  const std::size_t sos = FindMarker(bytes, 0xDA);
  ASSERT_GT(file.Head().size(), sos + 2);
  EXPECT_TRUE(std::equal(file.Head().begin(), file.Head().end(), bytes.begin()));
  EXPECT_FALSE(JpegFile::Open(testData("lossless/progressive.jpg")).Layout().singleScan);
  EXPECT_FALSE(CanRecodeInStrips(JpegFile::Open(testData("lossless/progressive.jpg")).Layout()));
  // The file's bytes as they stand, from anywhere, and its state when opened.
  EXPECT_EQ(file.ReadAt(bytes.size() - 10, 100), std::vector<uint8_t>(bytes.end() - 10, bytes.end()));
  ASSERT_TRUE(file.Snapshot());
  EXPECT_EQ(file.Snapshot()->size, static_cast<int64_t>(bytes.size()));
}

TEST(AJpegFile, RefusesWhatIsNoPhotoFile) {
  TempDir dir;
  EXPECT_THROW(JpegFile::Open(dir.file("missing.jpg")), JpegError);
  EXPECT_THROW(JpegFile::Open(dir.path()), JpegError);
  EXPECT_THROW(JpegFile::Open(dir.write("empty.jpg", "")), JpegError);
  EXPECT_THROW(JpegFile::Open(dir.write("text.jpg", "not a photo at all")), JpegError);
}

TEST(AStripTranscoding, StopsAtADamagedStripWithTheDecodersReason) {
  const JpegFile file = JpegFile::Open(testData("damaged/bad-huffman-code.jpg"));
  std::size_t written = 0;
  try {
    RecodeJpegInStrips(file, 88, ChromaSampling::S420, {}, [&](std::span<const uint8_t> bytes) {
      written += bytes.size();
      return true;
    });
    FAIL() << "a damaged photo was recoded";
  } catch (const JpegError& e) {
    EXPECT_STREQ(e.what(), "Corrupt JPEG data: bad Huffman code");
  }
  // Each damaged sample from the support list, read through a descriptor, must throw JpegError.
  for (const DamagedJpeg& damaged : DamagedJpegs()) {
    const JpegFile broken = fileOf(damaged.bytes);
    EXPECT_THROW(recoded(broken, 88, {}), JpegError) << damaged.name;
  }
}

TEST(AStripTranscoding, PassesOnTheOutputsFailureAndTheChangesException) {
  const JpegFile file = fileOf(JpegBytes(64, 48));
  try {
    RecodeJpegInStrips(file, 88, ChromaSampling::S420, {}, [](std::span<const uint8_t>) {
      errno = ENOSPC;
      return false;
    });
    FAIL() << "a failed output went unnoticed";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOSPC);
  }
  const RowChange failing{0, 10, 0, [](Bitmap&, int) { throw std::runtime_error("the font cannot draw it"); }};
  // An exception thrown by the row change leaves the recoding as a std::runtime_error.
  EXPECT_THROW(recoded(file, 88, failing), std::runtime_error);
}

}  // namespace
}  // namespace tempoink
