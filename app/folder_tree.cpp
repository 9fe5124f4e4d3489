/*
 * Turns a folder tree into a batch. walk visits the folders depth first, each before its
 * subfolders, and reads each one's photo list. A set of folder identities, shared through the
 * recursion, skips a folder reached by a second path. PlanTreeBatch flattens the walk into
 * numbered items, PlanDestinations keeps each destination once, and MakeFolders creates them level
 * by level.
 */
#include "app/folder_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "platform/file_identity.h"

namespace tempoink {
namespace {

// The real folders directly in folder (links to folders are not followed).
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return names;
  while (dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, "." and ".."
    struct stat st {};
    // lstat does not follow links, so a link to a folder is never listed or walked.
    if (::lstat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  }
  SortAsListed(names);
  return names;
}

void walk(const std::string& root, const std::string& relative, const std::optional<FileId>& leaveOut,
          std::set<FileId>& seen, std::vector<TreeFolder>& tree) {
  const std::string folder = root + relative;
  // A folder whose identity cannot be read is still walked, but it is not recorded in seen.
  if (const std::optional<FileId> id = IdentityOf(folder)) {
    if (!seen.insert(*id).second) return;
    // The test comes after the insert, so the left-out folder is also marked as seen. The top is
    // never left out, even when it is leaveOut itself.
    if (!relative.empty() && leaveOut && *id == *leaveOut) return;
  }
  TreeFolder here;
  here.relative = relative;
  here.listing.Read(folder);
  tree.push_back(std::move(here));
  for (const std::string& name : subfolders(folder)) walk(root, relative + name + "/", leaveOut, seen, tree);
}

}  // namespace

std::vector<TreeFolder> WalkFolderTree(const std::string& root, const std::string& leaveOut) {
  std::vector<TreeFolder> tree;
  std::set<FileId> seen;
  const std::optional<FileId> skip = leaveOut.empty() ? std::nullopt : IdentityOf(leaveOut);
  walk(root, "", skip, seen, tree);
  return tree;
}

BatchPlan PlanTreeBatch(const std::string& sourceRoot, const std::vector<TreeFolder>& tree,
                        const std::string& destinationRoot) {
  BatchPlan plan;
  int position = 0;
  for (const TreeFolder& folder : tree) {
    for (const std::string& name : folder.listing.Items())
      plan.items.push_back({sourceRoot + folder.relative + name, destinationRoot + folder.relative, position++});
    for (const std::string& name : folder.listing.Irregular())
      plan.irregular.push_back(sourceRoot + folder.relative + name);
  }
  return plan;
}

std::vector<std::string> TreePhotoNames(const std::vector<TreeFolder>& tree) {
  std::vector<std::string> names;
  for (const TreeFolder& folder : tree)
    for (const std::string& name : folder.listing.Items()) names.push_back(folder.relative + name);
  return names;
}

std::vector<std::string> PlanDestinations(const BatchPlan& plan) {
  std::vector<std::string> folders;
  std::set<std::string> known;
  for (const BatchItem& item : plan.items)
    if (known.insert(item.destination).second) folders.push_back(item.destination);
  return folders;
}

std::string MakeFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // Each level in turn, so that a file where a folder should be is named.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
      const std::string level = folder.substr(0, at);
      struct stat st {};
      if (::stat(level.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      // EEXIST is let through because the level may have appeared since the stat, or may be a
      // file; the stat below tells which.
      if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return level + ": " + std::strerror(errno);
      if (::stat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return level + ": not a folder";
    }
  }
  return {};
}

}  // namespace tempoink
