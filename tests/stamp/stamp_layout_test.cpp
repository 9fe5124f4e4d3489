#include "stamp/stamp_layout.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

TEST(CanShowComment, RefusesShiftJisLeadBytesForWesternFonts) {
  EXPECT_TRUE(CanShowComment("", 0));
  EXPECT_TRUE(CanShowComment("Hello", 0));
  EXPECT_TRUE(CanShowComment("\xB1\xB2\xDF", 0));  // half-width katakana
  EXPECT_FALSE(CanShowComment("a\x82\xA0", 0));    // あ
  EXPECT_FALSE(CanShowComment("\xE0\x40", 0));
  EXPECT_TRUE(CanShowComment("\x82\xA0", 128));
}

struct RotationCase {
  const char* comment;
  RotationCommand command;
  const char* rest;
};

TEST(ARotationCommand, IsTakenOffTheComment) {
  const RotationCase cases[] = {{"%R,Hello", RotationCommand::Right, "Hello"},
                                {"%L", RotationCommand::Left, ""},
                                {"%r", RotationCommand::Left, ""},
                                {"%RHi", RotationCommand::Right, "Hi"},
                                {"a%R", RotationCommand::None, "a%R"},
                                {"%", RotationCommand::None, "%"},
                                {"%R,,x", RotationCommand::Right, ",x"}};
  for (const RotationCase& c : cases) {
    std::string comment = c.comment;
    EXPECT_EQ(TakeRotationCommand(comment), c.command) << c.comment;
    EXPECT_EQ(comment, c.rest) << c.comment;
  }
}

struct LineCase {
  const char* stampText;
  bool withInfo;
  const char* info;
  int charset;
  const char* comment;
  int position;
  const char* line;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class AStampLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AStampLine, IsComposedByTheCorner) {
  const LineCase& c = GetParam();
  EXPECT_EQ(
      ComposeStampLine(c.stampText, c.withInfo, c.info, c.charset, c.comment, static_cast<StampCorner>(c.position)),
      c.line);
}

std::string cornerName(int position) {
  switch (position) {
    case 0:
      return "TopLeft";
    case 1:
      return "TopRight";
    case 2:
      return "BottomLeft";
    case 3:
      return "BottomRight";
    default:
      return "Centre";
  }
}

TEST_P(AStampLine, SaysWhereTheDateAndTimeStandInIt) {
  const LineCase& c = GetParam();
  const StampLine line = ComposeStampLineParts(c.stampText, c.withInfo, c.info, c.charset, c.comment,
                                               static_cast<StampCorner>(c.position));
  EXPECT_EQ(line.text, c.line);
  EXPECT_EQ(line.text.substr(line.stampTextBegin, line.stampTextLength), c.stampText);
}

INSTANTIATE_TEST_SUITE_P(Lines, AStampLine,
                         ::testing::Values(LineCase{"1998/01/01", false, "", 0, "Hi", 3, "Hi  1998/01/01"},
                                           LineCase{"1998/01/01", false, "", 0, "Hi", 1, "Hi  1998/01/01"},
                                           LineCase{"1998/01/01", false, "", 0, "Hi", 0, "1998/01/01  Hi"},
                                           LineCase{"1998/01/01", false, "", 0, "Hi", 4, "1998/01/01  Hi"},
                                           LineCase{"1998/01/01", true, "F2.8 NF", 0, "", 3, "1998/01/01 F2.8 NF"},
                                           LineCase{"", true, "F2.8 NF", 0, "", 3, " F2.8 NF"},
                                           LineCase{"", true, "F2.8 NF", 0, "Hi", 2, "Hi"},
                                           LineCase{"d", true,
                                                    "\x81\x7D"
                                                    "0EV \x81\x7D",
                                                    0, "", 0,
                                                    "d \xB1"
                                                    "0EV \x81\x7D"},
                                           LineCase{"d", true,
                                                    "\x81\x7D"
                                                    "0EV",
                                                    128, "", 0,
                                                    "d \x81\x7D"
                                                    "0EV"}),
                         [](const auto& info) {
                           const LineCase& c = info.param;
                           return cornerName(c.position) + (*c.stampText ? "Date" : "NoDate") +
                                  (c.withInfo ? "Info" : "") + (*c.comment ? "Comment" : "") +
                                  (c.charset == 128 ? "JapaneseFont" : "");
                         });

TEST(ItalicPadding, GivesOneBlankMoreThanTheWidthRatio) {
  EXPECT_EQ(ItalicPadding(10, 5), "   ");
  EXPECT_EQ(ItalicPadding(10, 1), "     ");  // at most 4 + 1
  EXPECT_EQ(ItalicPadding(3, 5), " ");
}

TEST(StampMargins, FollowTheUnit) {
  // 1600 x 1200: print-size character height 1200 * 8 / 180 = 53, 133 pixels a centimetre.
  const Margins mm = StampMargins(2, 53, 2, 2, 10, 10, 133);
  EXPECT_EQ(mm.mx, 133);
  EXPECT_EQ(mm.my, 133);
  const Margins standard = StampMargins(0, 53, 9, 9, 9, 9, 133);
  EXPECT_EQ(standard.mx, 53);
  EXPECT_EQ(standard.my, 17);
  const Margins chars = StampMargins(1, 53, 3, 1, 0, 0, 0);
  EXPECT_EQ(chars.mx, 79);
  EXPECT_EQ(chars.my, 26);
}

TEST(StampPosition, PlacesTheLineAtItsCorner) {
  const Margins m{10, 5};
  const Point tl = StampPosition(StampCorner::TopLeft, 1600, 1200, 300, 40, m);
  EXPECT_EQ(tl.x, 10);
  EXPECT_EQ(tl.y, 5);
  const Point br = StampPosition(StampCorner::BottomRight, 1600, 1200, 300, 40, m);
  EXPECT_EQ(br.x, 1600 - 300 - 10);
  EXPECT_EQ(br.y, 1200 - 40 - 5);
  const Point c = StampPosition(StampCorner::Centre, 1600, 1200, 301, 41, m);
  EXPECT_EQ(c.x, (1600 - 301) / 2);
  EXPECT_EQ(c.y, (1200 - 41) / 2);
  // A line wider than the photo at a right-hand corner starts left of it.
  EXPECT_LT(StampPosition(StampCorner::TopRight, 100, 100, 300, 40, m).x, 0);
}

}  // namespace
}  // namespace tempoink
