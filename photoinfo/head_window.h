#pragma once
// The first 8192 bytes of a photo file, addressed by file offset. Every read
// is bounds-checked: bytes outside the window (before it, past it, or past
// the end of a short file) read as zero, so offsets taken from the file can
// never reach memory outside it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "photoinfo/byte_view.h"

namespace tempoink {

class HeadWindow {
 public:
  static constexpr int64_t kSize = 8192;

  HeadWindow() { m_bytes.fill(0); }
  // Takes up to kSize bytes; the rest of the window is zero.
  HeadWindow(const uint8_t* data, std::size_t size);

  std::size_t bytesRead() const { return m_read; }
  const uint8_t* data() const { return m_bytes.data(); }

  uint8_t Byte(int64_t offset) const {
    return offset >= 0 && offset < kSize ? m_bytes[static_cast<std::size_t>(offset)] : 0;
  }
  uint16_t ReadU16(int64_t offset, bool bigEndian) const { return View().ReadU16(offset, bigEndian); }
  // The four bytes as a signed 32-bit value, as every caller does arithmetic with it.
  int32_t ReadU32(int64_t offset, bool bigEndian) const { return View().ReadU32(offset, bigEndian); }
  float ReadF32(int64_t offset, bool bigEndian) const { return View().ReadF32(offset, bigEndian); }
  // The longest run of "-", "0".."9" (and "." with `point`) at offset, as a
  // decimal number; 0 for an empty run. A run that is not a number as a whole
  // ("-", "1-2", "1.2.3") gives the number its longest valid start spells.
  double ReadNumberAt(int64_t offset, bool point = false) const { return View().ReadNumberAt(offset, point); }
  // The whole window (kSize bytes, zeros past what was read).
  ByteView View() const { return ByteView(std::span<const uint8_t>(m_bytes.data(), m_bytes.size())); }

  // File offset of the first occurrence of text at offsets 1..8191, matched
  // byte for byte; 0 when absent.
  int64_t Find(std::string_view text) const;

 private:
  std::array<uint8_t, kSize> m_bytes;
  std::size_t m_read = 0;
};

}  // namespace tempoink
