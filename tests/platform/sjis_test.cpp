#include "platform/sjis.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80" "b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(SjisToUtf8("a\x81"), "a\xEF\xBF\xBD");  // a lead byte cut off at the end
  EXPECT_EQ(SjisToUtf8(""), "");
}

}  // namespace
}  // namespace tempoink
