/*
 * Keeps a journal in the destination of each source path's size and modification time when
 * stamped, and the output it got. The constructor loads every line, a later line for the same
 * source replacing an earlier one. Record updates the maps and appends one line, opening and
 * closing the file each call.
 */
#include "app/watch_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/line_words.h"

namespace tempoink {

WatchJournal::WatchJournal(std::string destination) : m_path(std::move(destination) + ".tempoink.watch") {
  std::ifstream in(m_path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string source, output;
    Entry e;
    // A line cut short by a crash is passed over.
    if (!(words >> source >> e.size >> e.seconds >> e.nanoseconds >> output)) continue;
    e.output = DecodedWord(output);
    m_outputs.insert(e.output);
    m_entries[DecodedWord(source)] = e;
  }
}

std::optional<std::string> WatchJournal::OutputOf(const std::string& relativeSource, const FileSnapshot& now) const {
  const auto it = m_entries.find(relativeSource);
  if (it == m_entries.end()) return std::nullopt;
  const Entry& e = it->second;
  // Any difference in size or either time part means the photo changed since recorded, so no
  // output is reported.
  if (e.size != now.size || e.seconds != now.mtimeSeconds || e.nanoseconds != now.mtimeNanoseconds) return std::nullopt;
  return e.output;
}

bool WatchJournal::Record(const std::string& relativeSource, const FileSnapshot& read,
                          const std::string& relativeOutput) {
  // Memory is updated before the write, so a photo counts as recorded here even when the append
  // fails.
  m_entries[relativeSource] = {read.size, read.mtimeSeconds, read.mtimeNanoseconds, relativeOutput};
  m_outputs.insert(relativeOutput);
  const std::string line = EncodedWord(relativeSource) + " " + std::to_string(read.size) + " " +
                           std::to_string(read.mtimeSeconds) + " " + std::to_string(read.mtimeNanoseconds) + " " +
                           EncodedWord(relativeOutput) + "\n";
  // O_APPEND writes at the end; O_NOFOLLOW makes open fail on a symlinked journal, which returns
  // false.
  const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

}  // namespace tempoink
