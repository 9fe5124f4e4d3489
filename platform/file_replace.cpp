#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tempoink {
namespace {

bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size, std::optional<int64_t> mtime) {
  return ReplaceFileParts(path, {FilePart{data, size}}, mtime);
}

bool ReplaceFileParts(const std::string& path, std::initializer_list<FilePart> parts, std::optional<int64_t> mtime) {
  // The content is written into a file without a name in the target's
  // folder, so a crash while writing leaves nothing behind; it gets a
  // temporary name only once complete, for the rename that puts it in place.
  // Where the file system has no unnamed files, a named temporary is used.
  const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.find_last_of('/') + 1);
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  bool named = false;
  int fd = ::open(folder.empty() ? "/" : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    fd = mkstemp(name.data());
    if (fd < 0) return false;
    named = true;
  }
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones for the user's umask.
  struct stat st {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  bool ok = true;
  for (const FilePart& part : parts) ok = ok && writeAll(fd, static_cast<const char*>(part.data), part.size);
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (ok && mtime) {
    struct timespec times[2] = {{static_cast<time_t>(*mtime), 0}, {static_cast<time_t>(*mtime), 0}};
    ok = futimens(fd, times) == 0;
  }
  if (ok && !named) {
    // Give the finished file a name: a fresh temporary one beside the target.
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
      std::snprintf(name.data(), name.size(), "%s.tmp-%06x", path.c_str(),
                    static_cast<unsigned>((::getpid() * 7919 + attempt * 104729 + static_cast<unsigned>(fd)) & 0xFFFFFF));
      const std::string proc = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.data(), AT_SYMLINK_FOLLOW) == 0)
        named = true;
      else if (errno != EEXIST)
        break;
    }
    ok = named;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(name.data(), path.c_str()) == 0) return true;
  if (named) ::unlink(name.data());
  return false;
}

}  // namespace tempoink
