#pragma once
// The options dialog's list of stamp faces: scalable faces only, no
// vertical-writing ("@") faces, by their family names (without the foundry
// tags the font system adds, such as "[UKWN]", and without the generic
// aliases "Sans Serif", "Monospace" and the like), each with the character
// set the stamp uses for it (128 for faces that cover Japanese, 0
// otherwise), sorted by "name,charset" without regard to case.

#include <string>
#include <vector>

namespace tempoink {

struct InstalledFace {
  std::string name;  // UTF-8
  bool scalable = true;
  bool japanese = false;
};

struct FontEntry {
  std::string name;
  int charset = 0;
};

std::vector<FontEntry> MakeFontList(const std::vector<InstalledFace>& faces);

// What the face box shows for a face it does not list: the name, and
// " (なし)" after it when no face of that name is installed.
std::string FaceBoxText(const std::string& name, bool installed);

}  // namespace tempoink
