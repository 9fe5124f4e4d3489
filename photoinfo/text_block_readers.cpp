// The four JFIF-based layouts that hold their date as text: the "SY" block,
// the QVCI block, the KYOCERA block and the "DateTime=" block. Positions are
// those of the window search: the first occurrence, 0 when absent.

#include <cmath>

#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"

namespace tempoink {
namespace {

constexpr double kDaysTo1970 = 25569;
constexpr double kSecondsPerDay = 86400;

int32_t truncAt(const HeadWindow& w, int64_t offset, bool point = false) {
  return TruncToInt32(w.ReadNumberAt(offset, point));
}

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// "TimeDate=<seconds since 1970>" beyond offset 1024, then optional
// "Shutter=", "Flash=", "Resolution=", "FNumber=", "Zoom=", "MTR1=".
void ReadSyTextBlock(ReadingState& s) {
  const HeadWindow& w = s.window;
  const int64_t a = w.Find("TimeDate=");
  if (a <= 1024) return;
  const int32_t t = truncAt(w, a + 9);
  if (t == -1) {
    s.record.Kind = kKindSyNoDate;
  } else {
    s.record.ShotDate = t / kSecondsPerDay + kDaysTo1970;
    s.record.Kind = kKindSy;
  }
  s.recognised = true;

  // With "Shutter=" absent (b == 0) every later key counts wherever it is.
  const int64_t b = w.Find("Shutter=");
  if (a < b) s.record.ShutterUs = truncAt(w, b + 8);
  const int64_t c = w.Find("Flash=");
  if (b < c) s.record.Flash = truncAt(w, c + 6);
  const int64_t d = w.Find("Resolution=");
  if (b < d) {
    const int32_t r = truncAt(w, d + 11);
    s.record.Quality = r <= 1 ? "SQ" : r == 2 ? "HQ" : r == 3 ? "SHQ" : "UHQ";
  }
  int64_t f = w.Find("FNumber=");
  if (f == 0) f = w.Find("Fnumber=");
  // One character after the "=" is skipped.
  if (b < f) s.record.FNumberX10 = TruncToInt32(w.ReadNumberAt(f + 9, true) * 10 + 0.5);
  const int64_t z = w.Find("Zoom=");
  if (b < z) {
    const double zoom = w.Byte(z + 5) == 'x' ? w.ReadNumberAt(z + 6, true) : w.ReadNumberAt(z + 5, true);
    s.record.FocalX10 = TruncToInt32(zoom * 10 + 0.5);
    if (s.record.FocalX10 == 0) {
      const int64_t m = w.Find("MTR1=");
      if (z < m) s.record.FocalX10 = TruncToInt32(w.ReadNumberAt(m + 5) * 10 / 512 + 5);
    }
  }
}

// Byte 100: date marker (3 = a date follows); date text at 101 (year), 106,
// 109, 112, 115 and 118.
void ReadQvciBlock(ReadingState& s) {
  constexpr int64_t kMarkerPos = 100;
  constexpr uint8_t kDateFollows = 3;
  s.clearDateParts();
  s.record.Kind = kKindQvciNoDate;
  if (s.window.Byte(kMarkerPos) == kDateFollows) {
    s.year = s.datePartAt(101);
    s.month = s.datePartAt(106);
    s.day = s.datePartAt(109);
    s.hour = s.datePartAt(112);
    s.minute = s.datePartAt(115);
    s.second = s.datePartAt(118);
    s.record.ShotDate = s.dateFromParts();
    if (s.record.ShotDate != 0) s.record.Kind = kKindQvci;
  }
  s.recognised = true;
}

// "[DATE]=YYYY/MM/DD", "[TIME]=hh:mm:ss", optional "AV=0x<two hex digits>".
void ReadKyoceraBlock(ReadingState& s) {
  const HeadWindow& w = s.window;
  s.clearDateParts();
  const int64_t a = w.Find("[DATE]=");
  if (a > 0) {
    s.year = s.datePartAt(a + 7);
    s.month = s.datePartAt(a + 12);
    s.day = s.datePartAt(a + 15);
  }
  const int64_t b = w.Find("[TIME]=");
  if (a < b) {
    s.hour = s.datePartAt(b + 7);
    s.minute = s.datePartAt(b + 10);
    s.second = s.datePartAt(b + 13);
  }
  const int64_t c = w.Find("AV=0x");
  if (b < c) {
    // Two characters that are no hexadecimal number leave the F-number alone.
    const int hi = hexValue(w.Byte(c + 5)), lo = hexValue(w.Byte(c + 6));
    if (hi >= 0 && lo >= 0) SetIfFits(s.record.FNumberX10, FNumberX10FromApex(hi * 16 + lo));
  }
  if (a > 0 && b > 0) {
    const TDateTime date = s.dateFromParts();
    if (date != 0) {
      s.record.ShotDate = date;
      s.record.Kind = kKindKyocera;
      s.recognised = true;
    }
  }
}

// "DateTime=YYYY?MM?DD?hh?mm?ss" and "ShutterSpeed =" or "Shutter =" giving
// the denominator of 1/u seconds.
void ReadDateTimeTextBlock(ReadingState& s) {
  const HeadWindow& w = s.window;
  const int64_t a = w.Find("DateTime=");
  if (a == 0) return;
  s.year = s.datePartAt(a + 9);
  s.month = s.datePartAt(a + 14);
  s.day = s.datePartAt(a + 17);
  s.hour = s.datePartAt(a + 20);
  s.minute = s.datePartAt(a + 23);
  s.second = s.datePartAt(a + 26);

  int64_t p = 0;
  if (int64_t k = w.Find("ShutterSpeed ="); k > 0) {
    p = k + 15;
  } else if (int64_t k2 = w.Find("Shutter ="); k2 > 0) {
    p = k2 + 10;
  }
  if (p > 0) {
    const double u = w.ReadNumberAt(p);
    if (u != 0) s.record.ShutterUs = TruncToInt32(1000000 / u);
  }
  s.record.ShotDate = (s.year > 1990 && s.year < 2050) ? s.dateFromParts() : 0;
  s.record.Kind = s.record.ShotDate != 0 ? kKindNec : kKindNecNoDate;
  s.recognised = true;
}

}  // namespace tempoink
