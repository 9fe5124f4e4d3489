// The CIFF heap that some cameras embed in a second APP0 segment.
//
//   20  FF E0         second APP0 marker (not checked)
//   22  length        big-endian, counting itself; the heap ends at 22 + length
//   24  "II" / "MM"   byte order of every later number
//   30  "HEAPJPGM"
//   50  root heap     its last 4 bytes: offset of its directory
//
// A directory: count (16-bit), then 10-byte entries: tag (16-bit), then either
// 8 bytes of data, or size (32-bit at +2) and offset from the heap's start
// (32-bit at +6). Tag = class (high five bits) | identifier (low 11 bits).

#include <cmath>

#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"

namespace tempoink {
namespace {

constexpr int64_t kSegmentLengthPos = 22;
constexpr int64_t kByteOrderPos = 24;
constexpr int64_t kHeapStart = 50;
constexpr int64_t kCiffEntrySize = 10;

constexpr uint8_t kClassInEntry32 = 0x58;
constexpr uint8_t kClassInHeap32 = 0x18;
constexpr uint8_t kClassSubHeap = 0x30;

constexpr uint16_t kIdTimeStamp = 0x0E;
constexpr uint16_t kIdSubHeap = 0x02;
constexpr uint16_t kIdFlash = 0x13;
constexpr uint16_t kIdExposure = 0x18;
constexpr uint16_t kTagCompression = 0x5803;

constexpr double kDaysTo1970 = 25569;

uint16_t identifierOf(uint16_t tag) { return tag & 0x7FF; }
uint8_t classOf(uint16_t tag) { return static_cast<uint8_t>((tag >> 8) & 0xF8); }

void readSubHeap(ReadingState& s, int64_t entry) {
  const HeadWindow& w = s.window;
  const bool be = s.bigEndian;
  const int64_t heap = kHeapStart + w.ReadU32(entry + 6, be);
  const int64_t end = heap + w.ReadU32(entry + 2, be);
  const int64_t dir = heap + w.ReadU32(end - 4, be);
  const int m = w.ReadU16(dir, be);
  for (int j = 0; j < m; ++j) {
    const int64_t e = dir + 2 + j * kCiffEntrySize;
    if (EntryPastWindow(e)) break;
    const uint16_t tag = w.ReadU16(e, be);
    if (identifierOf(tag) == kIdFlash && (tag >> 8) == kClassInEntry32) {
      SetIfFits(s.record.Flash, TruncIfFits(w.ReadF32(e + 2, be)));
    } else if (identifierOf(tag) == kIdExposure) {
      // Three floats at V: (unused), Tv, Av.
      const int64_t v = heap + w.ReadU32(e + 6, be);
      SetIfFits(s.record.ShutterUs, ShutterUsFromApex(w.ReadF32(v + 4, be)));
      SetIfFits(s.record.FNumberX10, FNumberX10FromApex(w.ReadF32(v + 8, be)));
    }
  }
}

}  // namespace

void ReadCiffHeap(ReadingState& s) {
  const HeadWindow& w = s.window;
  s.recognised = true;
  s.bigEndian = w.Byte(kByteOrderPos) == 'M';
  const bool be = s.bigEndian;

  const int64_t heapEnd = kSegmentLengthPos + w.ReadU16(kSegmentLengthPos, true);
  const int64_t root = kHeapStart + w.ReadU32(heapEnd - 4, be);
  const int n = w.ReadU16(root, be);
  for (int i = 0; i < n; ++i) {
    const int64_t entry = root + 2 + i * kCiffEntrySize;
    if (EntryPastWindow(entry)) break;
    const uint16_t tag = w.ReadU16(entry, be);
    if (identifierOf(tag) == kIdTimeStamp) {
      int32_t seconds = 0;
      if (classOf(tag) == kClassInEntry32) seconds = w.ReadU32(entry + 2, be);
      if (classOf(tag) == kClassInHeap32) seconds = w.ReadU32(kHeapStart + w.ReadU32(entry + 6, be), be);
      s.record.ShotDate = seconds / 86400.0 + kDaysTo1970;
      s.record.Kind = seconds != 0 ? kKindCiff : kKindCiffNoDate;
    } else if (identifierOf(tag) == kIdSubHeap && classOf(tag) == kClassSubHeap) {
      readSubHeap(s, entry);
    } else if (tag == kTagCompression) {
      // Compared as the exact value of the stored single: 1.4f lies just below 1.4.
      const double x = w.ReadF32(entry + 6, be);
      s.record.Quality = x < 1.4 ? "Basic" : x < 2.4 ? "Norm" : "Fine";
    }
  }
}

}  // namespace tempoink
