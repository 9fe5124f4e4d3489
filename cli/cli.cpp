/*
 * Dispatches the headless program's first argument. Help and version are answered here; any other
 * word is looked up in the standard registry, and the remaining arguments go to that command's
 * Execute. A missing or unknown command prints the general usage on err and gives status 2.
 */
#include "cli/cli.h"

#include <sstream>

#include "cli/command_registry.h"
#include "platform/version.h"

namespace tempoink {
namespace {

// Builds the general help: each registered command's synopsis, with every line of its description
// indented beneath it, followed by the fixed text on settings, exit statuses and options.
std::string usage(const CommandRegistry& registry) {
  std::ostringstream text;
  text << "Usage: tempoink-cli COMMAND [ARGS...]\n\nCommands:\n";
  for (const auto& c : registry.All()) {
    text << "  " << c->Synopsis() << "\n";
    std::istringstream description(c->Description());
    for (std::string line; std::getline(description, line);) text << "                 " << line << "\n";
  }
  text << "\n"
          "Settings come from the INI file given, else from Tempoink.ini beside the program;\n"
          "they are never written back. \"tempoink-cli COMMAND --help\" describes a command's options.\n"
          "\n"
          "Exit status:\n"
          "  0  every photo stamped and saved (photos stamped before, left alone, count as done)\n"
          "  1  a photo not saved, the run stopped by Ctrl+C, SIGTERM or SIGHUP (after the\n"
          "     photos under way, with its summary), or its folder in use by another run\n"
          "  2  arguments it cannot use\n"
          "\n"
          "Options:\n"
          "  -h, --help     show this help and exit\n"
          "  -V, --version  show the version and exit\n";
  return text.str();
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CommandRegistry registry = StandardCommands();
  if (args.empty()) {
    err << usage(registry);
    return 2;
  }
  const std::string& name = args[0];
  // "help" alone, or "help" followed by a name no command has, falls through to the general usage
  // with status 0 rather than an error.
  if (name == "-h" || name == "--help" || name == "help") {
    // "help COMMAND" is that command's help.
    if (name == "help" && args.size() > 1)
      if (const CliCommand* command = registry.Find(args[1])) {
        out << command->Help();
        return 0;
      }
    out << usage(registry);
    return 0;
  }
  if (name == "-V" || name == "--version") {
    out << "tempoink-cli " << kVersion << "\n";
    return 0;
  }
  CliCommand* command = registry.Find(name);
  if (!command) {
    err << "tempoink-cli: unknown command '" << name << "'\n" << usage(registry);
    return 2;
  }
  // The command's own name is dropped, so the command sees only the arguments after it.
  return command->Execute(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
}

}  // namespace tempoink
