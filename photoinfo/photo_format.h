#pragma once
// The kinds of photo file the program reads, told apart by the name's
// extension alone: a file named ".bmp" (any letter case) is read as a BMP,
// every other name as a JPEG, whatever the bytes say.

#include <string>

namespace tempoink {

enum class PhotoFormat { Jpeg, Bmp };

PhotoFormat PhotoFormatOf(const std::string& path);

}  // namespace tempoink
