#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tempoink {

// One JSON object for a photo file's information, or {"file":..,"error":..}.
std::string InfoJsonLine(const std::string& file);

// `info FILE...`: a line for each file; 1 when any failed.
int RunInfo(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace tempoink
