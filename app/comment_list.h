#pragma once
// The comment list's content: one comment a row (UTF-8), paired by position
// with the folder list; and its text file, one line a row with CR LF after
// each, in code page 932 or, when a comment holds a character code page 932
// cannot write, UTF-8 behind a byte-order mark (platform/text_encoding.h).

#include <cstdint>
#include <string>
#include <vector>

namespace tempoink {

class CommentList {
 public:
  static constexpr int kRowsBeforeAnyFolder = 200;

  CommentList() : m_names(kRowsBeforeAnyFolder), m_comments(kRowsBeforeAnyFolder) {}

  int RowCount() const { return static_cast<int>(m_comments.size()); }
  const std::string& Name(int row) const { return m_names.at(static_cast<std::size_t>(row)); }
  const std::string& Comment(int row) const { return m_comments.at(static_cast<std::size_t>(row)); }
  void SetComment(int row, std::string comment) { m_comments.at(static_cast<std::size_t>(row)) = std::move(comment); }
  const std::vector<std::string>& Comments() const { return m_comments; }

  // A new folder: one row a file (at least one row), names filled in,
  // every comment emptied.
  void Reset(const std::vector<std::string>& names);
  // Shown again: the rows and names follow the folder list when it has files.
  void ShowNames(const std::vector<std::string>& names);
  // "オールクリア": every comment emptied, rows and names kept.
  void ClearComments();

  // The comment of the row at the photo's position; empty when it has none.
  std::string CommentAt(int position) const;

  // Puts the file's lines into the rows (after emptying every comment). A
  // byte that is no character of the file's encoding becomes U+FFFD.
  void LoadText(const std::string& bytes);
  // The file's bytes: one line a row, each followed by CR LF.
  std::string SaveText() const;

 private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_comments;
};

}  // namespace tempoink
