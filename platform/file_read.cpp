/*
 * Opens and reads only regular files and bounds how many bytes are taken. OpenRegularFile checks
 * the kind with stat, opens without blocking, then checks again with fstat on the descriptor.
 * readRegular turns its errno into a ReadProblem and reads in 64 KiB chunks. The whole-file and
 * file-start readers differ only in the partial flag: with it, reading stops at the limit; without
 * it, any byte beyond the limit refuses the file.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tempoink {

int OpenRegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    // EINVAL marks the wrong kind, so readRegular can tell it from a stat failure, whose own errno
    // such as ENOENT is kept.
    errno = EINVAL;
    return -1;
  }
  // The name may have changed kind since the look; without blocking, a pipe
  // put there meanwhile is found by the second look instead of hanging here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  // The fstat looks at what was actually opened, so a name swapped for a device or pipe between
  // the stat and the open is refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::string ReadProblemText(ReadProblem problem) {
  switch (problem) {
    case ReadProblem::None:
      return "no problem";
    case ReadProblem::Missing:
      return "no such file";
    case ReadProblem::NotRegular:
      return "not a regular file";
    case ReadProblem::TooLarge:
      return "too large";
    case ReadProblem::Unreadable:
      return "cannot be read";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "cannot be read";
}

namespace {

std::optional<std::string> readRegular(const std::string& path, std::size_t limit, bool partial, ReadProblem* problem) {
  auto fail = [&](ReadProblem p) -> std::optional<std::string> {
    if (problem) *problem = p;
    return std::nullopt;
  };
  const int fd = OpenRegularFile(path);
  if (fd < 0)
    return fail(errno == EINVAL                       ? ReadProblem::NotRegular
                : errno == ENOENT || errno == ENOTDIR ? ReadProblem::Missing
                                                      : ReadProblem::Unreadable);
  std::string content;
  char buffer[65536];
  for (;;) {
    // With partial, each read asks for no more than is still allowed: with limit 100000 the first
    // read asks for 65536 and the second for 34464, then room is 0 and reading stops.
    const std::size_t room = partial ? std::min(sizeof buffer, limit - content.size()) : sizeof buffer;
    if (room == 0) break;
    const ssize_t n = ::read(fd, buffer, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail(ReadProblem::Unreadable);
    }
    if (n == 0) break;
    // Without partial, a file of exactly limit bytes passes because the next read returns 0; with
    // limit 65536, a 65537-byte file reads 65536, then 1 more, and fails as TooLarge.
    if (content.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      return fail(ReadProblem::TooLarge);
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Set on success too, so a caller's reused variable does not keep an earlier problem.
  if (problem) *problem = ReadProblem::None;
  return content;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit, ReadProblem* problem) {
  return readRegular(path, limit, false, problem);
}

std::optional<std::string> ReadRegularFileStart(const std::string& path, std::size_t limit, ReadProblem* problem) {
  return readRegular(path, limit, true, problem);
}

}  // namespace tempoink
