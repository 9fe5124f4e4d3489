#include "cli.h"

#include "info_command.h"

namespace tempoink {
namespace {

constexpr const char* kUsage =
    "Usage: tempoink-cli COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  info FILE...   print the photo information of each file as one line of JSON\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (command == "-h" || command == "--help" || command == "help") {
    out << kUsage;
    return 0;
  }
  if (command == "-V" || command == "--version") {
    out << "tempoink-cli 0.32\n";
    return 0;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "info") {
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
      out << "Usage: tempoink-cli info FILE...\n";
      return 0;
    }
    return RunInfo(rest, out, err);
  }
  err << "tempoink-cli: unknown command '" << command << "'\n" << kUsage;
  return 2;
}

}  // namespace tempoink
