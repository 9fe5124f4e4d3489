#pragma once
// Writing a file so that a failure never leaves a half-written file at its
// path: the bytes go to a temporary file in the same folder, which replaces
// the target only once it is complete and flushed to disk.

#include <cstddef>
#include <string>

namespace tempoink {

// True when the whole content is in place at path. On failure the old file
// (if any) is untouched and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

}  // namespace tempoink
