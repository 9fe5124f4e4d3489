#include "platform/source_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_read.h"

namespace tempoink {

SourceFile ReadSourceFile(const std::string& path, std::size_t limit) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) throw SourceReadError(errno == EINVAL ? "not a regular file" : std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw SourceReadError(std::strerror(error));
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    throw SourceReadError("larger than any photo the program reads (" + std::to_string(st.st_size) + " bytes)");
  }
  const std::size_t expected = static_cast<std::size_t>(st.st_size);
  // One read into a buffer of the file's size (and a little more, to notice a
  // file that grew); a short read is what the file holds.
  SourceFile file;
  file.buffer = PixelBuffer(expected + 4096, false);
  file.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
  file.snapshot = SnapshotOf(st);
  while (file.size < file.buffer.size()) {
    const ssize_t n = ::read(fd, file.buffer.data() + file.size, file.buffer.size() - file.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw SourceReadError(std::strerror(error));
    }
    if (n == 0) break;
    file.size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return file;
}

}  // namespace tempoink
