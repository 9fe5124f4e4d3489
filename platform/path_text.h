#pragma once
// The parts of a path as text: its folder, its name, its extension.

#include <string>

namespace tempoink {

// The folder part of a path with its trailing separator ("" for a bare name).
std::string FolderPart(const std::string& path);
// The last component of a path.
std::string NamePart(const std::string& path);
// The extension of the last component (from its last "." on), in lower case;
// empty when the name has no ".".
std::string LowerExtension(const std::string& path);

}  // namespace tempoink
