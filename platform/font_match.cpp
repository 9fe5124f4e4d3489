/*
 * Asks fontconfig whether any installed face carries a family name, and which face it chooses for
 * a pattern, with that face's names, file and Japanese coverage; patterns sit in unique_ptrs, so
 * early returns free them.
 */
#include "platform/font_match.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace tempoink {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;

// Fontconfig strings may be null; null becomes the empty string.
std::string text(const FcChar8* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

}  // namespace

bool FontFamilyInstalled(const std::string& family) {
  if (family.empty()) return false;
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Fetches only the family object; one listed face is enough.
  FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  return found;
}

std::optional<MatchedFace> MatchFontPattern(const std::string& request) {
  PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(request.c_str())));
  if (!pattern) return std::nullopt;
  // Substitutions then defaults must be applied before matching, as fc-match does.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  MatchedFace face;
  FcChar8* value = nullptr;
  // Names and their languages share index i; each English name is inserted at the front, so the
  // last English one ends first.
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    const bool english =
        FcPatternGetString(match.get(), FC_FAMILYLANG, i, &lang) == FcResultMatch && text(lang) == "en";
    if (english)
      face.families.insert(face.families.begin(), text(value));
    else
      face.families.push_back(text(value));
  }
  if (face.families.empty()) return std::nullopt;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &value) == FcResultMatch) face.file = text(value);
  FcLangSet* langs = nullptr;
  // Needs an exact "ja" match (FcLangEqual), not just a territory variant.
  if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) == FcResultMatch)
    face.japanese = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  return face;
}

}  // namespace tempoink
