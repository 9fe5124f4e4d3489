#pragma once
// The names of the temporary files a save writes beside its target:
// ".tempoink-HOST-PID-XXXXXX", so that a later run can tell which of them
// were left by a process of its own host that has ended (killed between
// writing and renaming) and remove those, and never another's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempoink {

inline constexpr std::string_view kTemporaryPrefix = ".tempoink-";
inline constexpr std::size_t kTemporarySuffixLength = 6;

// A host name as it goes into a temporary name: the name itself when it is
// at most 20 characters of A-Z, a-z, 0-9, ".", "_" and "-"; otherwise its
// first 11 characters made safe ("_" for any other byte), "_" and 8 hex
// digits of a hash of the whole name, so that long names that begin alike
// stay apart. An empty name is "localhost".
std::string HostTagOf(std::string_view hostName);
// This host's tag (its name read once).
const std::string& TemporaryHostTag();

// ".tempoink-HOST-PID-" of this process (the pid is read at every call, so
// a forked process gets its own).
std::string TemporaryNamePrefix();
// The prefix and "XXXXXX", a template for mkostemp.
std::string TemporaryNamePattern();
// The prefix and six letters and digits made from `random`, for a file
// that is linked to its name after it was written.
std::string TemporaryName(uint64_t random);

struct TemporaryNameParts {
  std::string host;
  long pid = 0;
};
// The host and pid of a temporary's name; nothing when the name is not
// exactly of that form (a pid without leading zeros, six letters or digits).
std::optional<TemporaryNameParts> ParseTemporaryName(std::string_view name);

// Removes from folder the temporaries of this host (or `host`) whose
// process no longer exists: regular files whose names are exactly of the
// form above. Another host's, a living process's and anything else are
// never touched. Returns the names removed. A run calls this for each
// folder it writes into, at its start.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder);
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, const std::string& host);

}  // namespace tempoink
