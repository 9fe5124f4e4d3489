#include "cli/cli.h"

#include <unistd.h>

#include "cli/info_command.h"
#include "cli/stamp_command.h"

namespace tempoink {
namespace {

constexpr const char* kUsage =
    "Usage: tempoink-cli COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  info [--decode] FILE...\n"
    "                 print the photo information of each file as one line of JSON; with\n"
    "                 --decode also width, height and sourceQuality (the file is decoded)\n"
    "  stamp [--settings INI] [--lossless] [--comment TEXT | --comment-list FILE] FILE... --out DIR\n"
    "                 stamp each photo and save it into DIR under the name the program proposes\n"
    "  batch [--settings INI] [--jobs N] [--lossless] SRC_DIR DEST_DIR\n"
    "                 stamp and save every photo of SRC_DIR into DEST_DIR, N photos at once\n"
    "                 (default: one a core; the files are the same for every N)\n"
    "\n"
    "--lossless: a JPEG from a JPEG keeps every block outside the stamp as it was\n"
    "(only the stamp's blocks are encoded again; [JPEG] Lossless=1 in the settings does the same).\n"
    "\n"
    "Settings come from the INI file given, else from Tempoink.ini beside the program;\n"
    "they are never written back.\n"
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
      out << "Usage: tempoink-cli info [--decode] FILE...\n";
      return 0;
    }
    return RunInfo(rest, out, err);
  }
  if (command == "stamp") return RunStamp(rest, out, err);
  if (command == "batch") return RunBatch(rest, out, err, isatty(STDERR_FILENO) == 1);
  err << "tempoink-cli: unknown command '" << command << "'\n" << kUsage;
  return 2;
}

}  // namespace tempoink
