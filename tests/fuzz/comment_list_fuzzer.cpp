// libFuzzer target: a comment list file put into the rows, written back and
// read again: every row must come back the same (an empty row is written as
// an empty line, which reads back as a blank).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/comment_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  CommentList list;
  list.Reset({"a.jpg", "b.jpg", "c.jpg"});
  list.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  const std::string saved = list.SaveText();
  CommentList again;
  again.Reset({"a.jpg", "b.jpg", "c.jpg"});
  again.LoadText(saved);
  auto same = [](const std::string& a, const std::string& b) {
    return a == b || (a.empty() && b == " ") || (a == " " && b.empty());
  };
  for (int row = 0; row < list.RowCount(); ++row)
    if (!same(again.Comment(row), list.Comment(row))) __builtin_trap();
  for (int position = -1; position <= list.RowCount(); ++position) (void)list.CommentAt(position);
  return 0;
}
