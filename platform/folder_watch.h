#pragma once
// Told when files arrive in folders (Linux inotify): a file closed after
// being written, moved in from elsewhere, or linked in (a hard or symbolic
// link made to a file), and a folder made or moved in.
// Nothing is read here; the caller decides what the names are.

#include <string>
#include <vector>

namespace tempoink {

struct FolderEvent {
  std::string path;     // the folder watched plus the entry's name
  bool folder = false;  // a folder was made or moved in
  // The system lost events (its queue was full): every folder should be
  // looked through again.
  bool overflow = false;
};

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Why the watch cannot work at all; empty when it can.
  const std::string& Problem() const { return m_problem; }
  // Watches folder (ending in a separator). The system's words when it
  // cannot (too many watches, no such folder); empty otherwise. A folder
  // watched already is not added twice.
  std::string Add(const std::string& folder);
  // The events that came within `timeoutMs` milliseconds (none when the
  // time passed or a signal came).
  std::vector<FolderEvent> Wait(int timeoutMs);

 private:
  int m_fd = -1;
  std::string m_problem;
  std::vector<std::pair<int, std::string>> m_folders;  // watch descriptor, folder
};

}  // namespace tempoink
