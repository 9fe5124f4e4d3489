/*
 * Hands out raw bytes in two ways. Sizes below 2 MiB come from malloc. Larger sizes are rounded up
 * to whole 2 MiB blocks, aligned to 2 MiB and advised for huge pages. Both kinds go back through
 * free, which release relies on.
 */
#include "platform/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace tempoink {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

uint8_t* allocate(std::size_t size) {
  if (size == 0) return nullptr;
  if (size < kHugePage) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
  }
  // For example, 3 MiB rounds up to 4 MiB; aligned_alloc needs a size that is a multiple of its
  // alignment.
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

}  // namespace

void* AllocateLarge(std::size_t size) { return allocate(size); }

PixelBuffer::PixelBuffer(std::size_t size, bool zeroed) : m_data(allocate(size)), m_size(size) {
  if (zeroed && size) std::memset(m_data, 0, size);
}

PixelBuffer::PixelBuffer(const PixelBuffer& other) : m_data(allocate(other.m_size)), m_size(other.m_size) {
  if (m_size) std::memcpy(m_data, other.m_data, m_size);
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
  // The copy is built before *this changes, so a failed allocation leaves the target as it was.
  if (this != &other) PixelBuffer(other).swap(*this);
  return *this;
}

void PixelBuffer::release() {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
}

}  // namespace tempoink
