// The Exif APP1 segment, as far as the record needs it.
//
//   E-4  FF E1        APP1 marker (not checked)
//   E-2  L            segment length, big-endian, counting itself
//   E    "Exif" 00 00
//   T=E+6             TIFF header: "II" or "MM", 42, offset of IFD0 (at T+4)
//   IFD               count (16-bit), then 12-byte entries:
//                     tag (2), type (2), count (4), value or offset from T (4)
//
// Only IFD0 (for the Exif IFD pointer) and the Exif IFD are visited.

#include <cmath>

#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"

namespace tempoink {
namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagExifIfdPointer = 0x8769;
constexpr uint16_t kTagExposureTime = 0x829A;
constexpr uint16_t kTagFNumber = 0x829D;
constexpr uint16_t kTagIsoSpeedRatings = 0x8827;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagCompressedBitsPerPixel = 0x9102;
constexpr uint16_t kTagShutterSpeedValue = 0x9201;
constexpr uint16_t kTagApertureValue = 0x9202;
constexpr uint16_t kTagExposureBiasValue = 0x9204;
constexpr uint16_t kTagFlash = 0x9209;
constexpr uint16_t kTagFocalLength = 0x920A;

constexpr int64_t kIfdEntrySize = 12;
constexpr int kFirstYear = 1970;  // years must lie strictly between these two
constexpr int kLastYear = 2050;

struct Rational {
  int32_t num = 0, den = 0;
  double value() const { return static_cast<double>(num) / den; }
};

// num * 10 in 32-bit arithmetic (wrapping, as the field's arithmetic is
// 32-bit), over den, rounded.
std::optional<int32_t> tenthsOf(const Rational& r) {
  int32_t tenTimes = static_cast<int32_t>(static_cast<uint32_t>(r.num) * 10u);
  return TruncIfFits(static_cast<double>(tenTimes) / r.den + 0.5);
}

}  // namespace

std::optional<int32_t> ShutterUsFromApex(double tv) { return TruncIfFits(1000000.0 / std::pow(2.0, tv) + 0.5); }
std::optional<int32_t> FNumberX10FromApex(double av) { return TruncIfFits(std::pow(std::sqrt(2.0), av) * 10 + 0.5); }

std::string ExposureBiasText(double value) {
  std::string text = FormatFixed(value, 2, 6) + "EV";
  if (text == "0.00EV") return kPlusMinusZeroEv;
  if (text[0] != '-') return "+" + text;
  return text;
}

void WalkExifTiff(const ByteView& w, int64_t t, ExifWalk& s) {
  s.bigEndian = w.Byte(t) == 'M';
  const bool be = s.bigEndian;
  s.record.Kind = kKindExif;
  // Directory entries past the end of the bytes read as zeros and are ignored
  // anyway: a count taken from the file can never make the walk run long.
  auto pastEnd = [&](int64_t entry) { return entry >= w.size(); };
  auto rationalAt = [&](int64_t v) { return Rational{w.ReadU32(v, be), w.ReadU32(v + 4, be)}; };
  auto datePartAt = [&](int64_t v) {
    return static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt32(w.ReadNumberAt(v))) & 0xFFFF);
  };

  const int64_t ifd0 = t + w.ReadU32(t + 4, be);
  const int n = w.ReadU16(ifd0, be);
  bool hasExifIfd = false;
  int64_t exifIfd = 0;
  for (int i = 0; i < n; ++i) {
    int64_t entry = ifd0 + 2 + i * kIfdEntrySize;
    if (pastEnd(entry)) break;
    const uint16_t tag = w.ReadU16(entry, be);
    if (tag == kTagExifIfdPointer && !hasExifIfd) {
      exifIfd = t + w.ReadU32(entry + 8, be);
      hasExifIfd = true;
    } else if (tag == kTagOrientation && s.orientationAt < 0 && entry + 10 <= w.size()) {
      // A SHORT in the entry; saving patches it in place. (An entry cut
      // by the end of the bytes has no value to read or patch.)
      s.record.Orientation = w.ReadU16(entry + 8, be);
      s.orientationAt = entry + 8;
    }
  }

  if (hasExifIfd) {
    const int m = w.ReadU16(exifIfd, be);
    for (int i = 0; i < m; ++i) {
      const int64_t entry = exifIfd + 2 + i * kIfdEntrySize;
      if (pastEnd(entry)) break;
      const uint16_t tag = w.ReadU16(entry, be);
      const int64_t v = t + w.ReadU32(entry + 8, be);
      switch (tag) {
        case kTagExposureTime: {
          Rational r = rationalAt(v);
          if (r.den != 0 && s.record.ShutterUs == 0)
            SetIfFits(s.record.ShutterUs, TruncIfFits(r.value() * 1000000 + 0.5));
          break;
        }
        case kTagFNumber: {
          Rational r = rationalAt(v);
          if (r.den != 0 && s.record.FNumberX10 == 0) SetIfFits(s.record.FNumberX10, tenthsOf(r));
          break;
        }
        case kTagIsoSpeedRatings: {
          int iso = w.ReadU16(entry + 8, be);
          s.record.Iso = iso < 50 ? 0 : iso;
          break;
        }
        case kTagDateTimeOriginal: {
          // "YYYY:MM:DD hh:mm:ss"
          s.year = datePartAt(v);
          s.month = datePartAt(v + 5);
          s.day = datePartAt(v + 8);
          s.hour = datePartAt(v + 11);
          s.minute = datePartAt(v + 14);
          s.second = datePartAt(v + 17);
          s.record.ShotDate = (s.year > kFirstYear && s.year < kLastYear)
                                  ? EncodeDateTime({s.year, s.month, s.day, s.hour, s.minute, s.second}).value_or(0)
                                  : 0;
          break;
        }
        case kTagCompressedBitsPerPixel: {
          Rational r = rationalAt(v);
          if (r.den == 0) break;
          double x = r.value();
          s.record.Quality = x < 1.5 ? "Basic" : x < 2.5 ? "Norm" : "Fine";
          break;
        }
        case kTagShutterSpeedValue: {
          Rational r = rationalAt(v);
          if (r.den != 0) SetIfFits(s.record.ShutterUs, ShutterUsFromApex(r.value()));
          break;
        }
        case kTagApertureValue: {
          Rational r = rationalAt(v);
          if (r.den != 0) SetIfFits(s.record.FNumberX10, FNumberX10FromApex(r.value()));
          break;
        }
        case kTagExposureBiasValue: {
          Rational r = rationalAt(v);
          if (r.den != 0) s.record.ExposureBias = ExposureBiasText(r.value());
          break;
        }
        case kTagFlash:
          s.record.Flash = w.ReadU16(entry + 8, be);
          break;
        case kTagFocalLength: {
          Rational r = rationalAt(v);
          if (r.den != 0) SetIfFits(s.record.FocalX10, tenthsOf(r));
          break;
        }
        default:
          break;
      }
    }
  }
  if (s.record.ShotDate == 0) s.record.Kind = kKindExifNoDate;
}

void ReadExif(ReadingState& s, int64_t exifPos) {
  const HeadWindow& w = s.window;
  // A segment length of 0 or 1 cannot even hold the length field: that is no
  // header to write in front of a photo (the copy would end inside it).
  const int64_t segmentLength = w.ReadU16(exifPos - 2, true);
  s.exifHeaderSize = segmentLength >= 2 ? exifPos - 2 + segmentLength : -1;
  s.recognised = true;

  ExifWalk walk;
  walk.record = s.record;
  walk.orientationAt = s.orientationAt;
  WalkExifTiff(w.View(), exifPos + 6, walk);
  s.record = walk.record;
  s.bigEndian = walk.bigEndian;
  // A field that lies past the Exif segment is none of its own: neither read
  // nor patched in the header.
  s.orientationAt = walk.orientationAt;
  if (walk.orientationAt >= 0 && walk.orientationAt + 2 > s.exifHeaderSize) {
    s.orientationAt = -1;
    s.record.Orientation = 0;
  }
  s.year = walk.year, s.month = walk.month, s.day = walk.day;
  s.hour = walk.hour, s.minute = walk.minute, s.second = walk.second;
}

}  // namespace tempoink
