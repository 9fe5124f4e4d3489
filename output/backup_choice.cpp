/*
 * Decides where a photo's original goes before a save replaces it. ProbeEntry classifies a name on
 * disk without following links; ChooseBackupName first weighs the plain ".bak" name, with the
 * run's own claims ahead of the disk, then walks the numbered names. The choice records why the
 * plain name was passed over.
 */
#include "output/backup_choice.h"

#include <sys/stat.h>

#include "output/output_names.h"

namespace tempoink {

EntryKind ProbeEntry(const std::string& path) {
  struct stat st {};
  // lstat, so a link is reported as a link; any failure, not only a missing name, counts as
  // Missing.
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::Missing;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (!S_ISREG(st.st_mode)) return EntryKind::Other;
  return st.st_size == 0 ? EntryKind::EmptyFile : EntryKind::RegularFile;
}

BackupChoice ChooseBackupName(const std::string& target, bool targetMarked, const BackupClaims& claims,
                              const EntryProbe& probe) {
  using Action = BackupChoice::Action;
  using PassedOver = BackupChoice::PassedOver;
  // The extension is dropped: "x.jpg" gives the stem "x".
  const std::string stem = ChangeFileExt(target, "");
  auto claimOf = [&](const std::string& path) { return claims ? claims(path) : BackupClaim::None; };
  // An empty probe falls back to ProbeEntry; the temporary it makes lives as long as the
  // reference.
  const EntryProbe& look = probe ? probe : EntryProbe(ProbeEntry);

  BackupChoice choice;
  const std::string plain = stem + ".bak";
  const BackupClaim plainClaim = claimOf(plain);
  if (plainClaim == BackupClaim::ThisTarget) return {Action::Kept, plain};
  if (plainClaim == BackupClaim::OtherFile) {
    choice.passedOver = PassedOver::ClaimedInRun;
  } else {
    switch (look(plain)) {
      case EntryKind::Missing:
        return {Action::Make, plain};
      case EntryKind::RegularFile:
        // A non-empty regular "x.bak" is taken as the original only when the photo carries the
        // program's mark.
        if (targetMarked) return {Action::Kept, plain};
        choice.passedOver = PassedOver::OtherPhotos;
        break;
      case EntryKind::EmptyFile:
        choice.passedOver = PassedOver::Empty;
        break;
      default:
        choice.passedOver = PassedOver::NotAFile;
        break;
    }
  }
  // The loop ends only at a name this target claimed already, which is kept, or at one unclaimed
  // and missing on disk; every other name, existing or claimed by another file, is skipped.
  // Example: "x(1).bak" on disk gives "x(2).bak". passedOver keeps the reason found for the plain
  // name.
  for (long i = 1;; ++i) {
    const std::string candidate = stem + "(" + std::to_string(i) + ").bak";
    const BackupClaim claim = claimOf(candidate);
    if (claim == BackupClaim::ThisTarget) {
      choice.action = Action::Kept;
      choice.path = candidate;
      return choice;
    }
    if (claim == BackupClaim::None && look(candidate) == EntryKind::Missing) {
      choice.path = candidate;
      return choice;
    }
  }
}

}  // namespace tempoink
