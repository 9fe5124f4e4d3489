#pragma once
// Memory for pixel rows. Large buffers are aligned to 2 MiB and asked for
// huge pages: a photo's first touch then costs a few dozen page faults
// instead of tens of thousands, which on a virtual machine is most of the
// time a load or a copy takes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tempoink {

// Large memory with huge pages where the size is worth it; freed with free().
void* AllocateLarge(std::size_t size);

class PixelBuffer {
 public:
  PixelBuffer() = default;
  // zeroed: false leaves the content undefined (it is about to be written).
  explicit PixelBuffer(std::size_t size, bool zeroed = true);
  ~PixelBuffer() { release(); }
  PixelBuffer(const PixelBuffer& other);
  PixelBuffer& operator=(const PixelBuffer& other);
  PixelBuffer(PixelBuffer&& other) noexcept { swap(other); }
  PixelBuffer& operator=(PixelBuffer&& other) noexcept {
    PixelBuffer(std::move(other)).swap(*this);
    return *this;
  }

  uint8_t* data() { return m_data; }
  const uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool operator==(const PixelBuffer& o) const {
    return m_size == o.m_size && (m_size == 0 || std::memcmp(m_data, o.m_data, m_size) == 0);
  }
  void swap(PixelBuffer& o) noexcept {
    std::swap(m_data, o.m_data);
    std::swap(m_size, o.m_size);
  }

 private:
  void release();
  uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
};

}  // namespace tempoink
