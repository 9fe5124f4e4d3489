/*
 * Checks the stamp mark: a JPEG comment segment whose text comes from kStampComment, followed by
 * one 0 byte the encoder leaves there. As the cases show, HasStampMark and both FileHasStampMark
 * forms walk the segments from SOI by their lengths, skip fill bytes and restart markers, and stop
 * at the scan or at anything that is no marker, so a mark counts only in the header. WriteJpegFile
 * writes one mark after the source header and drops any the source brings. WithoutStampMarks,
 * DropStampMarks and IsStampMarkSegment recognize or remove marks in a header and in segment
 * lists.
 */
#include "output/stamp_mark.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/save_file.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

using ByteVec = std::vector<uint8_t>;

// Concatenates into the copy a, so cases read as kSoi + segment + ... without changing the
// constants.
ByteVec operator+(ByteVec a, const ByteVec& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A segment: FF marker, the length (itself included) and the payload.
ByteVec segment(uint8_t marker, const std::string& payload) {
  // The length field counts its own two bytes: an 11-byte payload gives 13, written big-endian as
  // 00 0D; 65533 is the largest payload whose length, 65535, fits 16 bits.
  const std::size_t length = payload.size() + 2;
  ByteVec s(4 + payload.size());
  s[0] = 0xFF;
  s[1] = marker;
  s[2] = static_cast<uint8_t>(length >> 8);
  s[3] = static_cast<uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), s.begin() + 4);
  return s;
}

const ByteVec kSoi = {0xFF, 0xD8};
// Start of scan with a length of 2, two data bytes, then EOI.
const ByteVec kScan = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
// kStampComment's bytes alone; the length field inside them covers one byte more, the 0 that
// kWrittenMark adds.
const ByteVec kMark(reinterpret_cast<const uint8_t*>(kStampComment),
                    reinterpret_cast<const uint8_t*>(kStampComment) + kStampCommentSize);
// The mark as written: the comment bytes and the encoder's 20th byte (0).
const ByteVec kWrittenMark = kMark + ByteVec{0x00};
// Minimal APP1 and APP0 segments for the mark to follow, each built with a correct length.
const ByteVec kExif = segment(0xE1, std::string("Exif\0\0II*\0", 10));
const ByteVec kJfif = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

// name becomes the gtest case name; marked is the answer every lookup form must give.
struct MarkCase {
  const char* name;
  ByteVec bytes;
  bool marked;
};

class TheMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TheMark, IsFoundAmongTheHeaderSegmentsOnly) {
  const MarkCase& c = GetParam();
  EXPECT_EQ(HasStampMark(c.bytes), c.marked);
  TempDir dir;
  const std::string path = dir.write("a.jpg", c.bytes);
  EXPECT_EQ(FileHasStampMark(path), c.marked);
  // The open-file form reads with pread and leaves the file position alone.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Position 3 is set first so that a read moving the offset would show in the check after it.
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  EXPECT_EQ(FileHasStampMark(fd), c.marked);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  ::close(fd);
}

// Found after Exif or JFIF, for a comment of another version, past fill bytes and a restart marker
// and past two segments of the largest length; not found in another program's comment, in another
// marker's segment, when the length ends the text early, behind SOS, after bytes that are no
// marker, past a length below 2, without SOI, in a cut file or in empty input.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheMark,
    ::testing::Values(MarkCase{"AfterExif", kSoi + kExif + kWrittenMark + kScan, true},
                      MarkCase{"AfterJfif", kSoi + kJfif + kWrittenMark + kScan, true},
                      MarkCase{"OfAnotherVersion", kSoi + segment(0xFE, "Tempoink v1.0") + kScan, true},
                      MarkCase{"AfterFillBytesAndRestartMarkers",
                               kSoi + ByteVec{0xFF, 0xFF, 0xFF, 0xD0} + kWrittenMark + kScan, true},
                      MarkCase{"BehindLargeSegments",
                               kSoi + segment(0xE2, std::string(65533, 'x')) + segment(0xE2, std::string(65533, 'y')) +
                                   kWrittenMark + kScan,
                               true},
                      MarkCase{"NoneInAPlainEncoderOutput", kSoi + kJfif + kScan, false},
                      MarkCase{"AnotherProgramsComment", kSoi + segment(0xFE, "Created with something") + kScan, false},
                      MarkCase{"TheTextInAnotherSegment", kSoi + segment(0xE1, "Tempoink v0.32 ") + kScan, false},
                      MarkCase{"TheTextCutShortByTheLength",
                               kSoi + segment(0xFE, "Tempoink") + ByteVec{' ', 'v'} + kScan, false},
                      MarkCase{"AMarkInsideTheScanData",
                               kSoi + ByteVec{0xFF, 0xDA, 0x00, 0x02} + kWrittenMark + ByteVec{0xFF, 0xD9}, false},
                      MarkCase{"AMarkAfterBytesThatAreNoMarker", kSoi + ByteVec{0x00, 0x01} + kWrittenMark, false},
                      MarkCase{"AMarkPastABrokenLength", kSoi + ByteVec{0xFF, 0xE1, 0x00, 0x01} + kWrittenMark, false},
                      MarkCase{"NotAJpeg", ByteVec{'B', 'M'} + kWrittenMark, false},
                      MarkCase{"ACutFile", kSoi + ByteVec{0xFF, 0xFE, 0x00}, false}, MarkCase{"Empty", {}, false}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST(TheMark, IsWhatTheWriterPutsIntoEveryJpegOnce) {
  // Encoder output: SOI, JFIF, a table segment of length 2 and the scan.
  const ByteVec encoded = kSoi + kJfif + ByteVec{0xFF, 0xDB, 0x00, 0x02} + kScan;
  TempDir dir;
  // With a header, the encoder's SOI and JFIF are dropped and the mark follows the header.
  ASSERT_TRUE(WriteJpegFile(dir.file("a.jpg"), kSoi + kExif, encoded, {}, std::nullopt));
  EXPECT_TRUE(FileHasStampMark(dir.file("a.jpg")));
  ASSERT_TRUE(WriteJpegFile(dir.file("b.jpg"), {}, encoded, {}, std::nullopt));
  EXPECT_TRUE(FileHasStampMark(dir.file("b.jpg")));
  // Without a header the JFIF segment stays first and the mark follows it.
  const std::string plain = ReadAll(dir.file("b.jpg"));
  // Without a header SOI and JFIF, 20 bytes, stay, and the 20-byte written mark comes right after
  // them.
  EXPECT_EQ(plain.substr(0, 20), std::string(encoded.begin(), encoded.begin() + 20));
  EXPECT_EQ(plain.substr(20, 20), std::string(kWrittenMark.begin(), kWrittenMark.end()));
  // A mark the source brings, in its header or among the segments carried,
  // is not written a second time.
  const ByteVec icc = segment(0xE2, "ICC_PROFILE");
  const std::vector<std::span<const uint8_t>> carried = {kWrittenMark, icc};
  ASSERT_TRUE(WriteJpegFile(dir.file("c.jpg"), kSoi + kWrittenMark + kExif, encoded, carried, std::nullopt));
  const std::string again = ReadAll(dir.file("c.jpg"));
  const std::string mark(kWrittenMark.begin(), kWrittenMark.end());
  // find and rfind meet only when the mark is in the file once.
  EXPECT_EQ(again.find(mark), again.rfind(mark));
  // The header loses its mark, one mark follows the Exif segment, the carried ICC segment follows
  // without its mark, then the encoder output past SOI and JFIF.
  EXPECT_EQ(again, std::string(kSoi.begin(), kSoi.end()) + std::string(kExif.begin(), kExif.end()) + mark +
                       std::string(icc.begin(), icc.end()) + std::string(encoded.begin() + 20, encoded.end()));
}

TEST(TheMark, IsNeverLookedForInAFolderOrAPipe) {
  TempDir dir;
  const std::string fifo = dir.file("pipe.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(FileHasStampMark(fifo));  // returns at once: nothing writes to the pipe
  EXPECT_FALSE(FileHasStampMark(dir.path()));
  EXPECT_FALSE(FileHasStampMark(dir.file("missing.jpg")));
  // -1 is no open descriptor and also answers false.
  EXPECT_FALSE(FileHasStampMark(-1));
}

TEST(AHeaderWithoutMarks, KeepsEveryOtherByte) {
  const ByteVec other = segment(0xFE, "a camera's comment");
  // Both marks go wherever they stand; another program's comment stays.
  EXPECT_EQ(WithoutStampMarks(kSoi + kWrittenMark + kExif + kWrittenMark + other), kSoi + kExif + other);
  EXPECT_EQ(WithoutStampMarks(kSoi + kExif + other), kSoi + kExif + other);
  // What cannot be walked stays as it is, marks included.
  const ByteVec cut = kSoi + kExif + ByteVec{0xFF, 0xFE, 0x00, 0x40, 'T'};
  EXPECT_EQ(WithoutStampMarks(cut), cut);
  const ByteVec junk = kSoi + ByteVec{0x00} + kWrittenMark;
  EXPECT_EQ(WithoutStampMarks(junk), junk);
  const ByteVec notJpeg = ByteVec{'B', 'M'} + kWrittenMark;
  EXPECT_EQ(WithoutStampMarks(notJpeg), notJpeg);
  EXPECT_TRUE(WithoutStampMarks({}).empty());
}

TEST(ASegmentList, LosesItsMarksAndKeepsItsOrder) {
  const ByteVec a = segment(0xE2, "ICC_PROFILE"), b = segment(0xFE, "camera"), c = segment(0xED, "Photoshop 3.0");
  std::vector<ByteVec> owned = {kWrittenMark, a, b, segment(0xFE, "Tempoink v9"), c};
  // The written mark and a comment of another version both go: 2 removed, the rest in their order.
  EXPECT_EQ(DropStampMarks(owned), 2u);
  EXPECT_EQ(owned, (std::vector<ByteVec>{a, b, c}));

  // Spans are removed, not copied: the two left still point at a and c.
  std::vector<std::span<const uint8_t>> views = {a, kWrittenMark, c};
  EXPECT_EQ(DropStampMarks(views), 1u);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].data(), a.data());
  EXPECT_EQ(views[1].data(), c.data());

  struct Carried {
    int order;
    ByteVec bytes;
  };
  std::vector<Carried> carried = {{1, a}, {2, kWrittenMark}};
  // The projection gives each element's bytes, so any element type can be filtered; order shows
  // which one survived.
  EXPECT_EQ(DropStampMarks(carried, [](const Carried& s) -> const ByteVec& { return s.bytes; }), 1u);
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].order, 1);
}

TEST(ASegment, IsTheMarkOnlyWhenItsLengthHoldsTheText) {
  EXPECT_TRUE(IsStampMarkSegment(kWrittenMark));
  // Bytes past the declared length are ignored.
  EXPECT_TRUE(IsStampMarkSegment(kMark + ByteVec{0x00, 0xFF, 0xD9}));  // followed by more bytes
  EXPECT_FALSE(IsStampMarkSegment(kMark));                             // one byte short of its length
  EXPECT_FALSE(IsStampMarkSegment(segment(0xFE, "Tempoink")));
  EXPECT_FALSE(IsStampMarkSegment(segment(0xFE, "tempoink v1")));
  EXPECT_FALSE(IsStampMarkSegment(segment(0xE1, "Tempoink v1")));
  EXPECT_FALSE(IsStampMarkSegment({}));
}

}  // namespace
}  // namespace tempoink
