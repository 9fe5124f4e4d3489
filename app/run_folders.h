#pragma once
// What a run does first in each folder it writes into: takes the folder's
// lock, so that no other run writes there at the same time (a second run is
// refused at once, told who holds it), and removes the temporary files that
// a run of this host left there when it was killed. The lock is held while
// the claim lives.

#include <string>
#include <vector>

#include "app/failure.h"
#include "platform/folder_lock.h"

namespace tempoink {

struct FolderClaim {
  std::vector<FolderLock> locks;
  // For the user: a folder that could not be locked (a file system without
  // locks, a folder that cannot be written), temporaries removed.
  std::vector<std::string> notices;
};

// Claims each folder (one spelling of a folder counts once). `planId`: the
// shards of one plan share their folders (platform/folder_lock.h); empty
// for a run alone. Fails as FolderBusy, naming the holder (host and
// process) in the detail, when another run holds a folder; the folders
// claimed before it are let go. A folder that cannot be locked for another
// reason is written without the lock, and a notice says so.
Result<FolderClaim> ClaimRunFolders(const std::vector<std::string>& folders, const std::string& planId = {});

}  // namespace tempoink
