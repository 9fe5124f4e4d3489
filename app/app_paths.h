#pragma once
// Where the program keeps its files. A copy run from its build or unpacked
// folder keeps everything beside the program file: the settings file, the
// read-me, and the program's folder as where the dialogs start. A copy that
// was installed (the install step leaves a marker in its data folder) keeps
// its settings in the user's configuration folder, reads the read-me from
// its data folder, and starts its dialogs in the user's pictures or home
// folder. The choice never depends on what may be written: everything here
// may run as root.

#include <functional>
#include <string>

namespace tempoink {

struct AppPaths {
  bool installed = false;
  std::string programFolder;  // with its trailing separator
  std::string settingsFile;
  std::string readmeFile;
  std::string defaultFolder;  // where the dialogs start when nothing is stored; with its separator
};

// The data folder of an installed copy, relative to the folder of its
// programs, and the marker file the install step puts there.
inline constexpr const char* kInstalledDataFolder = "../share/tempoink/";
inline constexpr const char* kInstalledMarker = "installed";

using EnvLookup = std::function<const char*(const char*)>;

// For the program file in exeFolder (with its trailing separator). `env`
// looks up environment variables (HOME, XDG_CONFIG_HOME).
AppPaths ResolveAppPaths(const std::string& exeFolder, const EnvLookup& env);
// The same with this process's environment.
AppPaths ResolveAppPaths(const std::string& exeFolder);

// The folder of the running program file, with its trailing separator.
std::string RunningProgramFolder();

}  // namespace tempoink
