#include "long_path_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace tempoink {
namespace {

constexpr char kSep = '/';

// The entry's name as its folder lists it: the exact name when it exists,
// otherwise the one entry that differs only in ASCII letter case.
bool lookUp(const std::string& path, bool folderOnly, std::string& name) {
  if (path.empty() || path == "/" || path == "//") return false;
  std::string component = NamePart(path);
  std::string folder = FolderPart(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (folderOnly && !S_ISDIR(st.st_mode)) return false;
    name = component;
    return true;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return false;
  while (dirent* e = ::readdir(dir.get())) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) {
      if (folderOnly && ::stat((folder + e->d_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) continue;
      name = e->d_name;
      return true;
    }
  }
  return false;
}

// The path without its last component and without the trailing separator;
// the root stays whole.
std::string parentOf(const std::string& path) {
  std::string folder = FolderPart(path);
  while (folder.size() > 1 && folder.back() == kSep) folder.pop_back();
  if (folder == std::string(1, kSep) && path.size() >= 2 && path[0] == kSep && path[1] == kSep) return "//";
  return folder;
}

}  // namespace

std::string FolderPart(const std::string& path) {
  std::size_t slash = path.find_last_of(kSep);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  std::size_t slash = path.find_last_of(kSep);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LongPathName(const std::string& original) {
  std::string path = original;
  std::string result;
  if (!lookUp(path, false, result)) result = NamePart(path);
  for (;;) {
    std::string parent = parentOf(path);
    if (parent == path) break;
    path = parent;
    std::string name;
    if (!lookUp(path, true, name)) break;
    result = name + kSep + result;
  }
  // A network share ("//server/share") cannot be looked up: keep it as given.
  if (path.rfind("//", 0) == 0 && path.size() > 2) return path + kSep + result;
  if (path.empty() || path.back() == kSep) return path + result;
  return path + kSep + result;
}

}  // namespace tempoink
