#pragma once
// The names of a folder's JPEG and BMP photos ("*.jpg", "*.jpeg", "*.bmp",
// any letter case, hidden files excepted), sorted without regard to case.

#include <string>
#include <vector>

namespace tempoink {

class FolderList {
 public:
  // Re-reads the list for folder (which ends in a separator); a folder that
  // cannot be read gives an empty list.
  void Read(const std::string& folder);

  const std::vector<std::string>& Items() const { return m_items; }
  int Count() const { return static_cast<int>(m_items.size()); }
  const std::string& operator[](int i) const { return m_items.at(static_cast<std::size_t>(i)); }
  // Position of a name (compared without regard to case), -1 when absent.
  int IndexOf(const std::string& name) const;

  // Entries named like photos that are not regular files (folders, pipes,
  // dangling links), left out of the list.
  const std::vector<std::string>& Irregular() const { return m_irregular; }

  static bool IsPhotoName(const std::string& name);

 private:
  std::vector<std::string> m_items;
  std::vector<std::string> m_irregular;
};

// Sorts names as the folder list orders them: without regard to case, then
// byte for byte.
void SortAsListed(std::vector<std::string>& names);

// ASCII letter case folded, as the file search compared names.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace tempoink
