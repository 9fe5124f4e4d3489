#include "app/watch_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <fstream>
#include <sstream>

namespace tempoink {
namespace {

// A path as one word of a line: "=" and the bytes percent-encoded.
std::string encoded(const std::string& text) {
  std::string word = "=";
  word += QByteArray::fromStdString(text).toPercentEncoding().toStdString();
  return word;
}
std::string decoded(const std::string& word) {
  const std::string text = word.empty() ? word : word.substr(1);
  return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

}  // namespace

WatchJournal::WatchJournal(std::string destination) : m_path(std::move(destination) + ".tempoink.watch") {
  std::ifstream in(m_path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string source, output;
    Entry e;
    // A line cut short by a crash is passed over.
    if (!(words >> source >> e.size >> e.seconds >> e.nanoseconds >> output)) continue;
    e.output = decoded(output);
    m_entries[decoded(source)] = e;
  }
}

std::optional<std::string> WatchJournal::OutputOf(const std::string& relativeSource, const FileSnapshot& now) const {
  const auto it = m_entries.find(relativeSource);
  if (it == m_entries.end()) return std::nullopt;
  const Entry& e = it->second;
  if (e.size != now.size || e.seconds != now.mtimeSeconds || e.nanoseconds != now.mtimeNanoseconds) return std::nullopt;
  return e.output;
}

bool WatchJournal::Record(const std::string& relativeSource, const FileSnapshot& read,
                          const std::string& relativeOutput) {
  m_entries[relativeSource] = {read.size, read.mtimeSeconds, read.mtimeNanoseconds, relativeOutput};
  const std::string line = encoded(relativeSource) + " " + std::to_string(read.size) + " " +
                           std::to_string(read.mtimeSeconds) + " " + std::to_string(read.mtimeNanoseconds) + " " +
                           encoded(relativeOutput) + "\n";
  const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

}  // namespace tempoink
