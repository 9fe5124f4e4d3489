/*
 * Works out where the program's settings, read-me and starting dialog folder live, starting from
 * the folder of its program file. The install marker in the data folder picks one of two sets:
 * paths beside the program, or the user's configuration, data and pictures folders. Environment
 * variables are read only through the lookup passed in; the one-argument form passes std::getenv.
 */
#include "app/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <QStandardPaths>
#include <climits>
#include <cstdlib>

#include "app/settings.h"
#include "platform/file_identity.h"

namespace tempoink {
namespace {

std::string withSeparator(std::string folder) {
  // Appends '/' only when missing; an empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string homeFolder(const EnvLookup& env) {
  const char* home = env("HOME");
  // HOME counts only when absolute; otherwise the password entry of the real user, and failing
  // both the root "/".
  if (home && *home == '/') return withSeparator(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return withSeparator(pw->pw_dir);
  return "/";
}

}  // namespace

AppPaths ResolveAppPaths(const std::string& exeFolder, const EnvLookup& env) {
  AppPaths p;
  p.programFolder = withSeparator(exeFolder);
  const std::string data = p.programFolder + kInstalledDataFolder;
  p.installed = IsRegularFile(data + kInstalledMarker);
  if (!p.installed) {
    p.settingsFile = p.programFolder + kSettingsFileName;
    p.readmeFile = p.programFolder + "readme.txt";
    p.defaultFolder = p.programFolder;
    return p;
  }
  const std::string home = homeFolder(env);
  const char* config = env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and ignored (the XDG base directory rules).
  const std::string configFolder = config && *config == '/' ? withSeparator(config) : home + ".config/";
  p.settingsFile = configFolder + "tempoink/" + kSettingsFileName;
  p.readmeFile = data + "readme.txt";
  const std::string pictures =
      withSeparator(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
  // An empty pictures location (turned into "/" above) or one that is not an existing folder falls
  // back to home.
  p.defaultFolder = pictures != "/" && IsFolder(pictures) ? pictures : home;
  return p;
}

AppPaths ResolveAppPaths(const std::string& exeFolder) {
  return ResolveAppPaths(exeFolder, [](const char* name) -> const char* { return std::getenv(name); });
}

std::string RunningProgramFolder() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the length comes from n; a failure gives the current
  // folder "./".
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  const std::string path(buf, static_cast<std::size_t>(n));
  // Keeps everything up to and including the last '/', e.g. "/usr/bin/tempoink" gives "/usr/bin/".
  return path.substr(0, path.find_last_of('/') + 1);
}

}  // namespace tempoink
