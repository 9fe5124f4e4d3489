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

namespace tempoink {

class SaveLedger {
 public:
  // A new run over these photos: the outputs named by an earlier run are
  // forgotten (backups are remembered for the ledger's whole life).
  void BeginRun(const std::vector<std::string>& sources);
  void EndRun();

  // The path is spoken for when the photo at `photo` is saved: it is an
  // output that the run named for another photo, or another photo of the run.
  bool Taken(const std::string& path, const std::string& photo) const;

  // Where the file at target is kept before a save replaces it: target with
  // ".bak" for its extension; "name(1).bak", "name(2).bak", ... when that
  // backup was made in this ledger's life for another file. Empty when no
  // backup is to be made: the backup of target exists already (made earlier
  // for the same file, or before the run, so it holds the first original).
  struct Backup {
    std::string path;
    bool numbered = false;  // a name other than the plain ".bak"
  };
  Backup ChooseBackup(const std::string& target) const;

  // Records a name given to a photo's output (before it is written, so a
  // name is decided once, whether its save then succeeds or not).
  void Named(const std::string& target, const std::string& photo);
  // Records a backup made of target.
  void BackedUp(const std::string& target, const std::string& backup);

 private:
  std::map<std::string, std::string> m_outputs;  // output → photo, by FileKey
  std::map<std::string, std::string> m_backups;  // backup → the file it keeps
  std::set<std::string> m_sources;
};

}  // namespace tempoink
