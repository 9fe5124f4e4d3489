#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tempoink {

// One JSON object for a photo file's information, or {"file":..,"error":..}.
// With decode, also the decoded width and height and the estimated quality.
std::string InfoJsonLine(const std::string& file, bool decode);

// `info [--decode] FILE...`: a line for each file; 1 when any failed.
int RunInfo(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace tempoink
