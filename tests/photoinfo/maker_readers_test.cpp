#include <gtest/gtest.h>

#include "photoinfo/read_dsc_info.h"
#include "tests/photoinfo/photo_file.h"
#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using namespace test;

TDscData detect(const Bytes& b) {
  std::vector<uint8_t> bytes = b.data();
  return DetectDscInfo(HeadWindow(bytes.data(), bytes.size()), false).data;
}

// ---- "SY" text block ---------------------------------------------------

Bytes syFile(std::size_t timeDateAt, const std::string& block) {
  Bytes b = JfifOpening();
  b.text(24, "JFXX");
  b.text(timeDateAt, block);
  return b;
}

TEST(AnSyBlock, IsRecognisedOnlyBeyondOffset1024) {
  EXPECT_EQ(detect(syFile(1024, "TimeDate=0")).Kind, kKindJfifNoDate);
  TDscData d = detect(syFile(1025, "TimeDate=0"));
  EXPECT_EQ(d.Kind, kKindSy);
  EXPECT_EQ(d.ShotDate, 25569);
}

TEST(AnSyBlock, TreatsMinusOneAsNoDate) {
  TDscData d = ReadBytes(syFile(2000, "TimeDate=-1").data());
  EXPECT_EQ(d.Kind, kKindSyNoDate);
  EXPECT_EQ(FormatDateTime(d.ShotDate), kFileTimeText);
}

TEST(AnSyBlock, ReadsItsShootingData) {
  TDscData d = detect(syFile(1100, "TimeDate=946771200 Shutter=8000 Flash=1 Resolution=3 FNumber= 2.8 Zoom=x2.0"));
  EXPECT_EQ(FormatDateTime(d.ShotDate), "2000-01-02 00:00:00");
  EXPECT_EQ(d.ShutterUs, 8000);
  EXPECT_EQ(d.Flash, 1);
  EXPECT_EQ(d.Quality, "SHQ");
  EXPECT_EQ(d.FNumberX10, 28);
  EXPECT_EQ(d.FocalX10, 20);
}

TEST(AnSyBlock, MapsResolutionsAndZoomForms) {
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Resolution=0")).Quality, "SQ");
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Resolution=2")).Quality, "HQ");
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Resolution=7")).Quality, "UHQ");
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Zoom=2.0")).FocalX10, 20);
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Zoom=0 MTR1=512")).FocalX10, 15);
  EXPECT_EQ(detect(syFile(1100, "TimeDate=1 Fnumber= 4.0")).FNumberX10, 40);
}

TEST(AnSyBlock, ReadsADateWhoseDigitsEndAtTheWindowsLastByte) {
  // "TimeDate=946771200" with its last digit at offset 8191; the file goes on
  // with more digits that lie outside the window and must not count.
  const std::size_t at = static_cast<std::size_t>(HeadWindow::kSize) - 18;
  EXPECT_EQ(FormatDateTime(ReadBytes(syFile(at, "TimeDate=946771200").data()).ShotDate), "2000-01-02 00:00:00");
  EXPECT_EQ(FormatDateTime(ReadBytes(syFile(at, "TimeDate=946771200999").data()).ShotDate), "2000-01-02 00:00:00");
  // One digit fewer inside the window reads as the shorter number.
  EXPECT_EQ(FormatDateTime(ReadBytes(syFile(at + 1, "TimeDate=946771200").data()).ShotDate), "1972-12-31 19:12:00");
}

TEST(AnSyBlock, IgnoresKeysBeforeAShutterKey) {
  TDscData d = detect(syFile(1100, "Flash=1 Resolution=4 TimeDate=5 Shutter=250"));
  EXPECT_EQ(d.ShutterUs, 250);
  EXPECT_EQ(d.Flash, -1);
  EXPECT_EQ(d.Quality, "");
  // A "Shutter=" before "TimeDate=" does not count, and the later keys still compare with it.
  TDscData e = detect(syFile(1100, "TimeDate=5 Flash=0").text(1050, "Shutter=99"));
  EXPECT_EQ(e.ShutterUs, 0);
  EXPECT_EQ(e.Flash, 0);
}

// ---- CIFF heap ---------------------------------------------------------

// A heap at 50 with a root directory of: time stamp, quality entry and a
// sub-heap holding the flash and exposure entries.
Bytes ciffFile(bool be, int32_t seconds, bool timeInHeap = false, bool withTime = true) {
  Bytes b = JfifOpening();
  Bytes c(be);
  c.data() = b.data();
  c.u8(20, 0xFF).u8(21, 0xE0).text(24, be ? "MM" : "II").u32(26, 26).text(30, "HEAPJPGM");
  // Sub-heap at heap offset 0 (file 50): values at +0, directory at +16.
  c.f32(50 + 4, 7.0f).f32(50 + 8, 3.0f);  // Tv, Av
  c.u16(50 + 16, 2);
  c.u16(50 + 18, 0x5813).f32(50 + 20, 1.0f);                // flash fired
  c.u16(50 + 28, 0x1018).u32(50 + 30, 12).u32(50 + 34, 0);  // exposure values at sub-heap +0
  c.u32(50 + 38, 16);                                       // sub-heap's last 4 bytes: directory offset
  // Root heap data: the time stamp kept in the heap, at heap offset 42.
  c.u32(50 + 42, static_cast<uint32_t>(seconds));
  // Root directory at heap offset 46.
  const std::size_t root = 50 + 46;
  int n = 0;
  auto entry = [&](uint16_t tag, uint32_t a, uint32_t b2) {
    const std::size_t e = root + 2 + 10 * static_cast<std::size_t>(n++);
    c.u16(e, tag).u32(e + 2, a).u32(e + 6, b2);
  };
  if (withTime) {
    if (timeInHeap)
      entry(0x180E, 4, 42);
    else
      entry(0x580E, static_cast<uint32_t>(seconds), 0);
  }
  uint32_t bits;
  float q = 2.5f;
  std::memcpy(&bits, &q, 4);
  entry(0x5803, 0, bits);
  entry(0x3002, 42, 0);  // sub-heap: size 42 from heap offset 0
  c.u16(root, static_cast<uint16_t>(n));
  const std::size_t heapEnd = root + 2 + 10 * static_cast<std::size_t>(n) + 4;
  c.u32(heapEnd - 4, 46);  // root heap's last 4 bytes: its directory offset
  c.u16be(22, static_cast<uint16_t>(heapEnd - 22));
  return c;
}

TEST(ACiffHeap, ReadsTheSameRecordInBothByteOrders) {
  for (bool be : {false, true}) {
    TDscData d = detect(ciffFile(be, 946771200));
    EXPECT_EQ(d.Kind, kKindCiff) << be;
    EXPECT_EQ(FormatDateTime(d.ShotDate), "2000-01-02 00:00:00") << be;
    EXPECT_EQ(d.ShutterUs, 7813) << be;
    EXPECT_EQ(d.FNumberX10, 28) << be;
    EXPECT_EQ(d.Flash, 1) << be;
    EXPECT_EQ(d.Quality, "Fine") << be;
  }
  EXPECT_EQ(detect(ciffFile(false, 946771200)), detect(ciffFile(true, 946771200)));
}

TEST(ACiffHeap, ReadsATimeStampKeptInTheHeap) {
  EXPECT_EQ(FormatDateTime(detect(ciffFile(true, 946771200, true)).ShotDate), "2000-01-02 00:00:00");
}

TEST(ACiffHeap, GivesNoDateKindsForAZeroOrMissingTimeStamp) {
  TDscData zero = ReadBytes(ciffFile(false, 0).data());
  EXPECT_EQ(zero.Kind, kKindCiffNoDate);
  EXPECT_EQ(FormatDateTime(zero.ShotDate), kFileTimeText);
  TDscData none = ReadBytes(ciffFile(false, 0, false, false).data());
  EXPECT_EQ(none.Kind, kKindUnknown);
  EXPECT_EQ(none.KindText, "JP-ND");
  EXPECT_EQ(none.Quality, "Fine");  // what the heap held stays
}

TEST(ACiffHeap, WalksHugeEntryCountsQuickly) {
  // Every count at its maximum and every offset pointing back into the window.
  Bytes b = JfifOpening();
  b.text(24, "II").text(30, "HEAPJPGM").u16be(22, 100);
  for (std::size_t at = 50; at < 8192; at += 2) b.u8(at, 0x02).u8(at + 1, 0x30);  // sub-heap tags everywhere
  TDscData d = detect(b);
  EXPECT_EQ(d.Kind, kKindUnknown);  // recognised, no time stamp
}

// ---- QVCI block ---------------------------------------------------------

Bytes qvciFile(uint8_t marker, const std::string& date) {
  Bytes b = JfifOpening();
  b.text(24, "QVCI").u8(100, marker).text(101, date);
  return b;
}

TEST(AQvciBlock, ReadsTheDateAfterItsMarker) {
  TDscData d = detect(qvciFile(3, "1999:12:31 23:59:58"));
  EXPECT_EQ(d.Kind, kKindQvci);
  EXPECT_EQ(FormatDateTime(d.ShotDate), "1999-12-31 23:59:58");
  EXPECT_EQ(d.Flash, -1);
}

TEST(AQvciBlock, GivesNoDateForAnotherMarkerOrABadDate) {
  EXPECT_EQ(detect(qvciFile(2, "1999:12:31 23:59:58")).Kind, kKindQvciNoDate);
  TDscData bad = detect(qvciFile(3, "1999:13:31 23:59:58"));
  EXPECT_EQ(bad.Kind, kKindQvciNoDate);
  EXPECT_EQ(bad.ShotDate, 0);
}

// ---- KYOCERA block ------------------------------------------------------

Bytes kyoceraFile(const std::string& block) {
  Bytes b = JfifOpening();
  b.text(24, "KYOCERA").text(200, block);
  return b;
}

TEST(AKyoceraBlock, ReadsDateTimeAndAperture) {
  TDscData d = detect(kyoceraFile("[DATE]=2001/02/03 [TIME]=04:05:06 AV=0x03"));
  EXPECT_EQ(d.Kind, kKindKyocera);
  EXPECT_EQ(FormatDateTime(d.ShotDate), "2001-02-03 04:05:06");
  EXPECT_EQ(d.FNumberX10, 28);
}

TEST(AKyoceraBlock, NeedsBothDateAndTime) {
  EXPECT_EQ(detect(kyoceraFile("[DATE]=2001/02/03")).Kind, kKindJfifNoDate);
  TDscData timeFirst = detect(kyoceraFile("[TIME]=04:05:06 [DATE]=2001/02/03"));
  EXPECT_EQ(timeFirst.Kind, kKindKyocera);
  EXPECT_EQ(FormatDateTime(timeFirst.ShotDate), "2001-02-03 00:00:00");
  EXPECT_EQ(detect(kyoceraFile("[DATE]=2001/02/30 [TIME]=04:05:06")).Kind, kKindJfifNoDate);
}

TEST(AKyoceraBlock, LeavesTheApertureAloneForNonHexDigits) {
  TDscData d = detect(kyoceraFile("[DATE]=2001/02/03 [TIME]=04:05:06 AV=0xZ1"));
  EXPECT_EQ(d.Kind, kKindKyocera);
  EXPECT_EQ(d.FNumberX10, 0);
}

// ---- "DateTime=" text block ----------------------------------------------

Bytes dateTimeFile(const std::string& block) {
  Bytes b = JfifOpening();
  b.text(300, block);
  return b;
}

TEST(ADateTimeBlock, ReadsDateAndShutter) {
  TDscData d = detect(dateTimeFile("DateTime=1998/07/08 09:10:11 ShutterSpeed = 125"));
  EXPECT_EQ(d.Kind, kKindNec);
  EXPECT_EQ(FormatDateTime(d.ShotDate), "1998-07-08 09:10:11");
  EXPECT_EQ(d.ShutterUs, 8000);
  EXPECT_EQ(detect(dateTimeFile("DateTime=1998/07/08 09:10:11 Shutter = 3")).ShutterUs, 333333);
  EXPECT_EQ(detect(dateTimeFile("DateTime=1998/07/08 09:10:11 Shutter = 0")).ShutterUs, 0);
}

TEST(ADateTimeBlock, AcceptsYearsFrom1991To2049) {
  EXPECT_EQ(detect(dateTimeFile("DateTime=1990/07/08 09:10:11")).Kind, kKindNecNoDate);
  EXPECT_EQ(detect(dateTimeFile("DateTime=1991/07/08 09:10:11")).Kind, kKindNec);
  EXPECT_EQ(detect(dateTimeFile("DateTime=2050/07/08 09:10:11")).Kind, kKindNecNoDate);
}

TEST(ADateTimeBlock, LeavesTheFileAsJfifWithoutTheEqualsSign) {
  EXPECT_EQ(detect(dateTimeFile("DateTime 1998/07/08")).Kind, kKindJfifNoDate);
}

TEST(Detection, TakesTheJfifLayoutsInTheirOrder) {
  // JFXX at 24 with no TimeDate falls through to the DateTime block.
  Bytes b = JfifOpening();
  b.text(24, "JFXX").text(400, "DateTime=1998/07/08 09:10:11");
  EXPECT_EQ(detect(b).Kind, kKindNec);
  // A JFIF signature anywhere but offset 6 counts for nothing.
  Bytes moved(true);
  moved.text(7, "JFIF").text(24, "QVCI");
  EXPECT_EQ(detect(moved).Kind, kKindUnknown);
}

}  // namespace
}  // namespace tempoink
