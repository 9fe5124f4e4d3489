/*
 * Decodes fixed-width integers, floats and ASCII decimal numbers from a ByteView; every byte goes
 * through Byte, so offsets out of range read as zero.
 */
#include "photoinfo/byte_view.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tempoink {

uint16_t ByteView::ReadU16(int64_t offset, bool bigEndian) const {
  uint16_t a = Byte(offset), b = Byte(offset + 1);
  // For example, bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
  return static_cast<uint16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
}

int32_t ByteView::ReadU32(int64_t offset, bool bigEndian) const {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    // Bytes are folded in most significant first: offset+0..3 for big-endian, offset+3..0 for
    // little-endian.
    uint32_t b = Byte(offset + (bigEndian ? i : 3 - i));
    v = (v << 8) | b;
  }
  return static_cast<int32_t>(v);
}

float ByteView::ReadF32(int64_t offset, bool bigEndian) const {
  uint32_t bits = static_cast<uint32_t>(ReadU32(offset, bigEndian));
  float f;
  // The 32 bits are copied as the float's bit pattern, not converted numerically.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double ByteView::ReadNumberAt(int64_t offset, bool point) const {
  std::string run;
  // A negative offset collects nothing, so the result is 0.
  for (int64_t i = offset; i >= 0 && i < size(); ++i) {
    char c = static_cast<char>(m_bytes[static_cast<std::size_t>(i)]);
    if (!((c >= '0' && c <= '9') || c == '-' || (point && c == '.'))) break;
    run += c;
  }
  // The longest start of the run that reads as [-]digits[.digits].
  std::size_t i = 0;
  // For "12-3", the run is "12-3" but its valid start is "12", giving 12; for "-", no digits are
  // found and 0 comes back.
  if (i < run.size() && run[i] == '-') ++i;
  std::size_t digits = 0;
  for (; i < run.size() && run[i] >= '0' && run[i] <= '9'; ++i) ++digits;
  if (i < run.size() && run[i] == '.') {
    std::size_t j = i + 1;
    for (; j < run.size() && run[j] >= '0' && run[j] <= '9'; ++j) ++digits;
    i = j;
  }
  if (digits == 0) return 0;
  double value = 0;
  auto result = std::from_chars(run.data(), run.data() + i, value);
  // A number too large for a double comes back as infinity with the run's sign; any other parse
  // error gives 0.
  if (result.ec == std::errc::result_out_of_range) return run[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return result.ec == std::errc() ? value : 0;
}

}  // namespace tempoink
