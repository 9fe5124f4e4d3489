#pragma once
// Which name keeps the original of a photo that a save is about to replace.
//
// The oldest original of a photo stamped again and again stays in "x.bak".
// That file is taken as the photo's original only when the photo now at
// "x.jpg" carries the program's mark: then this program wrote it, and the
// "x.bak" beside it is what it replaced. Otherwise "x.bak" may belong to
// another photo of the stem ("x.jpeg", an earlier "x.JPG") or to nobody
// (a stray file), and the original goes to the first free "x(1).bak",
// "x(2).bak", ... A name that is not a non-empty regular file (a folder, a
// link, an empty file) never counts as a backup. A numbered backup exists
// already for some other reason and is never taken over.

#include <functional>
#include <string>

namespace tempoink {

// What a name is on disk, links not followed.
enum class EntryKind { Missing, RegularFile, EmptyFile, Link, Folder, Other };
EntryKind ProbeEntry(const std::string& path);
using EntryProbe = std::function<EntryKind(const std::string& path)>;

// What a run has done with a backup name before: nothing, kept the
// original of this very target there, or of another file.
enum class BackupClaim { None, ThisTarget, OtherFile };
using BackupClaims = std::function<BackupClaim(const std::string& backupPath)>;

struct BackupChoice {
  // Make: keep the file at the target under `path` before replacing it.
  // Kept: `path` holds the photo's original already; no backup is made.
  enum class Action { Make, Kept } action = Action::Make;
  std::string path;
  // Why the plain ".bak" was passed over, when it was: the run says where
  // the original went.
  enum class PassedOver { No, OtherPhotos, NotAFile, Empty, ClaimedInRun } passedOver = PassedOver::No;
  bool numbered() const { return passedOver != PassedOver::No; }
};

// The backup for the existing photo at target (which a save replaces):
// target with ".bak" for its extension, or a numbered name as above.
// `targetMarked`: the file now at target carries the program's mark.
// `claims` lets a run add what it did itself (backups it made that are on
// disk, by whichever spelling); `probe` says what is on disk.
BackupChoice ChooseBackupName(const std::string& target, bool targetMarked, const BackupClaims& claims = {},
                              const EntryProbe& probe = ProbeEntry);

}  // namespace tempoink
