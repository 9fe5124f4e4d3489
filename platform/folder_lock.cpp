// The protocol. Two one-byte ranges of the lock file carry open-file-
// description locks (fcntl F_OFD_SETLK: owned by the open file, let go when
// it is closed or the process ends, and, unlike flock, changed from shared
// to exclusive in one step):
//
//   byte 1, the guard: held exclusively for a few system calls while a run
//     is admitted or leaves, so that reading and writing the holder text
//     and taking or changing the run lock happen as one step;
//   byte 0, the run lock: held for the whole run, exclusively by a run
//     alone, shared by the shards of a plan.
//
// Admission, under the guard: if nobody holds byte 0, take it (exclusive
// alone, shared for a shard) and write "plan ID" and this holder; if shards
// hold it and the plan in the file is ours, share it and add our line;
// otherwise refuse, naming the holders in the file. The plan in the file is
// trustworthy while byte 0 is held: it is written only by whoever took byte
// 0 when it was free, and lines are added and removed only under the guard.
//
// Leaving, under the guard: try to turn our hold of byte 0 exclusive; if
// that succeeds nobody else holds it, and the file is removed; otherwise
// our line is taken out. Then the file is closed, which lets both bytes go.
// A run that opened the file before it was removed finds, once it has the
// guard, that its file is no longer the one at the path, and starts over.
//
// A file left by a process that ended (or by another user whose file this
// user cannot open for writing) is found unlocked and taken over.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

namespace tempoink {
namespace {

constexpr off_t kRunByte = 0, kGuardByte = 1;
constexpr std::size_t kMaxContent = 16384;
constexpr auto kGuardWait = std::chrono::seconds(3);
constexpr int kAttempts = 50;
constexpr std::size_t kMaxHolders = 256;

bool setLock(int fd, short type, off_t byte) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The kind of lock another open file holds on the byte that would keep us
// from an exclusive lock: F_UNLCK when none.
short heldBy(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return F_WRLCK;
  return fl.l_type;
}

// The guard is held only for a few system calls, so a short wait is enough;
// a holder stopped there (SIGSTOP) makes the run give up, not hang.
bool takeGuard(int fd, short type = F_WRLCK) {
  const auto deadline = std::chrono::steady_clock::now() + kGuardWait;
  for (;;) {
    if (setLock(fd, type, kGuardByte)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool sameFile(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool validPlanId(const std::string& id) {
  if (id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  return true;
}

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host = name;
  // One word on its line, whatever the name holds.
  for (char& c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '_';
  return host;
}

struct Content {
  std::string plan;  // empty: a run alone
  std::vector<LockHolder> holders;
};

Content readContent(int fd) {
  std::string text(kMaxContent, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  Content content;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "plan") {
      content.plan = second == "-" ? "" : second;
    } else if (!first.empty() && !second.empty() && second.find_first_not_of("0123456789") == std::string::npos &&
               second.size() <= 10 && content.holders.size() < kMaxHolders) {
      // Anyone who may lock the folder may write here: shown, never obeyed.
      for (char& c : first)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
      content.holders.push_back({first.substr(0, 255), std::stol(second)});
    }
  }
  return content;
}

bool writeContent(int fd, const Content& content) {
  std::string text = "plan " + (content.plan.empty() ? std::string("-") : content.plan) + "\n";
  for (const LockHolder& h : content.holders) text += h.host + " " + std::to_string(h.pid) + "\n";
  if (::ftruncate(fd, 0) != 0) return false;
  return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

// The holders of the file, less those of this host whose process has ended
// (lines a killed shard could not take out).
std::vector<LockHolder> livingHolders(const std::vector<LockHolder>& holders) {
  const std::string host = hostName();
  std::vector<LockHolder> out;
  for (const LockHolder& h : holders)
    if (h.host != host || h.pid <= 0 || ::kill(static_cast<pid_t>(h.pid), 0) == 0 || errno == EPERM) out.push_back(h);
  return out;
}

std::string describeHolders(const std::vector<LockHolder>& holders) {
  if (holders.empty()) return "a run whose host and process are not known";
  std::string out;
  for (const LockHolder& h : holders) {
    if (!out.empty()) out += ", ";
    out += "host " + h.host + ", process " + std::to_string(h.pid);
  }
  return out;
}

std::optional<FolderLock> refuse(LockRefusal* refusal, std::string reason, const Content& content = {}, int error = 0,
                                 bool busy = false) {
  if (refusal) {
    refusal->busy = busy;
    // File systems without byte-range locks (some network and FUSE ones).
    refusal->unsupported = error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
    refusal->holders = livingHolders(content.holders);
    refusal->plan = content.plan;
    refusal->reason = std::move(reason);
  }
  return std::nullopt;
}

// A lock file this user cannot open for writing (left by another user's run
// that ended): removed when nobody holds it, so that it can be made again.
// A read lock on the guard is enough to keep every admission and leave out
// meanwhile. True when it was removed.
bool removeAbandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool removed = false;
  if (takeGuard(fd, F_RDLCK) && sameFile(fd, path) && heldBy(fd, kRunByte) == F_UNLCK)
    removed = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

LockHolder ThisProcessAsHolder() { return {hostName(), static_cast<long>(::getpid())}; }

std::optional<FolderLock> FolderLock::Acquire(const std::string& folder, const std::string& planId,
                                              LockRefusal* refusal) {
  if (!validPlanId(planId)) return refuse(refusal, "the plan id " + planId + " is not valid");
  std::string path = folder.empty() ? std::string(".") : folder;
  if (path.back() != '/') path += '/';
  path += kFolderLockName;
  const LockHolder me = ThisProcessAsHolder();

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      // Other users' runs must be able to lock it too, whatever the umask.
      ::fchmod(fd, 0666);
    } else if (errno == EEXIST) {
      fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      const int error = errno;
      if (fd < 0 && error == ENOENT) continue;  // removed meanwhile by its last holder
      if (fd < 0 && (error == EACCES || error == EPERM) && removeAbandoned(path)) continue;
      errno = error;
    }
    if (fd < 0) {
      const int error = errno;
      return refuse(refusal, "the folder cannot be locked: " + path + ": " + std::strerror(error), {}, error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return refuse(refusal, "the folder cannot be locked: " + path + " is not a regular file");
    }
    if (!takeGuard(fd)) {
      const int error = errno;
      ::close(fd);
      if (error == EAGAIN || error == EACCES)
        return refuse(refusal, folder + " is in use by another run: its lock stays busy", {}, 0, true);
      return refuse(refusal, "the folder cannot be locked: " + path + ": " + std::strerror(error), {}, error);
    }
    if (!sameFile(fd, path)) {  // its last holder removed it after we opened it
      ::close(fd);
      continue;
    }

    const short held = heldBy(fd, kRunByte);
    bool admitted = false;
    Content content;
    if (held == F_UNLCK) {
      admitted = setLock(fd, planId.empty() ? F_WRLCK : F_RDLCK, kRunByte);
      content = {planId, {me}};
      admitted = admitted && writeContent(fd, content);
    } else {
      content = readContent(fd);
      if (held == F_RDLCK && !planId.empty() && content.plan == planId && setLock(fd, F_RDLCK, kRunByte)) {
        Content more = content;
        more.holders.push_back(me);
        admitted = writeContent(fd, more);
      }
    }
    if (!admitted) {
      const int error = errno;
      ::close(fd);  // lets the guard and any lock taken go
      if (held == F_UNLCK)
        return refuse(refusal, "the folder cannot be locked: " + path + ": " + std::strerror(error), {}, error);
      const std::string by = content.plan.empty() ? "another run" : "the runs of plan " + content.plan;
      return refuse(refusal, folder + " is in use by " + by + ": " + describeHolders(livingHolders(content.holders)),
                    content, 0, true);
    }
    setLock(fd, F_UNLCK, kGuardByte);
    return FolderLock(fd, path);
  }
  return refuse(refusal, folder + " is in use by other runs: its lock file keeps changing", {}, 0, true);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
  other.m_fd = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (m_fd < 0) return;
  // Without the guard the file stays as it is: closing still lets the lock
  // go, and the next run takes the file over.
  if (takeGuard(m_fd) && sameFile(m_fd, m_path)) {
    if (setLock(m_fd, F_WRLCK, kRunByte)) {
      ::unlink(m_path.c_str());  // the last holder
    } else {
      Content content = readContent(m_fd);
      const LockHolder me = ThisProcessAsHolder();
      std::erase(content.holders, me);
      writeContent(m_fd, content);
    }
  }
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace tempoink
