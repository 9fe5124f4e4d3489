#pragma once
// The program's version: the project's version in the top CMakeLists.txt,
// which the build passes in. Every text that names the version takes it
// from here.

#ifndef TEMPOINK_VERSION
#error "TEMPOINK_VERSION is set by the build (the project's version)"
#endif

namespace tempoink {

inline constexpr char kVersion[] = TEMPOINK_VERSION;

}  // namespace tempoink
