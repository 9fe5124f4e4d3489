#include "photoinfo/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tempoink {

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> TruncIfFits(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::nullopt;
  return static_cast<int32_t>(value);
}

namespace {

// Decimal digits of |value| rounded to `decimals` places, half away from
// zero, worked on the shortest decimal text that reads back as the value
// (so 0.125 rounds as the decimal 0.125 does, not as its binary neighbour).
std::string roundedDigits(double magnitude, int decimals, int& pointPos) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", magnitude);
  // Shorten to the fewest digits that still read back as the same double.
  for (int digits = 1; digits <= 17; ++digits) {
    char trial[64];
    std::snprintf(trial, sizeof trial, "%.*e", digits - 1, magnitude);
    if (std::strtod(trial, nullptr) == magnitude) {
      std::snprintf(buf, sizeof buf, "%s", trial);
      break;
    }
  }
  // buf is d.ddddde±XX
  std::string mant;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exp10 = std::atoi(p + 1);
  // Digits of the number with the point after `pointPos` digits.
  pointPos = exp10 + 1;
  if (pointPos < 0) {
    mant.insert(0, static_cast<std::size_t>(-pointPos), '0');
    pointPos = 0;
  }
  std::size_t keep = static_cast<std::size_t>(pointPos + decimals);
  if (mant.size() < keep) mant.append(keep - mant.size(), '0');
  bool roundUp = mant.size() > keep && mant[keep] >= '5';
  mant.resize(keep);
  if (roundUp) {
    int i = static_cast<int>(keep) - 1;
    for (; i >= 0; --i) {
      if (mant[static_cast<std::size_t>(i)] == '9') {
        mant[static_cast<std::size_t>(i)] = '0';
      } else {
        ++mant[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) {
      mant.insert(mant.begin(), '1');
      ++pointPos;
    }
  }
  return mant;
}

}  // namespace

std::string FormatFixed(double value, int decimals, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  bool negative = std::signbit(value);
  int pointPos = 0;
  std::string digits = roundedDigits(std::fabs(value), decimals, pointPos);
  // Integer part with leading zeros removed.
  std::string intPart = digits.substr(0, static_cast<std::size_t>(pointPos));
  std::string fracPart = digits.substr(static_cast<std::size_t>(pointPos));
  std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  if (static_cast<int>(intPart.size()) > precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, std::fabs(value));
    // "2.1475E+09" -> "2.1475E+9"
    std::string s = buf;
    std::size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    int exp10 = std::atoi(s.c_str() + e + 1);
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    return (negative ? "-" : "") + mant + "E+" + std::to_string(exp10);
  }
  bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  std::string text = intPart;
  if (decimals > 0) text += "." + fracPart;
  return (negative && !zero ? "-" : "") + text;
}

}  // namespace tempoink
