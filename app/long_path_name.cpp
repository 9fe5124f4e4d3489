#include "app/long_path_name.h"

#include <sys/stat.h>

#include "platform/path_text.h"

namespace tempoink {
namespace {

constexpr char kSep = '/';

// The entry's name as its folder lists it. This file system has no short
// names, so a path that exists is already spelled as its listing spells it.
bool lookUp(const std::string& path, bool folderOnly, std::string& name) {
  if (path.empty() || path == "/" || path == "//") return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (folderOnly && !S_ISDIR(st.st_mode))) return false;
  name = NamePart(path);
  return true;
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
