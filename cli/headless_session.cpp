#include "cli/headless_session.h"

#include <unistd.h>

#include <climits>

#include "app/app_paths.h"
#include "platform/ini_file.h"

namespace tempoink {

volatile std::sig_atomic_t g_interrupted = 0;

std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command,
                                               std::ostream& err) {
  // The program's own settings file is found as the desktop program finds it.
  const AppPaths paths = ResolveAppPaths(RunningProgramFolder());
  const IniFile ini(given.empty() ? paths.settingsFile : given);
  // A settings file given by name must be there and be read whole; the
  // program's own may be missing (the defaults then).
  if (ini.Problem() != ReadProblem::None && (!given.empty() || ini.Problem() != ReadProblem::Missing)) {
    err << "tempoink-cli " << command << ": settings file " << ini.path() << ": " << ReadProblemText(ini.Problem())
        << "\n";
    return std::nullopt;
  }
  return ReadSettings(ini, paths.defaultFolder, ScreenSize{});
}

}  // namespace tempoink
