#include "app/font_list.h"

#include <algorithm>
#include <strings.h>

namespace tempoink {

std::vector<FontEntry> MakeFontList(const std::vector<InstalledFace>& faces) {
  std::vector<std::string> combined;
  for (const InstalledFace& f : faces) {
    if (f.name.empty() || f.name[0] == '@' || !f.scalable) continue;
    combined.push_back(f.name + "," + (f.japanese ? "128" : "0"));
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

}  // namespace tempoink
