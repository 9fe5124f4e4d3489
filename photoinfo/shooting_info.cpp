#include "photoinfo/shooting_info.h"

#include "photoinfo/number_text.h"

namespace tempoink {
namespace {
constexpr int kSignificantDigits = 5;
}

namespace {

// A prefix and a value (GCC 12 warns, wrongly, on "text" + std::string).
std::string prefixed(const char* prefix, const std::string& value) { return std::string(prefix).append(value); }

}  // namespace

std::string IsoText(const TDscData& d) { return d.Iso > 5 ? prefixed("ISO", std::to_string(d.Iso)) : std::string(); }

std::string ShutterText(const TDscData& d) {
  if (d.ShutterUs >= 1000000) return FormatFixed(d.ShutterUs / 1000000.0, 1, kSignificantDigits) + "S";
  if (d.ShutterUs == 0) return {};
  // The nearest whole denominator, in integer arithmetic. A negative time
  // (only a broken file has one) is shown as it comes.
  const int64_t us = d.ShutterUs;
  return prefixed("1/", std::to_string((us / 2 + 1000000) / us)) + "S";
}

std::string FNumberText(const TDscData& d) {
  if (d.FNumberX10 == 0) return {};
  return prefixed("F", FormatFixed(d.FNumberX10 / 10.0, d.FNumberX10 >= 100 ? 0 : 1, kSignificantDigits));
}

std::string FocalText(const TDscData& d) {
  if (d.FocalX10 == 0) return {};
  const std::string value = FormatFixed(d.FocalX10 / 10.0, 1, kSignificantDigits);
  return IsExifKind(d.Kind) ? value + "mm" : prefixed("x", value);
}

std::string BuildShootingInfo(const TDscData& d) {
  std::string line;
  // Pieces are appended one by one: each is followed by one blank.
  auto piece = [&line](const std::string& text) {
    if (text.empty()) return;
    line += text;
    line += ' ';
  };
  piece(d.Quality);
  piece(IsoText(d));
  piece(d.ExposureBias);
  piece(ShutterText(d));
  piece(FNumberText(d));
  piece(FocalText(d));
  if (d.Flash == 0) line += "NF";
  if (d.Flash > 0) line += "FL";
  return line;
}

int32_t EstimateSourceQuality(int64_t rawSize, int64_t fileSize, const TDscData& d) {
  if (!d.Quality.empty()) {
    if (d.Quality == "Basic" || d.Quality == "SQ") return 88;
    if (d.Quality == "Norm" || d.Quality == "HQ") return 97;
    return 100;
  }
  if (fileSize <= 0) return 100;  // never passed by the loader; keeps the division defined
  const int64_t r = rawSize / fileSize;
  int64_t q;
  switch (r) {
    case 6:
      q = 99;
      break;
    case 7:
      q = 98;
      break;
    case 8:
      q = 96;
      break;
    case 9:
      q = 95;
      break;
    case 10:
      q = 94;
      break;
    case 11:
      q = 93;
      break;
    default:
      q = r < 6 ? 100 : 110 - (3 * r) / 2;
      break;
  }
  return static_cast<int32_t>(q < 80 ? 80 : q);
}

}  // namespace tempoink
