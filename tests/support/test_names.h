#pragma once
// Names of words for the cases of a parameterised suite, made from their
// data: the same from run to run, and readable in `ctest -N`. A test name
// may hold letters, digits and "_" only: other characters are spelled out.

#include <string>

namespace tempoink::test {

inline std::string NameOf(const std::string& text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      name += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case '-':
        name += "Minus";
        break;
      case '+':
        name += "Plus";
        break;
      case '.':
        name += "Dot";
        break;
      case ',':
        name += "Comma";
        break;
      case ':':
        name += "Colon";
        break;
      case '$':
        name += "Dollar";
        break;
      case '/':
        name += "Slash";
        break;
      case '[':
      case ']':
      case '=':
        break;
      case ' ':
      case '\n':
        if (!name.empty() && name.back() != '_') name += '_';
        break;
      default:
        name += "X" + std::to_string(static_cast<int>(c));
        break;
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Blank" : name;
}

}  // namespace tempoink::test
