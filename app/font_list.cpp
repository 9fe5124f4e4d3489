#include "app/font_list.h"

#include <strings.h>

#include <algorithm>

namespace tempoink {

namespace {

// The names a font system gives its default faces, not faces a user chose.
constexpr const char* kGenericAliases[] = {"Sans Serif", "Sans",    "Serif",   "Monospace", "Mono",
                                           "System-ui",  "Cursive", "Fantasy", "Emoji",     "Math"};

// "URW Gothic [UKWN]" names the family "URW Gothic" of one foundry.
std::string familyOf(const std::string& name) {
  if (name.size() > 3 && name.back() == ']') {
    const std::size_t open = name.rfind(" [");
    if (open != std::string::npos) return name.substr(0, open);
  }
  return name;
}

}  // namespace

std::vector<FontEntry> MakeFontList(const std::vector<InstalledFace>& faces) {
  std::vector<std::string> combined;
  for (const InstalledFace& f : faces) {
    const std::string family = familyOf(f.name);
    if (family.empty() || family[0] == '@' || !f.scalable) continue;
    if (std::any_of(std::begin(kGenericAliases), std::end(kGenericAliases),
                    [&](const char* alias) { return ::strcasecmp(alias, family.c_str()) == 0; }))
      continue;
    const std::string entry = family + "," + (f.japanese ? "128" : "0");
    // One entry a family, however many foundries make it.
    if (std::find(combined.begin(), combined.end(), entry) == combined.end()) combined.push_back(entry);
  }
  std::stable_sort(combined.begin(), combined.end(),
                   [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
  std::vector<FontEntry> out;
  for (const std::string& c : combined) {
    const std::size_t comma = c.find(',');
    out.push_back({c.substr(0, comma), c.substr(comma + 1) == "128" ? 128 : 0});
  }
  return out;
}

std::string FaceBoxText(const std::string& name, bool installed) { return installed ? name : name + " (なし)"; }

}  // namespace tempoink
