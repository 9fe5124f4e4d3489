#pragma once
// The system's installed faces as its font configuration (fontconfig) knows
// them: whether a family is installed, and the face it gives for a request
// such as ":lang=ja:weight=bold". Family names match in any of the
// languages a face gives its name in ("IPAPGothic" and 「IPA Pゴシック」
// are one face), without regard to letter case or blanks.

#include <optional>
#include <string>
#include <vector>

namespace tempoink {

struct MatchedFace {
  // The family's names, the English one (or the first) first; UTF-8.
  std::vector<std::string> families;
  std::string file;
  bool japanese = false;  // the face covers the Japanese language
};

// True when some installed face has this family name.
bool FontFamilyInstalled(const std::string& family);

// The face the font configuration chooses for a pattern in its own syntax
// (":lang=ja:weight=bold", "DejaVu Sans:bold"), as fc-match does; nothing
// when there is no face at all.
std::optional<MatchedFace> MatchFontPattern(const std::string& pattern);

}  // namespace tempoink
