#pragma once
// How a stamped photo is saved, as the settings choose it. The numbers are
// the item indexes the settings file keeps.

#include <cstdint>

namespace tempoink {

// JPEG.Quality: the output format and, for JPEG, its quality.
enum class OutputQuality : int32_t { Auto = 0, Standard = 1, High = 2, Highest = 3, Bmp = 4 };
// File.SaveFileName: the name of the output.
enum class SaveNaming : int32_t { Keep = 0, KeepWithBackup = 1, DateName = 2 };

inline bool IsBmpOutput(OutputQuality q) { return q == OutputQuality::Bmp; }

}  // namespace tempoink
