#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tempoink {

FolderWatch::FolderWatch() {
  m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd < 0) m_problem = std::string("inotify_init1: ") + std::strerror(errno);
}

FolderWatch::~FolderWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string FolderWatch::Add(const std::string& folder) {
  if (m_fd < 0) return m_problem;
  const int wd =
      ::inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (wd < 0) return folder + ": " + std::strerror(errno);
  for (auto& [known, name] : m_folders)
    if (known == wd) {
      name = folder;  // the same folder under a newer spelling
      return {};
    }
  m_folders.emplace_back(wd, folder);
  return {};
}

namespace {

// A symbolic link, or a second name of a file (its link count above one).
bool linkToAFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

}  // namespace

std::vector<FolderEvent> FolderWatch::Wait(int timeoutMs) {
  std::vector<FolderEvent> events;
  if (m_fd < 0) return events;
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return events;
  alignas(inotify_event) char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        events.push_back({{}, false, true});
        continue;
      }
      if (e->len == 0) continue;
      std::string folder;
      for (const auto& [wd, name] : m_folders)
        if (wd == e->wd) folder = name;
      if (folder.empty()) continue;
      const bool isFolder = (e->mask & IN_ISDIR) != 0;
      // A file made is not complete yet: its close or its move says so. A
      // link made to a file (hard or symbolic) is never closed: it is whole
      // at once.
      if ((e->mask & IN_CREATE) && !isFolder && !linkToAFile(folder + e->name)) continue;
      events.push_back({folder + e->name, isFolder, false});
    }
  }
  return events;
}

}  // namespace tempoink
