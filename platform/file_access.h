#pragma once
// Whether this run may replace a photo: the user's own permission, as the
// system grants it (mode, groups and ACLs), not a guess from the mode.

#include <string>

namespace tempoink {

struct WriteCheck {
  bool allowed = false;
  std::string reason;  // why not, in words
};

// The user may replace the file at path (links followed) by a new file of
// the same name: they may write the file itself (for root, whom the system
// lets write anything, the mode's owner-write bit decides, so that a
// write-protected photo stays protected), and they may replace names in its
// folder (write and search permission; in a folder with the sticky bit,
// only the file's or the folder's owner may). A path where no file is yet
// needs only the folder's permission.
WriteCheck CheckMayReplace(const std::string& path);

}  // namespace tempoink
