/*
 * Claims every folder a run writes into, in the given order. Folders that repeat an earlier one by
 * spelling or by SameDirectory are skipped. Each remaining folder is locked, then cleared of stale
 * temporaries. A busy lock ends the whole claim with FolderBusy; any other refusal only adds a
 * notice, and the folder is written without the lock.
 */
#include "app/run_folders.h"

#include "app/messages.h"
#include "platform/file_identity.h"
#include "platform/temp_names.h"

namespace tempoink {

Result<FolderClaim> ClaimRunFolders(const std::vector<std::string>& folders, const std::string& planId) {
  FolderClaim claim;
  std::vector<std::string> claimed;
  for (const std::string& folder : folders) {
    bool again = false;
    // Each folder is compared with every folder already claimed, both textually and by
    // SameDirectory, so two spellings of one directory are locked only once.
    for (const std::string& other : claimed) again = again || other == folder || SameDirectory(other, folder);
    if (again) continue;
    claimed.push_back(folder);
    LockRefusal refusal;
    if (std::optional<FolderLock> lock = FolderLock::Acquire(folder, planId, &refusal)) {
      claim.locks.push_back(std::move(*lock));
    } else if (refusal.busy) {
      // Returning here drops the claim and its locks, but temporaries already removed from earlier
      // folders stay removed.
      return Failure{FailureKind::FolderBusy, folder + msg::kFolderBusy, refusal.reason};
    } else {
      claim.notices.push_back(folder + ": written without the folder lock: " + refusal.reason);
    }
    // Left by a run of this host that was killed between writing and
    // renaming: no process will ever finish them.
    for (const std::string& name : RemoveStaleTemporaries(folder))
      claim.notices.push_back(folder + ": removed " + name + ", left by a run that ended");
  }
  return Result<FolderClaim>(std::move(claim));
}

}  // namespace tempoink
