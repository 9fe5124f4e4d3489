#pragma once
// The program's text files (the settings file, comment lists, the read-me)
// as Unicode. A file is code page 932 (Shift-JIS, no byte-order mark) as
// the program has always written it, or UTF-8 when it starts with the UTF-8
// byte-order mark. The program writes code page 932 whenever every
// character of the file fits it, and the whole file as UTF-8 behind the
// mark otherwise, so no character is lost.

#include <string>
#include <string_view>

namespace tempoink {

enum class TextEncoding { Cp932, Utf8Bom };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding = TextEncoding::Cp932;
  // Every byte was part of a character of the encoding; each one that was
  // not came out as U+FFFD.
  bool clean = true;
};

// A file's bytes as text: UTF-8 after a byte-order mark (the mark taken
// off), code page 932 otherwise.
DecodedText DecodeTextFile(std::string_view bytes);

// True when code page 932 writes every character of the UTF-8 text and
// reads it back as the same character (so "〜" U+301C, which the converter
// would write as the "～" of U+FF5E, does not fit).
bool FitsCp932(const std::string& utf8);

// The text in the encoding: code page 932 (a character that does not fit
// becomes "?"), or the mark and the UTF-8 text.
std::string EncodeText(const std::string& utf8, TextEncoding encoding);

// The encoding a file holding the text is written in: code page 932 when
// every character fits, else UTF-8 with the mark.
TextEncoding EncodingFor(const std::string& utf8);

// The text as a file's bytes, in the encoding EncodingFor chooses.
std::string EncodeTextFile(const std::string& utf8);

}  // namespace tempoink
