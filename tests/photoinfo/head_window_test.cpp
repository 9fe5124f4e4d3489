/*
 * Checks how HeadWindow reads a file's leading bytes: integers and singles in either byte order,
 * runs of decimal digits, and searches for a signature. Any byte outside the window, or past the
 * end of a short file, reads as zero instead of failing. The expectations below therefore pin down
 * which bytes of a read that straddles an edge survive.
 */
#include "photoinfo/head_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_names.h"
namespace tempoink {
namespace {

// The window covers exactly the string's bytes, so 8192-byte strings fill the window and two-byte
// strings act as a short file.
HeadWindow windowOf(const std::string& bytes) {
  return HeadWindow(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(AHeadWindow, ReadsIntegersInBothByteOrders) {
  HeadWindow w = windowOf("\x12\x34\x56\x78\xFF\xFF\xFF\xFE");
  EXPECT_EQ(w.ReadU16(0, true), 0x1234);
  EXPECT_EQ(w.ReadU16(0, false), 0x3412);
  EXPECT_EQ(w.ReadU32(0, true), 0x12345678);
  EXPECT_EQ(w.ReadU32(0, false), 0x78563412);
  EXPECT_EQ(w.ReadU32(4, true), -2);  // used as a signed value
}

TEST(AHeadWindow, ReadsZeroOutsideTheWindowAndPastAShortFile) {
  HeadWindow w = windowOf(std::string(8192, '\xAB'));
  EXPECT_EQ(w.ReadU16(-1, true), 0xAB);  // the byte at -1 reads as zero
  // At -2 the first two bytes fall outside and read as zero, so big-endian gives 00 00 AB AB.
  EXPECT_EQ(w.ReadU32(-2, true), 0x0000ABAB);
  // At 8190 the last two bytes lie past the window, giving AB AB 00 00.
  EXPECT_EQ(w.ReadU32(8190, true), static_cast<int32_t>(0xABAB0000));
  // Offsets near the int64 limits land wholly outside the window and read as zero.
  EXPECT_EQ(w.ReadU32(INT64_MIN, false), 0);
  EXPECT_EQ(w.ReadU32(INT64_MAX - 1, false), 0);
  // A number run that starts past the window reads as zero.
  EXPECT_EQ(w.ReadNumberAt(8192), 0);
  HeadWindow shortFile = windowOf("AB");
  // Offset 1 holds 'B' (0x42) and offset 2 does not exist, so big-endian gives 0x4200.
  EXPECT_EQ(shortFile.ReadU16(1, true), 0x4200);
  // bytesRead reports the bytes actually held, not the window's full size.
  EXPECT_EQ(shortFile.bytesRead(), 2u);
}

TEST(AHeadWindow, ReadsSinglesInBothByteOrders) {
  // 40 E0 00 00 is 7.0 as a big-endian single, and the second copy is stored reversed. The
  // explicit length keeps the zero bytes in the string.
  HeadWindow w = windowOf(std::string("\x40\xE0\x00\x00\x00\x00\xE0\x40", 8));
  EXPECT_FLOAT_EQ(w.ReadF32(0, true), 7.0f);
  EXPECT_FLOAT_EQ(w.ReadF32(4, false), 7.0f);
}

// The text placed after a leading '#', whether a decimal point may be taken, and the number
// expected.
struct NumberCase {
  const char* text;
  bool point;
  double expected;
};

// Lets gtest show a case by its text instead of its raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"' << (c.point ? " with a point" : ""); }

class ANumberRun : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ANumberRun, ReadsAsADecimalNumber) {
  // The '#' puts the run at offset 1, so offset 0 is never part of it.
  HeadWindow w = windowOf(std::string("#") + GetParam().text);
  EXPECT_DOUBLE_EQ(w.ReadNumberAt(1, GetParam().point), GetParam().expected) << GetParam().text;
}

// A run stops at the first byte it cannot take. A sign counts only before digits, and a point
// counts only when allowed and only once: "1.2.3" gives 1.2, "2.8F" without a point gives 2, and
// "-" alone gives 0.
INSTANTIATE_TEST_SUITE_P(
    Runs, ANumberRun,
    ::testing::Values(NumberCase{"2003:01", false, 2003}, NumberCase{"-1,", false, -1}, NumberCase{"2.8F", true, 2.8},
                      NumberCase{"2.8F", false, 2}, NumberCase{"x12", false, 0}, NumberCase{"", false, 0},
                      NumberCase{"-", false, 0}, NumberCase{"1-2", false, 1}, NumberCase{"1.2.3", true, 1.2},
                      NumberCase{"2003-01-02", false, 2003}, NumberCase{".5", true, 0.5}),
    [](const auto& info) { return test::NameOf(info.param.text) + (info.param.point ? "_WithPoint" : ""); });

TEST(AHeadWindow, ReadsAnEndlessRunOfDigitsAsAnInfiniteNumber) {
  HeadWindow w = windowOf(std::string(8192, '9'));
  // 8192 nines overflow a double to infinity rather than stopping early.
  EXPECT_TRUE(std::isinf(w.ReadNumberAt(0)));
}

TEST(AHeadWindow, FindsTheFirstOccurrenceFromOffsetOneOn) {
  std::string bytes = "Exif....Exif";
  bytes.resize(8192, '\0');
  // TAIL ends on the window's last byte, and TAILS would need one byte more, so it is not found.
  bytes.replace(8188, 4, "TAIL");
  HeadWindow w = windowOf(bytes);
  EXPECT_EQ(w.Find("Exif"), 8);  // offset 0 is not searched
  EXPECT_EQ(w.Find("TAIL"), 8188);
  // Not found reads as 0, the same value as offset 0, which is never searched.
  EXPECT_EQ(w.Find("TAILS"), 0);
  EXPECT_EQ(w.Find("JFIF"), 0);
}

}  // namespace
}  // namespace tempoink
