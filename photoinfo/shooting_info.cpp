#include "photoinfo/shooting_info.h"

#include <initializer_list>

#include "photoinfo/number_text.h"

namespace tempoink {
namespace {
constexpr int kSignificantDigits = 5;
}

std::string BuildShootingInfo(const TDscData& d) {
  std::string line;
  // Pieces are appended one by one: each is followed by one blank.
  auto piece = [&line](std::initializer_list<std::string> parts) {
    for (const std::string& p : parts) line += p;
    line += ' ';
  };
  if (!d.Quality.empty()) piece({d.Quality});
  if (d.Iso > 5) piece({"ISO", std::to_string(d.Iso)});
  if (!d.ExposureBias.empty()) piece({d.ExposureBias});
  if (d.ShutterUs >= 1000000) {
    piece({FormatFixed(d.ShutterUs / 1000000.0, 1, kSignificantDigits), "S"});
  } else if (d.ShutterUs != 0) {
    // The nearest whole denominator, in integer arithmetic. A negative time
    // (only a broken file has one) is shown as it comes.
    const int64_t us = d.ShutterUs;
    piece({"1/", std::to_string((us / 2 + 1000000) / us), "S"});
  }
  if (d.FNumberX10 >= 100) {
    piece({"F", FormatFixed(d.FNumberX10 / 10.0, 0, kSignificantDigits)});
  } else if (d.FNumberX10 != 0) {
    piece({"F", FormatFixed(d.FNumberX10 / 10.0, 1, kSignificantDigits)});
  }
  if (d.FocalX10 != 0) {
    if (d.Kind >= kKindSy) {
      piece({"x", FormatFixed(d.FocalX10 / 10.0, 1, kSignificantDigits)});
    } else {
      piece({FormatFixed(d.FocalX10 / 10.0, 1, kSignificantDigits), "mm"});
    }
  }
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
