/*
 * Keeps one comment per row beside the folder's names and turns the comments into a text file and
 * back. Reset and ShowNames size both vectors to the folder. LoadText fills only the rows that
 * exist and never adds any, while SaveText writes every row.
 */
#include "app/comment_list.h"

#include "platform/text_encoding.h"

namespace tempoink {

std::string CommentList::CommentAt(int position) const {
  // Any position outside the rows, including -1 for no row, gives an empty comment.
  return position >= 0 && position < RowCount() ? m_comments[static_cast<std::size_t>(position)] : std::string();
}

void CommentList::Reset(const std::vector<std::string>& names) {
  // An empty folder still gets one blank row.
  const std::size_t rows = names.empty() ? 1 : names.size();
  m_names.assign(rows, std::string());
  for (std::size_t i = 0; i < names.size(); ++i) m_names[i] = names[i];
  m_comments.assign(rows, std::string());
}

void CommentList::ShowNames(const std::vector<std::string>& names) {
  if (names.empty()) return;
  m_names = names;
  m_comments.resize(names.size());
}

void CommentList::ClearComments() {
  for (std::string& c : m_comments) c.clear();
}

void CommentList::LoadText(const std::string& bytes) {
  ClearComments();
  // A zero byte ends the text (no character of either encoding holds one).
  const std::string text = DecodeTextFile(std::string_view(bytes).substr(0, bytes.find('\0'))).text;
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has started that no break has ended yet
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      // CR LF counts as one break, so "a\r\nb" gives two lines while "a\r\rb" gives three.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  // Text that ends with a break adds no empty last line.
  if (open) lines.push_back(line);
  // Lines past the last row are dropped, and an empty line is stored as a single space.
  for (std::size_t k = 0; k < lines.size() && k < m_comments.size(); ++k)
    m_comments[k] = lines[k].empty() ? " " : lines[k];
}

std::string CommentList::SaveText() const {
  std::string out;
  for (const std::string& c : m_comments) out += c + "\r\n";
  return EncodeTextFile(out);
}

}  // namespace tempoink
