#pragma once
// The kinds of photo file the program reads. A file named ".bmp" (any
// letter case) is read as a BMP whatever its bytes say. A HEIF or AVIF
// photo is told by its content (the `ftyp` box that opens it), under any
// name; a file named like one (.heic .heif .hif .avif) that holds no such
// box is taken for one all the same (so that its reader says what is
// wrong with it) unless it is a JPEG. Every other file is read as a JPEG.

#include <cstdint>
#include <span>
#include <string>

namespace tempoink {

enum class PhotoFormat { Jpeg, Bmp, Heif };

// The format by the name alone.
PhotoFormat PhotoFormatOf(const std::string& path);
// The format by the name and the file's first bytes (16 are enough).
PhotoFormat PhotoFormatOf(const std::string& path, std::span<const uint8_t> head);

}  // namespace tempoink
