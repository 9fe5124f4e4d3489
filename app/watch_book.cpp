/*
 * Tracks a watched folder's photos as waiting, done or failed. Arrived queues a path with its
 * snapshot and start time. Ready probes failed and waiting paths and releases those unchanged for
 * the settle time. The caller then reports each outcome with Done or Failed, and Arrived ignores a
 * path whose snapshot matches its done or failed record.
 */
#include "app/watch_book.h"

#include <algorithm>

namespace tempoink {

void WatchBook::Arrived(const std::string& path, const FileSnapshot& now, Clock::time_point at, bool quiet) {
  if (const auto done = m_done.find(path); done != m_done.end() && done->second == now) return;
  if (const auto failed = m_failed.find(path); failed != m_failed.end() && failed->second == now) return;
  // A quiet arrival is backdated by the settle time, so the next Ready releases it at once.
  const Clock::time_point since = quiet ? at - m_settle : at;
  for (Pending& w : m_waiting)
    if (w.path == path) {
      // Another close or move: it may have changed meanwhile.
      if (!(w.snapshot == now)) w.snapshot = now, w.since = since;
      return;
    }
  m_waiting.push_back({path, now, since});
}

std::vector<WatchBook::ReadyPhoto> WatchBook::Ready(Clock::time_point at, const Probe& probe) {
  // An unreadable photo that changed (the rest of it arrived) waits again.
  for (auto it = m_failed.begin(); it != m_failed.end();) {
    const std::optional<FileSnapshot> now = probe(it->first);
    if (!now) {
      it = m_failed.erase(it);
    } else if (!(*now == it->second)) {
      // A changed failed path restarts waiting now, so it must settle in full before release.
      m_waiting.push_back({it->first, *now, at});
      it = m_failed.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<ReadyPhoto> ready;
  std::vector<Pending> still;
  for (Pending& w : m_waiting) {
    const std::optional<FileSnapshot> now = probe(w.path);
    if (!now) continue;
    if (!(*now == w.snapshot)) {
      w.snapshot = *now;
      w.since = at;
    }
    if (at - w.since >= m_settle)
      ready.push_back({w.path, w.snapshot});
    else
      still.push_back(std::move(w));
  }
  m_waiting = std::move(still);
  return ready;
}

void WatchBook::Done(const std::string& path, const FileSnapshot& snapshot) {
  m_failed.erase(path);
  m_done[path] = snapshot;
}

bool WatchBook::Failed(const std::string& path, const FileSnapshot& snapshot) {
  const auto [it, first] = m_failed.emplace(path, snapshot);
  if (!first && it->second == snapshot) return false;
  it->second = snapshot;
  return true;
}

}  // namespace tempoink
