#pragma once
// What one run has saved (a folder batch, a command-line call, and every
// save of the desktop program's life): the outputs it named and the backups
// it made, for which photo, and the photos it is to read. With it, no output
// of the run replaces another photo's output or original, and photos that
// share a stem keep a backup each.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/backup_choice.h"
#include "platform/file_identity.h"

namespace tempoink {

class SaveLedger {
 public:
  // A new run over these photos: the outputs named by an earlier run are
  // forgotten (backups are remembered for the ledger's whole life).
  void BeginRun(const std::vector<std::string>& sources);
  void EndRun();

  // The path is spoken for when the photo at `photo` is saved: it is an
  // output that the run named for another photo, or another photo of the
  // run, by its spelling or as a file (links and hard links resolved). The
  // photo's own file is never spoken for.
  bool Taken(const std::string& path, const std::string& photo) const;

  // Where the file at target is kept before a save replaces it: the choice
  // of output/backup_choice.h, with the backups this ledger made as the
  // run's claims (one made for target holds its original; one made for
  // another file is not to be taken). `targetMarked`: the file now at
  // target carries the program's mark.
  BackupChoice ChooseBackup(const std::string& target, bool targetMarked) const;

  // Records a name given to a photo's output (before it is written, so a
  // name is decided once, whether its save then succeeds or not).
  void Named(const std::string& target, const std::string& photo);
  // Records a backup made of target.
  void BackedUp(const std::string& target, const std::string& backup);

 private:
  std::map<std::string, std::string> m_outputs;  // output → photo, by FileKey
  std::map<std::string, std::string> m_backups;  // backup → the file it keeps
  std::set<std::string> m_sources;
  std::set<FileId> m_sourceFiles;
};

}  // namespace tempoink
