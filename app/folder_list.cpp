/*
 * Builds the photo list of one folder. Read empties both lists and scans the folder's entries. It
 * keeps the names with a photo extension, HEIF ones included: regular files go to the items, and
 * anything else named like a photo goes to the irregular list. Both lists are then ordered with
 * SortAsListed.
 */
#include "app/folder_list.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/heif_metadata.h"

namespace tempoink {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

bool FolderList::IsPhotoName(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  // The extension keeps its dot and is taken after the last one, so "a.tar.JPG" gives ".JPG" and
  // matches.
  std::string ext = name.substr(dot);
  return EqualsIgnoreCase(ext, ".jpg") || EqualsIgnoreCase(ext, ".jpeg") || EqualsIgnoreCase(ext, ".bmp") ||
         HasHeifExtension(name);
}

void FolderList::Read(const std::string& folder) {
  m_items.clear();
  m_irregular.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return;
  while (dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden
    if (!IsPhotoName(name)) continue;
    struct stat st {};
    // stat follows links, so a link to a regular photo is listed as an item, while a dangling link
    // or a failing stat lands in the irregular list.
    if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      m_irregular.push_back(name);
      continue;
    }
    m_items.push_back(name);
  }
  SortAsListed(m_items);
  SortAsListed(m_irregular);
}

void SortAsListed(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    // When the names are equal with case folded, the bytes decide, so "A.jpg" (65) comes before
    // "a.jpg" (97) and the order never depends on the listing.
    return c != 0 ? c < 0 : a < b;
  });
}

int FolderList::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (EqualsIgnoreCase(m_items[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace tempoink
