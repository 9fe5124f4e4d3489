#pragma once
// A folder batch over a whole tree: the photos of a folder and of its
// subfolders, each output under the same relative folder of the
// destination. Names are ordered at each level as the folder list orders
// them; a link to a folder is never followed, so no loop of links is
// walked, and a folder reached twice (a bind mount) is walked once.

#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/folder_list.h"

namespace tempoink {

struct TreeFolder {
  // From the top of the tree, ending in a separator ("2024/夏祭り/"); empty
  // for the top itself.
  std::string relative;
  FolderList listing;
};

// The folders of the tree at root (ending in a separator), the top first,
// then each subfolder with everything under it before the next one.
// Hidden folders (a name beginning with ".") are left out, and so is
// `leaveOut` (the destination of a run, when it lies inside the tree).
std::vector<TreeFolder> WalkFolderTree(const std::string& root, const std::string& leaveOut = {});

// Every photo of the tree, in the order of the walk, each into
// destinationRoot plus its relative folder. An item's row in the comment
// list is its place in the whole list (TreePhotoNames gives the rows).
BatchPlan PlanTreeBatch(const std::string& sourceRoot, const std::vector<TreeFolder>& tree,
                        const std::string& destinationRoot);
// The relative names of the tree's photos, in the order of the walk.
std::vector<std::string> TreePhotoNames(const std::vector<TreeFolder>& tree);

// The destination folders of a plan, each once, in the order first used.
std::vector<std::string> PlanDestinations(const BatchPlan& plan);

// Makes each folder that is not there yet (and those above it). The
// system's words, naming the folder, for the first that cannot be made;
// empty when all are there.
std::string MakeFolders(const std::vector<std::string>& folders);

}  // namespace tempoink
