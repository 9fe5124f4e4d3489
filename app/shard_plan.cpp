/*
 * Names a batch's outputs before any stamping, writes that naming as a line-based text, and shares
 * it among shards through a file in a folder. NameAhead walks the list in order with one fresh
 * ledger: it leaves alone repeated files and those the skip rule matches, and names the rest from
 * their headers. PlanText and ParsePlanText turn a plan into text, with paths relative to the two
 * roots, and back, refusing any malformed line. SharePlan reads the published plan, or publishes
 * the one `make` gives by writing a temporary file and linking it into place. ShareDone marks one
 * shard's end, and the call that finds every mark present removes the plan and the marks.
 */
#include "app/shard_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "app/line_words.h"
#include "app/photo_save.h"
#include "platform/file_identity.h"
#include "platform/folder_lock.h"

namespace tempoink {
namespace {

// First line of every plan text; ParsePlanText refuses a text that starts otherwise.
constexpr const char* kPlanHeader = "tempoink plan 1";

// Plain concatenation, so `folder` must end in a separator: "/out/" and "7" give
// "/out/.tempoink.plan-7".
std::string planPath(const std::string& folder, const std::string& id) { return folder + ".tempoink.plan-" + id; }

// path less its root; the path itself when it is not under it.
std::string underRoot(const std::string& path, const std::string& root) {
  // Compared character by character: with root "/src/", "/src/a.jpg" gives "a.jpg" and
  // "/other/b.jpg" stays whole.
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

std::optional<std::string> readWhole(const std::string& path) {
  // With O_NOFOLLOW a symbolic link at the path fails to open, so it reads as no plan at all.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; end of file or any other error ends the text as read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

Failure planFailure(const std::string& path, const std::string& why) {
  return {FailureKind::CannotSave, "the plan of the shards cannot be shared", path + ": " + why};
}

}  // namespace

std::optional<Shard> ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  auto number = [](const std::string& digits) -> std::optional<int> {
    // At most six digits, so stoi cannot overflow: "3/8" gives Shard{3, 8}, while "8/8" (k not
    // below n) and "0/0" (n below 1) are refused.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(digits);
  };
  const std::optional<int> k = number(text.substr(0, slash)), n = number(text.substr(slash + 1));
  if (!k || !n || *n < 1 || *n > 100000 || *k >= *n) return std::nullopt;
  return Shard{*k, *n};
}

NamedPlan NameAhead(const StampJob& job, const std::vector<BatchItem>& items, const SkipRule& skip) {
  NamedPlan plan;
  plan.items = items;
  plan.leftAlone.assign(items.size(), std::nullopt);
  std::vector<std::string> sources;
  for (const BatchItem& item : items) sources.push_back(item.source);
  SaveLedger ledger;
  ledger.BeginRun(sources);
  std::map<FileId, int> byId;
  std::map<std::string, int> byKey;
  for (std::size_t i = 0; i < items.size(); ++i) {
    BatchItem& item = plan.items[i];
    item.outputName.clear();
    // A file named twice is stamped once, for the first item naming it.
    const auto [key, newKey] = byKey.emplace(FileKey(item.source), static_cast<int>(i));
    int first = newKey ? -1 : key->second;
    if (const std::optional<FileId> id = IdentityOf(item.source)) {
      const auto [known, newId] = byId.emplace(*id, static_cast<int>(i));
      // When both the key and the file identity match earlier items, the earlier of the two is the
      // one named as the first.
      if (!newId) first = first < 0 ? known->second : std::min(first, known->second);
    }
    if (first >= 0) {
      plan.leftAlone[i] =
          SkippedPhoto{item.source, SkipReason::SameFileAgain, items[static_cast<std::size_t>(first)].source};
      continue;
    }
    if (skip && skip(item)) {
      plan.leftAlone[i] = SkippedPhoto{item.source, SkipReason::AlreadyStamped, {}};
      continue;
    }
    const Result<DocumentState> head = job.LoadHeader(item.source);
    // An unreadable header leaves the item unnamed and not left alone; its full load then fails as
    // it would in one run.
    if (!head) continue;
    // One ledger for the whole walk, so each name accounts for the names given to the items before
    // it.
    item.outputName = job.TargetName(*head, item.destination, ledger);
  }
  ledger.EndRun();
  return plan;
}

std::string PlanText(const NamedPlan& plan, const std::string& sourceRoot, const std::string& destinationRoot) {
  std::ostringstream text;
  // Layout: the header, the item count, one line per item, then "end".
  text << kPlanHeader << "\n" << plan.items.size() << "\n";
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    const BatchItem& item = plan.items[i];
    const std::optional<SkippedPhoto>& alone = plan.leftAlone[i];
    std::string state = "-";
    if (alone)
      state = alone->why == SkipReason::SameFileAgain ? "twice:" + EncodedWord(underRoot(alone->sameAs, sourceRoot))
                                                      : std::string("stamped");
    else if (!item.outputName.empty())
      state = "name:" + EncodedWord(item.outputName);
    text << EncodedWord(underRoot(item.source, sourceRoot)) << " "
         << EncodedWord(underRoot(item.destination, destinationRoot)) << " " << item.listPosition << " " << state
         << "\n";
  }
  text << "end\n";
  return text.str();
}

std::optional<NamedPlan> ParsePlanText(const std::string& text, const std::string& sourceRoot,
                                       const std::string& destinationRoot) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kPlanHeader) return std::nullopt;
  // At most nine digits, so stoul fits; "3" means exactly three item lines, then "end".
  if (!std::getline(lines, line) || line.empty() || line.size() > 9 ||
      line.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::size_t count = std::stoul(line);
  NamedPlan plan;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::getline(lines, line)) return std::nullopt;
    std::istringstream words(line);
    std::string source, destination, position, state, more;
    // Exactly four words: a missing one or a fifth refuses the whole text.
    if (!(words >> source >> destination >> position >> state) || (words >> more)) return std::nullopt;
    BatchItem item;
    item.source = sourceRoot + DecodedWord(source);
    item.destination = destinationRoot + DecodedWord(destination);
    try {
      item.listPosition = std::stoi(position);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    std::optional<SkippedPhoto> alone;
    if (state.rfind("name:", 0) == 0)
      item.outputName = DecodedWord(state.substr(5));
    else if (state == "stamped")
      alone = SkippedPhoto{item.source, SkipReason::AlreadyStamped, {}};
    else if (state.rfind("twice:", 0) == 0)
      alone = SkippedPhoto{item.source, SkipReason::SameFileAgain, sourceRoot + DecodedWord(state.substr(6))};
    else if (state != "-")
      return std::nullopt;
    // A name is a name in its folder, never a path.
    if (item.outputName.find('/') != std::string::npos || item.outputName == "." || item.outputName == "..")
      return std::nullopt;
    plan.items.push_back(std::move(item));
    plan.leftAlone.push_back(std::move(alone));
  }
  // The closing "end" tells a cut-off text from a whole one; anything after it is ignored.
  if (!std::getline(lines, line) || line != "end") return std::nullopt;
  return plan;
}

Result<NamedPlan> SharePlan(const std::string& folder, const std::string& id, const std::function<NamedPlan()>& make,
                            const std::string& sourceRoot, const std::string& destinationRoot) {
  const std::string path = planPath(folder, id);
  // No plan when the file cannot be opened, a failure when it does not parse, otherwise the
  // published plan.
  auto published = [&]() -> std::optional<Result<NamedPlan>> {
    const std::optional<std::string> text = readWhole(path);
    if (!text) return std::nullopt;
    std::optional<NamedPlan> plan = ParsePlanText(*text, sourceRoot, destinationRoot);
    if (!plan) return Result<NamedPlan>(planFailure(path, "damaged (remove it to plan afresh)"));
    return Result<NamedPlan>(std::move(*plan));
  };
  if (std::optional<Result<NamedPlan>> plan = published()) return std::move(*plan);

  // `make` runs only when nothing was published yet.
  NamedPlan mine = make();
  const std::string text = PlanText(mine, sourceRoot, destinationRoot);
  // Written whole under a name of this process, then linked into place: a
  // link is made at once or not at all, also on a network file system.
  const LockHolder me = ThisProcessAsHolder();
  // Host and process id keep the temporary names of shards on different machines apart.
  const std::string temporary = path + ".new-" + me.host + "-" + std::to_string(me.pid);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return planFailure(temporary, std::strerror(errno));
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Flushed to disk before linking, so the linked name never points at a partly written file.
  written = ::fsync(fd) == 0 && written;
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return planFailure(temporary, std::strerror(writeError));
  }
  // link fails when the plan's path already exists, so only one shard's text gets that name; the
  // temporary is removed either way.
  const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked) return Result<NamedPlan>(std::move(mine));
  // Another shard published first: its plan holds for all.
  if (std::optional<Result<NamedPlan>> plan = published()) return std::move(*plan);
  return planFailure(path, std::strerror(linkError));
}

void ShareDone(const std::string& folder, const std::string& id, const Shard& shard) {
  const std::string path = planPath(folder, id);
  const std::string mark = path + ".done-" + std::to_string(shard.index);
  // Without O_EXCL, marking the same shard twice does no harm.
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0) ::close(fd);
  for (int k = 0; k < shard.count; ++k) {
    struct stat st {};
    // Any shard without a mark yet leaves the plan in place for the others.
    if (::lstat((path + ".done-" + std::to_string(k)).c_str(), &st) != 0) return;
  }
  // Every shard has ended its share.
  ::unlink(path.c_str());
  // Marks go after the plan, so a fresh run that finds no plan lists the source again.
  for (int k = 0; k < shard.count; ++k) ::unlink((path + ".done-" + std::to_string(k)).c_str());
}

}  // namespace tempoink
