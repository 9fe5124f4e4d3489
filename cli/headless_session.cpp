#include "cli/headless_session.h"

#include <unistd.h>

#include <climits>

#include "platform/ini_file.h"

namespace tempoink {

volatile std::sig_atomic_t g_interrupted = 0;

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

AppSettings LoadSettingsFile(const std::string& path, const std::string& programFolder) {
  return ReadSettings(IniFile(path), programFolder, ScreenSize{});
}

std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command,
                                               std::ostream& err) {
  const std::string programFolder = ExecutableFolder();
  const IniFile ini(given.empty() ? programFolder + kSettingsFileName : given);
  // A settings file given by name must be there and be read whole; the
  // program's own may be missing (the defaults then).
  if (ini.Problem() != ReadProblem::None && (!given.empty() || ini.Problem() != ReadProblem::Missing)) {
    err << "tempoink-cli " << command << ": settings file " << ini.path() << ": " << ReadProblemText(ini.Problem())
        << "\n";
    return std::nullopt;
  }
  return ReadSettings(ini, programFolder, ScreenSize{});
}

}  // namespace tempoink
