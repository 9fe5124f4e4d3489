#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <vector>

namespace tempoink {
namespace {

TEST(ShiftJis, RoundTripsJapaneseTextAndHalfWidthKana) {
  const std::string utf8 = "日本語 ﾌｧｲﾙ時刻 ±";
  const std::string sjis = Utf8ToSjis(utf8);
  EXPECT_EQ(sjis.substr(0, 6), "\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(sjis.substr(sjis.size() - 2), "\x81\x7D");
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
}

TEST(ShiftJis, MarksWhatCannotBeConverted) {
  bool lossless = true;
  EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80"
                       "b",
                       &lossless),
            "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(SjisToUtf8("a\x81"), "a\xEF\xBF\xBD");  // a lead byte cut off at the end
  EXPECT_EQ(SjisToUtf8(""), "");
}

TEST(ShiftJis, CutsOnlyAtACharacterBoundary) {
  // "日本" then a lone lead byte that a byte limit left without its partner.
  EXPECT_EQ(CutAtSjisCharacter("\x93\xFA\x96\x7B\x8C"), "\x93\xFA\x96\x7B");
  // A second byte in the single-byte range is still a second byte.
  EXPECT_EQ(CutAtSjisCharacter("a\x81\x40\x81"), "a\x81\x40");
  EXPECT_EQ(CutAtSjisCharacter("abc\xB1"), "abc\xB1");  // half-width kana stands alone
}

TEST(FileNames, ShowAsUtf8OrAsCodePage932WhenTheyAreNotUtf8) {
  EXPECT_EQ(FileNameForDisplay("写真１.jpg"), "写真１.jpg");
  EXPECT_EQ(FileNameForDisplay("\x8E\xCA\x90\x5E.jpg"), "写真.jpg");
  EXPECT_TRUE(IsValidUtf8("運動会.jpg"));
  EXPECT_FALSE(IsValidUtf8("caf\xE9.jpg"));
  EXPECT_EQ(ToValidUtf8("caf\xE9"), "caf\xEF\xBF\xBD");
  // U+FEFF at the start is a character like any other.
  EXPECT_TRUE(IsValidUtf8("\uFEFFa"));
  EXPECT_EQ(ToValidUtf8("\uFEFF\xE9"), "\uFEFF\uFFFD");
}

TEST(Utf16Text, DecodesBigEndianUpToTheFirstNul) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {{0x00, 'A', 0x65, 0xE5, 0x67, 0x2C}, "A日本"},
      {{0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {{0xD8, 0x3D, 0x00, 'x'}, "\xEF\xBF\xBDx"},      // a lone high surrogate
      {{0x00, 'a', 0x00, 0x00, 0x00, 'b'}, "a"},       // a NUL ends the text
      {{0x00, 'a', 0x00}, "a\xEF\xBF\xBD"},            // an odd byte left over
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16BeToUtf8(c.bytes), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace tempoink
