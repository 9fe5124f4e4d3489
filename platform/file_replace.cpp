#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/file_access.h"
#include "platform/file_attributes.h"
#include "platform/temp_names.h"

namespace tempoink {
namespace {

std::atomic<int> g_failWrites{0};

std::string systemError(int error) { return std::strerror(error); }

// "what: the system's words" for the errno of the call that just failed.
std::string failed(const std::string& what) { return what + ": " + systemError(errno); }

}  // namespace

bool WriteAllTo(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  if (const int error = g_failWrites.load(); error != 0) {
    errno = error;
    return false;
  }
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

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A file being written in a folder: first without a name (so a crash while
// writing leaves nothing behind), then under a short temporary name beside
// its target, ready to be renamed or linked into place. Where the file
// system has no unnamed files, a named temporary is used from the start.
// Each step that fails says why in error().
class TempFile {
 public:
  explicit TempFile(const std::string& folder) : m_folder(folder) {
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0) return;
    // The temporary's name is short whatever the target's name is, so the
    // longest names the file system allows can still be saved; it names this
    // host and process, so a later run can tell whether it was left behind.
    std::string pattern = folder + TemporaryNamePattern();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd >= 0)
      m_name = name.data();
    else
      m_error = failed("cannot create a file in " + folder);
  }
  ~TempFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_name.empty()) ::unlink(m_name.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const std::string& error() const { return m_error; }

  bool write(const char* data, std::size_t size) {
    if (WriteAllTo(m_fd, data, size)) return true;
    m_error = failed("cannot write into " + m_folder);
    return false;
  }
  bool writeAt(int64_t offset, const char* data, std::size_t size) {
    if (const int error = g_failWrites.load(); error != 0) {
      errno = error;
    } else {
      while (size > 0) {
        const ssize_t w = ::pwrite(m_fd, data, size, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) break;
        data += w;
        offset += w;
        size -= static_cast<std::size_t>(w);
      }
      if (size == 0) return true;
    }
    m_error = failed("cannot write into " + m_folder);
    return false;
  }
  bool setMode(mode_t mode) {
    if (::fchmod(m_fd, mode) == 0) return true;
    m_error = failed("cannot set the permissions of the new file in " + m_folder);
    return false;
  }
  bool setTimes(const struct timespec times[2]) {
    if (::futimens(m_fd, times) == 0) return true;
    m_error = failed("cannot set the time of the new file in " + m_folder);
    return false;
  }
  // Gives the new file what the file at path is besides its bytes (owner,
  // group, extended attributes, ACLs, mode). Where that file cannot be
  // opened to read them, its mode and owner as stat gives them.
  bool carryAttributesOf(const std::string& path, const struct stat& st, std::vector<std::string>& notCarried) {
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (from < 0) {
      const std::string why = systemError(errno);
      if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) notCarried.push_back("owner " + std::to_string(st.st_uid));
      notCarried.push_back("extended attributes and ACLs (" + path + " cannot be read: " + why + ")");
      return setMode(st.st_mode & 07777);
    }
    const AttributeCarry carried = CarryFileAttributes(from, m_fd);
    ::close(from);
    if (!carried.ok) {
      m_error = "cannot give the new file what " + path + " has: " + carried.reason;
      return false;
    }
    notCarried.insert(notCarried.end(), carried.notCarried.begin(), carried.notCarried.end());
    return true;
  }

  // Flushes the content and gives the file its temporary name.
  bool finish() {
    if (::fsync(m_fd) != 0) {
      m_error = failed("cannot write into " + m_folder);
      return false;
    }
    if (m_name.empty()) {
      const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
      thread_local std::mt19937_64 random{std::random_device{}()};
      for (int attempt = 0; attempt < 100 && m_name.empty(); ++attempt) {
        const std::string candidate = m_folder + TemporaryName(random());
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          m_name = candidate;
        } else if (errno != EEXIST) {
          m_error = failed("cannot name the new file in " + m_folder);
          return false;
        }
      }
      if (m_name.empty()) {
        m_error = "cannot name the new file in " + m_folder + ": no free temporary name";
        return false;
      }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) == 0) return true;
    m_error = failed("cannot write into " + m_folder);
    return false;
  }

  // Renames the finished file to path (replacing what is there).
  bool renameTo(const std::string& path) {
    if (::rename(m_name.c_str(), path.c_str()) != 0) {
      m_error = failed("cannot put the new file in place of " + path);
      return false;
    }
    m_name.clear();
    return true;
  }
  // Links the finished file to path, never replacing a file there.
  bool linkTo(const std::string& path) { return ::link(m_name.c_str(), path.c_str()) == 0; }

 private:
  std::string m_folder;
  std::string m_name;
  std::string m_error;
  int m_fd = -1;
};

// A complete copy of path under the name copy; the reason when it fails.
WriteResult copyFileAs(const std::string& path, const std::string& copy) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return WriteResult::Failed(failed("cannot read " + path));
  struct stat st {};
  TempFile out(folderOf(copy));
  if (!out.ok()) {
    ::close(in);
    return WriteResult::Failed(out.error());
  }
  std::string error;
  if (::fstat(in, &st) != 0) error = failed("cannot read " + path);
  std::vector<char> buffer(1 << 20);
  while (error.empty()) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = failed("cannot read " + path);
    if (n <= 0) break;
    if (!out.write(buffer.data(), static_cast<std::size_t>(n))) error = out.error();
  }
  ::close(in);
  if (error.empty()) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (!out.setMode(st.st_mode & 07777) || !out.setTimes(times) || !out.finish()) error = out.error();
  }
  if (error.empty() && !out.linkTo(copy)) error = failed("cannot keep " + path + " as " + copy);
  return error.empty() ? WriteResult{} : WriteResult::Failed(error);
}

// Keeps the file at path also under the name copy: a hard link, or a
// complete copy where links are not possible. Never replaces a file there.
WriteResult keepFileAs(const std::string& path, const std::string& copy) {
  // A path that is a link keeps the file it leads to: the backup is the
  // photo itself, never a second link.
  if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  if (errno == EEXIST || errno == ENOENT) return WriteResult::Failed(failed("cannot keep " + path + " as " + copy));
  // File systems without hard links (or with their count at its limit).
  return copyFileAs(path, copy);
}

}  // namespace

ScopedWriteFailure::ScopedWriteFailure(int error) : m_previous(g_failWrites.exchange(error)) {}
ScopedWriteFailure::~ScopedWriteFailure() { g_failWrites.store(m_previous); }

WriteResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size,
                                const ReplaceOptions& options) {
  const FilePart part{data, size};
  return ReplaceFileParts(path, std::span<const FilePart>(&part, 1), options);
}

// The file at path is no longer the one that was read: why, or empty.
WriteResult changedSinceRead(const std::string& path, const ReplaceOptions& options) {
  if (!options.unchangedSince) return {};
  const std::string changed = ChangedSinceRead(path, *options.unchangedSince);
  if (changed.empty()) return {};
  WriteResult result = WriteResult::Failed(path + " was changed by another program since it was read: " + changed);
  result.changedSinceRead = true;
  return result;
}

// The temporary file as a sink.
class TempFileSink : public FileSink {
 public:
  explicit TempFileSink(TempFile& file) : m_file(file) {}
  bool Write(const void* data, std::size_t size) override { return m_file.write(static_cast<const char*>(data), size); }
  bool WriteAt(int64_t offset, const void* data, std::size_t size) override {
    return m_file.writeAt(offset, static_cast<const char*>(data), size);
  }

 private:
  TempFile& m_file;
};

WriteResult ReplaceFileParts(const std::string& path, std::span<const FilePart> parts, const ReplaceOptions& options) {
  return ReplaceFileStreamed(
      path,
      [parts](FileSink& sink) {
        for (const FilePart& part : parts)
          if (!sink.Write(part.data, part.size)) return false;
        return true;
      },
      options);
}

WriteResult ReplaceFileStreamed(const std::string& path, const FileProducer& produce, const ReplaceOptions& options) {
  // A file is replaced only where the user really may: their own permission
  // with its groups and ACLs, the folder's, and for root the mode's
  // owner-write bit, so a write-protected file stays as it is for anyone.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return WriteResult::Failed(path + " is not a regular file");
  if (exists) {
    const WriteCheck may = CheckMayReplace(path);
    if (!may.allowed) return WriteResult::Failed(path + " cannot be replaced: " + may.reason);
  }
  if (WriteResult changed = changedSinceRead(path, options); !changed) return changed;

  TempFile temp(folderOf(path));
  if (!temp.ok()) return WriteResult::Failed(temp.error());
  WriteResult result;
  TempFileSink sink(temp);
  bool ok = produce(sink);
  // A producer that stopped without a write failing says why in errno.
  if (!ok && temp.error().empty()) return WriteResult::Failed(failed("cannot make the new file in " + folderOf(path)));
  if (exists) {
    // The new file is what the old one was besides its bytes.
    ok = ok && temp.carryAttributesOf(path, st, result.notCarried);
  } else {
    // A new file gets the usual permissions for the user's umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && temp.setMode(0666 & ~mask);
  }
  if (ok && options.mtime) {
    const struct timespec times[2] = {{static_cast<time_t>(*options.mtime), options.mtimeNanoseconds},
                                      {static_cast<time_t>(*options.mtime), options.mtimeNanoseconds}};
    ok = temp.setTimes(times);
  }
  if (ok) result.written = SnapshotOfFd(temp.fd());
  ok = ok && temp.finish();
  if (!ok) return WriteResult::Failed(temp.error());

  // The backup is made only now that the new content is complete, and the
  // original never leaves its name: it gains a second one.
  if (WriteResult changed = changedSinceRead(path, options); !changed) return changed;
  const bool backup = exists && !options.backupPath.empty();
  if (backup) {
    WriteResult kept = keepFileAs(path, options.backupPath);
    if (!kept) return kept;
  }
  // Once more at the last moment: another program's save since the read is
  // never overwritten.
  WriteResult changed = changedSinceRead(path, options);
  if (changed && temp.renameTo(path)) return result;
  if (backup) ::unlink(options.backupPath.c_str());
  return changed ? WriteResult::Failed(temp.error()) : changed;
}

}  // namespace tempoink
