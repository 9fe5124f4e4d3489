#include "app/command_line.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/sjis.h"

namespace tempoink {

bool IsUnattended(const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  const std::string& s = args[1];
  return s.size() == 2 && s[0] == '/' && (s[1] == 'A' || s[1] == 'a');
}

std::string UnattendedPhotoProblem(const std::string& path) {
  // A name that is not UTF-8 cannot pass through the windows' texts intact:
  // another file could be opened, or the save go elsewhere.
  if (!IsValidUtf8(path)) return "the file name is not valid UTF-8";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    struct stat link {};
    if (error == ELOOP) return "the symbolic link loops";
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0) return "the symbolic link points nowhere";
    if (error == ENOENT || error == ENOTDIR) return "no such file";
    return "the file cannot be reached";
  }
  if (S_ISDIR(st.st_mode)) return "a folder, not a photo";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return {};
}

}  // namespace tempoink
