#pragma once
// Defined conversions of values read from files, and the fixed-point texts
// the record and the shooting line use.

#include <cstdint>
#include <optional>
#include <string>

namespace tempoink {

// Truncates toward zero; NaN gives 0 and values beyond the 32-bit range give
// the nearest end of that range, so no file value reaches an undefined cast.
int32_t TruncToInt32(double value);

// Truncates toward zero when the value fits 32 bits; nothing for NaN,
// infinities and values beyond the range.
std::optional<int32_t> TruncIfFits(double value);

// value with exactly `decimals` digits after "." (none and no point for 0),
// halves rounded away from zero, "-" only when the rounded value is not zero.
// A value needing more than `precision` significant digits before the point
// is written in scientific form ("2.1475E+9").
std::string FormatFixed(double value, int decimals, int precision);

}  // namespace tempoink
