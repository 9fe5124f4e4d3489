#pragma once
// Single-byte texts drawn with a font of a given character set.

#include <string>

namespace tempoink {

// Bytes as the font's character set reads them: 128 (Shift-JIS) as code page
// 932, anything else as the Western code page 1252. Returns UTF-8.
std::string AnsiToUtf8(const std::string& bytes, int charset);

}  // namespace tempoink
