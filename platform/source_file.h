#pragma once
// A photo file read whole with one open: its bytes and the time its stat
// gave, so that decoding it, reading its camera data and taking its date all
// work from the same read (and a file changed or replaced meanwhile cannot
// mix two versions).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/file_identity.h"
#include "platform/pixel_buffer.h"

namespace tempoink {

class SourceReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourceFile {
  PixelBuffer buffer;  // the bytes, in memory fit for a large photo
  std::size_t size = 0;
  int64_t modified = 0;  // last-write time, seconds since 1970
  // The file as this read found it (the fstat of the one open), so that a
  // save over it can tell whether it is still the file that was read.
  FileSnapshot snapshot;

  std::span<const uint8_t> Bytes() const { return {buffer.data(), size}; }
};

// Reads the regular file at path (a pipe or a device named like a photo is
// refused unread) of at most `limit` bytes. Throws SourceReadError with the
// reason: the system's words for a file that cannot be opened or read, or
// what is wrong with it.
SourceFile ReadSourceFile(const std::string& path, std::size_t limit);

}  // namespace tempoink
