#pragma once
// What a watched folder's run knows of each photo it has seen: waiting until
// it has stayed the same for a while (a file still being written or copied
// over a network is never read half-way), stamped, or unreadable until it
// changes. Plain logic: the caller gives the time and looks at the files.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace tempoink {

class WatchBook {
 public:
  using Clock = std::chrono::steady_clock;
  // How a file is now: nothing when it is gone.
  using Probe = std::function<std::optional<FileSnapshot>(const std::string& path)>;

  explicit WatchBook(std::chrono::milliseconds settle) : m_settle(settle) {}

  // A photo arrived (written and closed, moved in) or was found. `quiet`:
  // it has not changed for longer than the settle time already (found at
  // start), so it is ready at once. A photo done or unreadable as it is
  // now is not taken again.
  void Arrived(const std::string& path, const FileSnapshot& now, Clock::time_point at, bool quiet = false);

  struct ReadyPhoto {
    std::string path;
    FileSnapshot snapshot;
  };
  // Looks at each waiting photo and each unreadable one again: those that
  // have stayed the same for the settle time, in the order they came. An
  // unreadable photo that changed waits again; a photo gone is forgotten.
  std::vector<ReadyPhoto> Ready(Clock::time_point at, const Probe& probe);
  // Whether photos wait to settle.
  bool Waiting() const { return !m_waiting.empty(); }

  // What became of a ready photo. Failed: true the first time that photo
  // fails as it is now (say so once; it is tried again when it changes).
  void Done(const std::string& path, const FileSnapshot& snapshot);
  bool Failed(const std::string& path, const FileSnapshot& snapshot);

 private:
  struct Pending {
    std::string path;
    FileSnapshot snapshot;
    Clock::time_point since;
  };
  std::chrono::milliseconds m_settle;
  std::vector<Pending> m_waiting;
  std::map<std::string, FileSnapshot> m_done;
  std::map<std::string, FileSnapshot> m_failed;
};

}  // namespace tempoink
