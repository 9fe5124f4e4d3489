#include "cli/headless_session.h"

#include <sys/stat.h>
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
  if (given.empty()) return LoadSettingsFile(programFolder + kSettingsFileName, programFolder);
  struct stat st {};
  if (::stat(given.c_str(), &st) != 0) {
    err << "tempoink-cli " << command << ": settings file " << given << " does not exist\n";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    err << "tempoink-cli " << command << ": settings file " << given << " is not a regular file\n";
    return std::nullopt;
  }
  return LoadSettingsFile(given, programFolder);
}

}  // namespace tempoink
