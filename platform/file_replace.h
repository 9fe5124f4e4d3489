#pragma once
// Writing a file so that a failure never leaves a half-written file at its
// path: the bytes go to a temporary file in the same folder, which replaces
// the target only once it is complete and flushed to disk.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace tempoink {

// True when the whole content is in place at path. On failure the old file
// (if any) is untouched and no temporary file is left behind.
// With `mtime` (seconds since 1970), the file gets that last-write time.
bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size,
                         std::optional<int64_t> mtime = std::nullopt);

// The same for content in parts, written one after the other.
struct FilePart {
  const void* data;
  std::size_t size;
};
bool ReplaceFileParts(const std::string& path, std::initializer_list<FilePart> parts,
                      std::optional<int64_t> mtime = std::nullopt);

}  // namespace tempoink
