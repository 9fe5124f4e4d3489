#pragma once
// Shift-JIS (code page 932) <-> UTF-8. Files hold CP932 bytes; windows and
// the standard streams hold Unicode.

#include <cstdint>
#include <span>
#include <string>

namespace tempoink {

// Bytes that are not CP932 come out as U+FFFD.
std::string SjisToUtf8(const std::string& sjis);

// Characters that CP932 cannot hold come out as "?". `lossless`, when given,
// tells whether every character made it.
std::string Utf8ToSjis(const std::string& utf8, bool* lossless = nullptr);

// A CP932 text cut at a byte limit, less a lead byte left without its
// second byte at the end.
std::string CutAtSjisCharacter(const std::string& sjis);

// A file name (native bytes) as shown in a window: UTF-8 as it is; a name
// that is not UTF-8 (from a disk written in code page 932) decoded as CP932.
std::string FileNameForDisplay(const std::string& name);

// The bytes are well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);
// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string ToValidUtf8(const std::string& bytes);

// Big-endian UTF-16 as UTF-8, up to the first NUL; a lone surrogate comes
// out as U+FFFD.
std::string Utf16BeToUtf8(std::span<const uint8_t> text);

}  // namespace tempoink
