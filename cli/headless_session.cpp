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

}  // namespace tempoink
