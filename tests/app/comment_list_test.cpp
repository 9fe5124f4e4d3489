/*
 * Tests a list that pairs photo names with one comment per row: its size before and after a folder
 * is set, and saving as text with one CR LF line per row. Loading cuts the text at LF, lone CR or
 * CR LF and stops at a zero byte, and saving picks code page 932 or UTF-8 with a byte-order mark.
 * Reset sets the row count. LoadText only fills the rows that exist, so extra lines are dropped
 * and rows past the text's end are emptied. The save tests load their own output back to check
 * that it round-trips.
 */
#include "app/comment_list.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// With no folder set, the list holds 200 rows, and CommentAt gives an empty string for any index,
// in range or not, so 200 and -1 do not fail.
TEST(ACommentList, HasTwoHundredEmptyRowsBeforeAnyFolder) {
  CommentList list;
  EXPECT_EQ(list.RowCount(), 200);
  EXPECT_EQ(list.CommentAt(199), "");
  EXPECT_EQ(list.CommentAt(200), "");
  EXPECT_EQ(list.CommentAt(-1), "");
}

// Reset replaces the names and drops every earlier comment, so row 0 loses "old"; an empty folder
// still leaves one row.
TEST(ACommentList, ResetsToTheFolderWithAtLeastOneRow) {
  CommentList list;
  list.SetComment(0, "old");
  list.Reset({"a.jpg", "b.jpg"});
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Name(1), "b.jpg");
  EXPECT_EQ(list.Comment(0), "");
  list.Reset({});
  EXPECT_EQ(list.RowCount(), 1);
  list.ShowNames({});  // an empty folder list changes nothing
  EXPECT_EQ(list.RowCount(), 1);
}

// A row without a comment still gets its own CR LF, so five rows always give five line ends and
// the third line stays the third row's comment.
TEST(ACommentList, SavesOneCrLfLineARow) {
  CommentList list;
  list.Reset({"1", "2", "3", "4", "5"});
  list.SetComment(0, "a");
  list.SetComment(2, "c");
  EXPECT_EQ(list.SaveText(), "a\r\n\r\nc\r\n\r\n\r\n");
}

// Each empty line loads as a single space, so the next save writes a non-empty line for every row:
// "a", "", "c", "", "" becomes "a", " ", "c", " ", " ".
TEST(ACommentList, LoadsEmptyLinesAsASpaceSoTheRowsStayPaired) {
  CommentList list;
  list.Reset({"1", "2", "3", "4", "5"});
  list.LoadText("a\r\n\r\nc\r\n\r\n\r\n");
  EXPECT_EQ(list.Comments(), (std::vector<std::string>{"a", " ", "c", " ", " "}));
  EXPECT_EQ(list.SaveText(), "a\r\n \r\nc\r\n \r\n \r\n");
}

struct LoadCase {
  const char* name;
  std::string text;
  std::vector<std::string> rows;  // three rows
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ACommentListFile : public ::testing::TestWithParam<LoadCase> {};

// Row 2 is given "before" first, so the cases with fewer than three lines show that loading
// empties the rows the text does not reach.
TEST_P(ACommentListFile, IsCutIntoLinesAtEveryKindOfBreak) {
  CommentList list;
  list.Reset({"1", "2", "3"});
  list.SetComment(2, "before");
  list.LoadText(GetParam().text);
  EXPECT_EQ(list.Comments(), GetParam().rows);
}

// "Longer" drops lines beyond the three rows, and "ZeroByteEnds" drops everything after the zero
// byte. "BadShiftjisBytes" ends on a lone lead byte, which also becomes U+FFFD. "Empty" clears
// every row. Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Texts, ACommentListFile,
    ::testing::Values(LoadCase{"LfOnly", "x\ny\n", {"x", "y", ""}}, LoadCase{"LoneCr", "x\ry", {"x", "y", ""}},
                      LoadCase{"Mixed", "x\r\ny\rz\n", {"x", "y", "z"}},
                      LoadCase{"Longer", "1\n2\n3\n4\n5\n", {"1", "2", "3"}},
                      LoadCase{"ZeroByteEnds", std::string("x\ny\0z\n", 6), {"x", "y", ""}},
                      LoadCase{"Shiftjis", "\x93\xFA\x96\x7B\r\n\x87\x40\r\n", {"日本", "①", ""}},
                      LoadCase{"Utf8AfterAMark", "\xEF\xBB\xBF日本\r\nCafé ①\r\n", {"日本", "Café ①", ""}},
                      // A hand-edited file: what is no character shows as U+FFFD.
                      LoadCase{"BadShiftjisBytes", "a\x80z\r\n\xA0\nok\x81", {"a\uFFFDz", "\uFFFD", "ok\uFFFD"}},
                      LoadCase{"BadUtf8",
                               "\xEF\xBB\xBF"
                               "a\xFFz\nx\xFE\n",
                               {"a\uFFFDz", "x\uFFFD", ""}},
                      LoadCase{"Empty", "", {"", "", ""}}),
    [](const auto& info) { return info.param.name; });

struct SaveCase {
  const char* name;
  std::vector<std::string> rows;
  std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ASavedCommentList : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ASavedCommentList, IsCodePage932WhenEveryCharacterFitsElseUtf8WithAMarkAndReadsBack) {
  const SaveCase& c = GetParam();
  CommentList list;
  // The names are empty strings; only their number matters, giving one row per comment.
  std::vector<std::string> names(c.rows.size());
  list.Reset(names);
  for (std::size_t i = 0; i < c.rows.size(); ++i) list.SetComment(static_cast<int>(i), c.rows[i]);
  EXPECT_EQ(list.SaveText(), c.bytes);
  CommentList back;
  back.Reset(names);
  // Reloading the saved bytes must give the rows unchanged, so each choice of encoding is checked
  // in both directions.
  back.LoadText(list.SaveText());
  EXPECT_EQ(back.Comments(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Lists, ASavedCommentList,
                         ::testing::Values(SaveCase{"Ascii", {"a", "b"}, "a\r\nb\r\n"},
                                           // ① is in code page 932's NEC row 13.
                                           SaveCase{"Japanese", {"花火", "①"}, "\x89\xD4\x89\xCE\r\n\x87\x40\r\n"},
                                           // é is not in code page 932: the whole file is UTF-8.
                                           SaveCase{"Accented", {"花火", "Café ①"}, "\xEF\xBB\xBF花火\r\nCafé ①\r\n"},
                                           // 〜 (U+301C) would come back as ～ (U+FF5E) from code page 932.
                                           SaveCase{"WaveDash",
                                                    {"1〜2"},
                                                    "\xEF\xBB\xBF"
                                                    "1〜2\r\n"},
                                           // A comment that begins with U+FEFF keeps it behind the file's mark.
                                           SaveCase{"StartsWithTheMarksCharacter",
                                                    {"\uFEFFa", "b"},
                                                    "\xEF\xBB\xBF\xEF\xBB\xBF"
                                                    "a\r\nb\r\n"}),
                         [](const auto& info) { return info.param.name; });

// ClearComments empties every comment but leaves the names from the last Reset.
TEST(ACommentList, ClearsCommentsAndKeepsNames) {
  CommentList list;
  list.Reset({"a.jpg"});
  list.SetComment(0, "x");
  list.ClearComments();
  EXPECT_EQ(list.Comment(0), "");
  EXPECT_EQ(list.Name(0), "a.jpg");
}

}  // namespace
}  // namespace tempoink
