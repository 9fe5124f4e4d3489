#pragma once
// Telling whether two spellings name the same folder or file on disk, and
// whether a file is still the one that was read.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace tempoink {

// The two folders are the same directory: relative or absolute, ".", "..",
// doubled or trailing separators and symbolic links all resolved. An empty
// folder is the current one. False when either cannot be found.
bool SameDirectory(const std::string& a, const std::string& b);

// What is at a path (links followed).
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// One spelling for a file path: its folder resolved to an absolute path
// without links, then its name. A path whose folder cannot be resolved is
// returned as given.
std::string FileKey(const std::string& path);

// A file by identity: its device and inode. Orders, so a run can keep a set
// of its sources.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};
// The identity of the file at path, links followed; nothing when there is none.
std::optional<FileId> IdentityOf(const std::string& path);
// The two paths name one file (links, hard links and spellings resolved).
// False when either names nothing.
bool SameFile(const std::string& a, const std::string& b);

// A file as it was read: identity, size and last-write time to the
// nanosecond. Take it from the fstat of the descriptor the bytes were read
// through, so it describes exactly what was read.
struct FileSnapshot {
  FileId id;
  int64_t size = 0;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanoseconds = 0;
  bool operator==(const FileSnapshot&) const = default;
};
FileSnapshot SnapshotOf(const struct stat& st);
std::optional<FileSnapshot> SnapshotOfFd(int fd);
std::optional<FileSnapshot> SnapshotOfPath(const std::string& path);  // links followed

// Empty when the file at path (links followed) is still the one the
// snapshot describes; otherwise what happened to it, in words ("it is gone",
// "another file has taken its place", "it was written to since it was
// read"). A save calls this just before its rename, so that another
// program's save made since the read is never overwritten.
std::string ChangedSinceRead(const std::string& path, const FileSnapshot& read);

}  // namespace tempoink
