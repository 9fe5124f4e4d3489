#pragma once
// Bounds-checked reads over a run of bytes in memory, addressed from its
// first byte: anything outside the run (before it or past its end) reads as
// zero, so offsets taken from a file never reach memory outside it. The head
// window and the whole Exif segment are both read through one of these.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tempoink {

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  int64_t size() const { return static_cast<int64_t>(m_bytes.size()); }
  std::span<const uint8_t> bytes() const { return m_bytes; }

  uint8_t Byte(int64_t offset) const {
    return offset >= 0 && offset < size() ? m_bytes[static_cast<std::size_t>(offset)] : 0;
  }
  uint16_t ReadU16(int64_t offset, bool bigEndian) const;
  // The four bytes as a signed 32-bit value, as every caller does arithmetic with it.
  int32_t ReadU32(int64_t offset, bool bigEndian) const;
  float ReadF32(int64_t offset, bool bigEndian) const;
  // The longest run of "-", "0".."9" (and "." with `point`) at offset, as a
  // decimal number; 0 for an empty run. The run ends at the end of the bytes.
  // A run that is not a number as a whole ("-", "1-2", "1.2.3") gives the
  // number its longest valid start spells.
  double ReadNumberAt(int64_t offset, bool point = false) const;

 private:
  std::span<const uint8_t> m_bytes;
};

}  // namespace tempoink
