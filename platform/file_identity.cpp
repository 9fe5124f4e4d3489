/*
 * Answers what a path names on disk through stat, which follows links: its kind, its
 * device-and-inode identity, one canonical spelling, and a snapshot of identity, size and
 * modification time. SnapshotOf is the one place a snapshot is built, so a snapshot taken from a
 * descriptor and one taken from a path compare field for field. ChangedSinceRead takes a fresh
 * snapshot from the path and compares it with the one taken when the file was read.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tempoink {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // An empty string becomes "." because stat on an empty path fails rather than naming the current
  // folder.
  if (::stat(a.empty() ? "." : a.c_str(), &sa) != 0 || ::stat(b.empty() ? "." : b.c_str(), &sb) != 0) return false;
  // Both paths must be directories, so two paths naming the same regular file still give false
  // here.
  return S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FileKey(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // Only the folder is resolved, not the name, so a final symbolic link keeps its own name and a
  // file not yet created still gets a key; with pics resolving to /data/pics, "pics/x.jpg" gives
  // "/data/pics/x.jpg".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return path;
  std::string key = resolved;
  // realpath of the root gives "/", which already ends in a separator, so only other folders gain
  // one.
  if (key.back() != '/') key += '/';
  return key + name;
}

std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileId> ia = IdentityOf(a), ib = IdentityOf(b);
  return ia && ib && *ia == *ib;
}

FileSnapshot SnapshotOf(const struct stat& st) {
  return {{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::optional<FileSnapshot> SnapshotOfFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return SnapshotOf(st);
}

std::optional<FileSnapshot> SnapshotOfPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return SnapshotOf(st);
}

std::string ChangedSinceRead(const std::string& path, const FileSnapshot& read) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? std::string("it is gone") : std::string("it cannot be looked at: ") + std::strerror(errno);
  const FileSnapshot now = SnapshotOf(st);
  // Identity is compared first, so a file put in place of the read one is reported as such even
  // when its size or time also differs.
  if (now.id != read.id) return "another file has taken its place";
  // The size is told apart only to say more: both are a write by another program.
  if (now.size != read.size) return "it was written to since it was read (its size changed)";
  // Both parts of the time are compared, so two writes within the same second still show; a write
  // that keeps both size and time is not seen.
  if (now.mtimeSeconds != read.mtimeSeconds || now.mtimeNanoseconds != read.mtimeNanoseconds)
    return "it was written to since it was read";
  return {};
}

}  // namespace tempoink
