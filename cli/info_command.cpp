#include "info_command.h"

#include <cstdio>
#include <sstream>

#include "json_text.h"
#include "read_dsc_info.h"
#include "shooting_info.h"
#include "sjis.h"

namespace tempoink {

std::string InfoJsonLine(const std::string& file) {
  std::ostringstream line;
  line << "{\"file\":" << JsonString(file);
  try {
    const TDscData d = ReadDscInfo(file);
    char date[32];
    std::snprintf(date, sizeof date, "%.17g", d.ShotDate);
    line << ",\"kind\":" << static_cast<int>(d.Kind) << ",\"kindText\":" << JsonString(d.KindText)
         << ",\"shotDate\":" << date << ",\"shotDateText\":" << JsonString(FormatDateTime(d.ShotDate))
         << ",\"shutterUs\":" << d.ShutterUs << ",\"fNumberX10\":" << d.FNumberX10 << ",\"focalX10\":" << d.FocalX10
         << ",\"flash\":" << d.Flash << ",\"iso\":" << d.Iso
         << ",\"exposureBias\":" << JsonString(SjisToUtf8(d.ExposureBias))
         << ",\"quality\":" << JsonString(d.Quality)
         << ",\"shootingInfo\":" << JsonString(SjisToUtf8(BuildShootingInfo(d))) << "}";
  } catch (const std::exception& e) {
    return "{\"file\":" + JsonString(file) + ",\"error\":" + JsonString(e.what()) + "}";
  }
  return line.str();
}

int RunInfo(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  if (files.empty()) {
    err << "tempoink-cli info: no file given\n";
    return 2;
  }
  int status = 0;
  for (const std::string& f : files) {
    std::string line = InfoJsonLine(f);
    if (line.find(",\"error\":") != std::string::npos) status = 1;
    out << line << "\n";
  }
  return status;
}

}  // namespace tempoink
