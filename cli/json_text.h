#pragma once
#include <string>

namespace tempoink {

// A JSON string literal (with quotes) for UTF-8 text.
std::string JsonString(const std::string& utf8);

}  // namespace tempoink
