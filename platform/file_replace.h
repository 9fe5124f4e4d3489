#pragma once
// Writing a file so that a failure never leaves a half-written file at its
// path: the bytes go to a temporary file in the same folder, which replaces
// the target only once it is complete and flushed to disk. At every instant
// the path holds either the old file or the whole new one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace tempoink {

struct FilePart {
  const void* data;
  std::size_t size;
};

struct ReplaceOptions {
  // Seconds since 1970: the new file's last-write time.
  std::optional<int64_t> mtime;
  // When set and a file is at the path, that file is kept under this name
  // (a hard link, or a copy where the file system has none) once the new
  // content is complete and before it takes the path. A backup that cannot
  // be made fails the whole replacement; an existing file of this name is
  // never replaced.
  std::string backupPath;
  // When set, the file at path must still be the one described (a photo as
  // it was read): it is checked before the backup is made and again just
  // before the new file takes its place. If another program has written it
  // or put another file there meanwhile, nothing is replaced.
  std::optional<FileSnapshot> unchangedSince;
  // The nanoseconds of the last-write time (with mtime).
  int32_t mtimeNanoseconds = 0;
};

// Whether a file was written, and if not why: the step that failed, the path
// it worked on and the system's own words for the error ("cannot write into
// /photos/: No space left on device").
struct WriteResult {
  bool ok = true;
  std::string reason;
  // Not replaced because the file was changed since it was read.
  bool changedSinceRead = false;
  // What of the replaced file's attributes stayed behind without harm (the
  // owner where only root may give a file away), in words.
  std::vector<std::string> notCarried;
  // The new file as it stands at the path.
  std::optional<FileSnapshot> written;
  explicit operator bool() const { return ok; }
  static WriteResult Failed(std::string reason) {
    WriteResult failed;
    failed.ok = false;
    failed.reason = std::move(reason);
    return failed;
  }
};

// The whole content in place at path, or why not. On failure the old file
// (if any) is untouched and no temporary file or new backup is left behind.
// A file is replaced only where the user may write it and change its folder
// (a file whose mode gives its owner no write permission never, whoever runs
// the program); the new file gets the old one's owner and group (where
// permitted), mode, extended attributes and access control lists before it
// takes its place, and a file whose restricting ACL cannot be carried is not
// replaced. The temporary file is named ".tempoink-HOST-PID-XXXXXX" (see
// platform/temp_names.h), so a later run can clear one a kill left behind.
WriteResult ReplaceFileParts(const std::string& path, std::span<const FilePart> parts,
                             const ReplaceOptions& options = {});
WriteResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size,
                                const ReplaceOptions& options = {});

// Takes the bytes of a new file, in order, as they are made.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // Appends; false when the bytes could not be written (errno says why).
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Writes over bytes already written from `offset` on (a header whose
  // values are known only at the end); false as Write.
  virtual bool WriteAt(int64_t offset, const void* data, std::size_t size) = 0;
};
// Writes the new file's content into the sink: false (errno set by the
// sink) or an exception when it could not be made whole.
using FileProducer = std::function<bool(FileSink& sink)>;

// As ReplaceFileParts, with the content written into the temporary file as
// `produce` makes it, so it is never held whole in memory. When `produce`
// returns false nothing is replaced and nothing stray stays; an exception
// from it is passed on the same way, after the temporary file is gone.
WriteResult ReplaceFileStreamed(const std::string& path, const FileProducer& produce,
                                const ReplaceOptions& options = {});

// Writes all `size` bytes to fd (retrying what a signal cut short); false
// with errno set when a write fails.
bool WriteAllTo(int fd, const void* data, std::size_t size);

// While one lives, every write of a replacement (and every WriteAllTo) fails
// with the error given (ENOSPC stands in for a full disk): the failure paths
// can be tried without filling a disk.
class ScopedWriteFailure {
 public:
  explicit ScopedWriteFailure(int error);
  ~ScopedWriteFailure();
  ScopedWriteFailure(const ScopedWriteFailure&) = delete;
  ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;

 private:
  int m_previous;
};

}  // namespace tempoink
