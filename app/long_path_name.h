#pragma once
#include <string>

namespace tempoink {

// Rewrites a path so that each component is spelled as its folder listing
// spells it. A component that cannot be looked up ends the walk; what is
// left of the path is kept as given, so a relative path stays relative.
std::string LongPathName(const std::string& path);

}  // namespace tempoink
