#pragma once
// The headless command-line program, as one call that tests can run in-process.

#include <ostream>
#include <string>
#include <vector>

namespace tempoink {

// args excludes the program name. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tempoink
