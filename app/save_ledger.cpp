#include "app/save_ledger.h"

namespace tempoink {

void SaveLedger::BeginRun(const std::vector<std::string>& sources) {
  m_outputs.clear();
  m_sources.clear();
  m_sourceFiles.clear();
  for (const std::string& s : sources) {
    m_sources.insert(FileKey(s));
    if (const std::optional<FileId> id = IdentityOf(s)) m_sourceFiles.insert(*id);
  }
}

void SaveLedger::EndRun() {
  m_sources.clear();
  m_sourceFiles.clear();
}

bool SaveLedger::Taken(const std::string& path, const std::string& photo) const {
  const std::string key = FileKey(path);
  const std::string own = FileKey(photo);
  if (key == own) return false;
  const auto output = m_outputs.find(key);
  if ((output != m_outputs.end() && output->second != own) || m_sources.count(key) > 0) return true;
  // Another photo of the run under another spelling: a link to it, or a
  // second name of its file.
  const std::optional<FileId> id = IdentityOf(path);
  if (!id || m_sourceFiles.count(*id) == 0) return false;
  const std::optional<FileId> ownId = IdentityOf(photo);
  return !ownId || *ownId != *id;
}

BackupChoice SaveLedger::ChooseBackup(const std::string& target, bool targetMarked) const {
  const std::string kept = FileKey(target);
  const BackupClaims claims = [this, &kept](const std::string& backup) {
    const auto made = m_backups.find(FileKey(backup));
    // A backup of this run that is no longer a file there claims nothing.
    if (made == m_backups.end() || ProbeEntry(backup) != EntryKind::RegularFile) return BackupClaim::None;
    return made->second == kept ? BackupClaim::ThisTarget : BackupClaim::OtherFile;
  };
  return ChooseBackupName(target, targetMarked, claims);
}

void SaveLedger::Named(const std::string& target, const std::string& photo) {
  m_outputs[FileKey(target)] = FileKey(photo);
}

void SaveLedger::BackedUp(const std::string& target, const std::string& backup) {
  m_backups[FileKey(backup)] = FileKey(target);
}

}  // namespace tempoink
