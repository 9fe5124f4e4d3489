#pragma once
// What a watched folder's runs have stamped, kept in the destination
// (".tempoink.watch", one line a photo saved, appended as it is saved), so
// that a watch started again knows which photos it stamped before, whatever
// their outputs are named.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_identity.h"

namespace tempoink {

class WatchJournal {
 public:
  // The journal of the destination folder (ending in a separator), read.
  explicit WatchJournal(std::string destination);

  // The output (from the destination) a photo (from the source) got when
  // it was as it is now; nothing when it was not stamped so.
  std::optional<std::string> OutputOf(const std::string& relativeSource, const FileSnapshot& now) const;
  // Records a photo saved. False when the journal cannot be written.
  bool Record(const std::string& relativeSource, const FileSnapshot& read, const std::string& relativeOutput);
  // The file (from the destination) is the output of a photo recorded.
  bool IsOutput(const std::string& relativeOutput) const { return m_outputs.count(relativeOutput) > 0; }

 private:
  struct Entry {
    int64_t size = 0, seconds = 0, nanoseconds = 0;
    std::string output;
  };
  std::string m_path;
  std::map<std::string, Entry> m_entries;
  std::set<std::string> m_outputs;
};

}  // namespace tempoink
