#include "app/save_ledger.h"

#include <sys/stat.h>

#include "output/output_names.h"
#include "platform/file_identity.h"

namespace tempoink {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

void SaveLedger::BeginRun(const std::vector<std::string>& sources) {
  m_outputs.clear();
  m_sources.clear();
  for (const std::string& s : sources) m_sources.insert(FileKey(s));
}

void SaveLedger::EndRun() { m_sources.clear(); }

bool SaveLedger::Taken(const std::string& path, const std::string& photo) const {
  const std::string key = FileKey(path);
  const std::string own = FileKey(photo);
  if (key == own) return false;
  const auto output = m_outputs.find(key);
  return (output != m_outputs.end() && output->second != own) || m_sources.count(key) > 0;
}

SaveLedger::Backup SaveLedger::ChooseBackup(const std::string& target) const {
  const std::string kept = FileKey(target);
  const std::string stem = ChangeFileExt(target, "");
  for (long i = 0;; ++i) {
    const std::string candidate = i == 0 ? stem + ".bak" : stem + "(" + std::to_string(i) + ").bak";
    const auto made = m_backups.find(FileKey(candidate));
    if (made != m_backups.end()) {
      if (made->second == kept) return {};  // this file's first original is kept already
      continue;                             // another file's backup of this run
    }
    if (!exists(candidate)) return {candidate, i > 0};
    if (i == 0) return {};  // a backup from before the run holds the oldest original
  }
}

void SaveLedger::Named(const std::string& target, const std::string& photo) {
  m_outputs[FileKey(target)] = FileKey(photo);
}

void SaveLedger::BackedUp(const std::string& target, const std::string& backup) {
  m_backups[FileKey(backup)] = FileKey(target);
}

}  // namespace tempoink
