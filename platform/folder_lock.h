#pragma once
// One run at a time in a destination folder: an advisory lock on a hidden
// file there (".tempoink.lock"), taken for the whole run and let go at its
// end (or when the process ends, however it ends). A second run on the same
// folder is refused at once, told who holds it (host and process). The runs
// of one plan (shards of one batch, started with the same plan id) are
// admitted together, and any other run is refused while they hold it.
//
// The file holds, as text, "plan ID" ("-" for a run alone) and one line
// "HOST PID" for each holder; it is written only while the lock's guard is
// held, and removed by the last holder. It is not a photo: its name begins
// with a dot and has no photo extension.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempoink {

inline constexpr std::string_view kFolderLockName = ".tempoink.lock";

struct LockHolder {
  std::string host;
  long pid = 0;
  bool operator==(const LockHolder&) const = default;
};

struct LockRefusal {
  // Who holds the folder, as far as its lock file tells.
  std::vector<LockHolder> holders;
  // The plan the holders run; empty for a run alone.
  std::string plan;
  // In words, naming the holders ("... is in use by another run: host vm,
  // process 1234"), or why the lock could not be taken at all.
  std::string reason;
  // The folder's file system has no locks at all: a caller may choose to
  // go on without one, saying so.
  bool unsupported = false;
  // Another run holds the folder (otherwise the lock could not be made at
  // all: the folder cannot be written, its lock file is no file, ...).
  bool busy = false;
};

class FolderLock {
 public:
  // Takes the lock of folder for this process. planId empty: a run alone,
  // which no other run may share; otherwise a shard of that plan, admitted
  // beside the other shards of the same plan. A plan id is 1 to 64 of
  // A-Z, a-z, 0-9, ".", "_" and "-". Nothing (and the refusal filled in when
  // given) when the folder is held otherwise or no lock can be made there.
  static std::optional<FolderLock> Acquire(const std::string& folder, const std::string& planId = {},
                                           LockRefusal* refusal = nullptr);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Lets the lock go now (the destructor does it otherwise).
  void Release();
  const std::string& Path() const { return m_path; }

 private:
  FolderLock(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  int m_fd = -1;
  std::string m_path;
};

// The holder line this process writes: its host name and process id.
LockHolder ThisProcessAsHolder();

}  // namespace tempoink
