#pragma once
#include <string>

namespace tempoink {

// A JSON string literal (with quotes, escaped by Qt's JSON writer) for UTF-8
// text; bytes that are not UTF-8 become U+FFFD, so the output is always
// valid UTF-8.
std::string JsonString(const std::string& utf8);
// The bytes in lower-case hexadecimal.
std::string HexBytes(const std::string& bytes);

}  // namespace tempoink
