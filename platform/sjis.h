#pragma once
// Shift-JIS (code page 932) <-> UTF-8, for where the program's text meets
// bytes written in code page 932: its files (see platform/text_encoding.h)
// and names from disks written on other systems. Text is UTF-8 inside.

#include <cstdint>
#include <span>
#include <string>

namespace tempoink {

// Bytes that are not CP932 come out as U+FFFD. `lossless`, when given,
// tells whether every byte was part of a character.
std::string SjisToUtf8(const std::string& sjis, bool* lossless = nullptr);

// Characters that CP932 cannot hold come out as "?". `lossless`, when given,
// tells whether every character made it.
std::string Utf8ToSjis(const std::string& utf8, bool* lossless = nullptr);

// The Western code page 1252, as a Western font's single bytes. Characters
// it cannot hold come out as "?"; `lossless` as for Utf8ToSjis.
std::string Utf8ToCp1252(const std::string& utf8, bool* lossless = nullptr);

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
