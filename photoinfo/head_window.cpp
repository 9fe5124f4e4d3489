/*
 * Copies up to kSize bytes of a file's start into a zero-filled array, reads through a ByteView
 * over the whole array, and searches it byte for byte.
 */
#include "photoinfo/head_window.h"

#include <cstring>

namespace tempoink {

HeadWindow::HeadWindow(const uint8_t* data, std::size_t size) {
  // Zeroing first makes bytes past a short file read as zero; memcpy is skipped for size 0.
  m_bytes.fill(0);
  m_read = size < static_cast<std::size_t>(kSize) ? size : static_cast<std::size_t>(kSize);
  if (m_read > 0) std::memcpy(m_bytes.data(), data, m_read);
}

int64_t HeadWindow::Find(std::string_view text) const {
  if (text.empty() || static_cast<int64_t>(text.size()) > kSize - 1) return 0;
  const uint8_t* begin = m_bytes.data() + 1;
  const uint8_t* end = m_bytes.data() + kSize;
  for (const uint8_t* p = begin; p + text.size() <= end; ++p) {
    // memchr jumps to the next byte equal to the text's first byte, and on a mismatch ++p moves
    // past it. Offset 0 is never searched, so 0 can mean absent.
    p = static_cast<const uint8_t*>(
        std::memchr(p, static_cast<unsigned char>(text[0]), static_cast<std::size_t>(end - p)));
    if (!p || p + text.size() > end) return 0;
    if (std::memcmp(p, text.data(), text.size()) == 0) return p - m_bytes.data();
  }
  return 0;
}

}  // namespace tempoink
