/*
 * Builds and reads back the names of temporaries: ".tempoink-", a host tag, a pid and six letters
 * or digits. It also clears stale ones. The host tag is read once per process and the pid at each
 * call. ParseTemporaryName takes a name apart from its end, and RemoveStaleTemporaries removes
 * only the regular files of the given host whose pid names no living process.
 */
#include "platform/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace tempoink {
namespace {

constexpr std::size_t kMaxHostTag = 20, kKeptOfLongName = 11;
constexpr char kLettersAndDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool safeInName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}
bool letterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

uint32_t fnv1a(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Signal 0 sends nothing and only tells whether the pid exists; the process's own pid is answered
// without asking.
bool processExists(long pid) {
  if (pid == ::getpid()) return true;
  // EPERM: it exists, run by another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string HostTagOf(std::string_view hostName) {
  if (hostName.empty()) return "localhost";
  bool safe = hostName.size() <= kMaxHostTag;
  for (char c : hostName) safe = safe && safeInName(c);
  if (safe) return std::string(hostName);
  std::string tag;
  // A 30-character name keeps 11 characters, then "_" and 8 hex digits, 20 in all and within
  // kMaxHostTag. The hash buffer holds those 9 characters and the terminating NUL.
  for (char c : hostName.substr(0, kKeptOfLongName)) tag += safeInName(c) ? c : '_';
  char hash[10];
  std::snprintf(hash, sizeof hash, "_%08x", fnv1a(hostName));
  return tag + hash;
}

const std::string& TemporaryHostTag() {
  static const std::string tag = [] {
    char name[256] = {};
    // The zeroed buffer and the byte held back keep the name terminated even when it is truncated.
    // A failed call gives the empty name, hence "localhost".
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    return HostTagOf(name);
  }();
  return tag;
}

std::string TemporaryNamePrefix() {
  return std::string(kTemporaryPrefix) + TemporaryHostTag() + "-" + std::to_string(::getpid()) + "-";
}

std::string TemporaryNamePattern() { return TemporaryNamePrefix() + std::string(kTemporarySuffixLength, 'X'); }

std::string TemporaryName(uint64_t random) {
  std::string name = TemporaryNamePrefix();
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) {
    // Base 62, least significant digit first: for example, 63 gives "BBAAAA".
    name += kLettersAndDigits[random % 62];
    random /= 62;
  }
  return name;
}

std::optional<TemporaryNameParts> ParseTemporaryName(std::string_view name) {
  // .tempoink-HOST-PID-XXXXXX, read from its end: the host may hold "-".
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return std::nullopt;
  std::string_view rest = name.substr(kTemporaryPrefix.size());
  // Six suffix characters, two dashes, one pid digit and one host character make 10 at least.
  if (rest.size() < kTemporarySuffixLength + 4) return std::nullopt;
  const std::string_view suffix = rest.substr(rest.size() - kTemporarySuffixLength);
  for (char c : suffix)
    if (!letterOrDigit(c)) return std::nullopt;
  rest.remove_suffix(kTemporarySuffixLength);
  if (rest.back() != '-') return std::nullopt;
  rest.remove_suffix(1);
  const std::size_t dash = rest.find_last_of('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  const std::string_view digits = rest.substr(dash + 1), host = rest.substr(0, dash);
  // Ruling out a leading zero also rejects a pid of 0.
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid > INT_MAX) return std::nullopt;
  for (char c : host)
    if (!safeInName(c)) return std::nullopt;
  return TemporaryNameParts{std::string(host), pid};
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder) {
  return RemoveStaleTemporaries(folder, TemporaryHostTag());
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, const std::string& host) {
  std::vector<std::string> removed;
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return removed;
  // The listing reads through a duplicate descriptor, because closedir closes the one it holds,
  // while dirFd is still needed for fstatat and unlinkat.
  DIR* dir = ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
  if (!dir) {
    ::close(dirFd);
    return removed;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<TemporaryNameParts> parts = ParseTemporaryName(entry->d_name);
    if (parts && parts->host == host && !processExists(parts->pid)) stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // Names are gathered first and removed only after the listing is closed, so the folder is not
  // changed while it is being read.
  for (const std::string& name : stale) {
    struct stat st {};
    // Only a regular file, never a link or a folder of that name.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A name that vanished or could not be unlinked is left out of the result.
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) removed.push_back(name);
  }
  ::close(dirFd);
  return removed;
}

}  // namespace tempoink
