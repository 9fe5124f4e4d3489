/*
 * Decides whether the effective user may put a new file in place of the one at a path, and says
 * why not in words. CheckMayReplace stats the path once, then checks the file itself, then its
 * folder, then the sticky-bit rule, and returns at the first refusal. A path where stat finds
 * nothing skips the file checks entirely.
 */
#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tempoink {
namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "a/b.jpg" this gives "a", for "/b.jpg" it gives "/", and for "b.jpg" it gives ".", so the
  // folder checks always get a name the system can look up.
  return slash == 0 ? "/" : path.substr(0, slash);
}

WriteCheck refused(std::string reason) { return {false, std::move(reason)}; }

}  // namespace

WriteCheck CheckMayReplace(const std::string& path) {
  const bool root = ::geteuid() == 0;
  struct stat file {};
  const bool exists = ::stat(path.c_str(), &file) == 0;
  // A stat error other than ENOENT, such as EACCES on a parent folder, refuses the path instead of
  // treating the file as absent, which would need only the folder's permission.
  if (!exists && errno != ENOENT) return refused(std::string("it cannot be looked at: ") + std::strerror(errno));
  if (exists) {
    if (!S_ISREG(file.st_mode)) return refused("it is not a regular file");
    if (root && (file.st_mode & S_IWUSR) == 0) return refused("it is write-protected");
    // The effective user's permission, with its groups and the file's ACL;
    // it also tells a read-only file system or an immutable file.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      return refused(errno == EACCES ? std::string("you have no permission to write it")
                                     : std::string("it cannot be written: ") + std::strerror(errno));
  }
  const std::string folder = folderOf(path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return refused(errno == EACCES ? std::string("you have no permission to change its folder")
                                   : std::string("its folder cannot be changed: ") + std::strerror(errno));
  struct stat dir {};
  // file.st_uid is read only when exists holds, because only then did stat fill it; root skips
  // this rule.
  if (exists && !root && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
      file.st_uid != ::geteuid() && dir.st_uid != ::geteuid())
    return refused("its folder lets only the file's owner replace it");
  return {true, {}};
}

}  // namespace tempoink
