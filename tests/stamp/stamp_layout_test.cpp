/*
 * Tests of the stamp line's layout. CanShowComment decides whether a comment can be shown with a
 * font of a given character set, and TakeRotationCommand strips a leading "%" command off a
 * comment. ComposeStampLine and ComposeStampLineParts join the date text, the info and the comment
 * by corner. ItalicPadding, StampMargins and StampPosition give the blanks, margins and place of
 * the finished line. Every LineCase runs through both compose functions, so each line is checked
 * for its text and for where the date and time lie in it.
 */
#include "stamp/stamp_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "stamp/stamp_font.h"

namespace tempoink {
namespace {

struct CharsetCase {
  const char* comment;
  bool western, japanese;  // shown with a font of character set 0, and of 128
};

// In these cases a comment is refused for character set 0 only when code page 932 writes one of
// its characters with two bytes. Half-width katakana are one byte and pass, and so does é, which
// code page 932 cannot write at all.
TEST(CanShowComment, RefusesWhatCodePage932WritesWithDoubleByteCodesForWesternFonts) {
  const CharsetCase cases[] = {
      {"", true, true},
      {"Hello", true, true},
      {"ｱｲﾟ", true, true},            // half-width katakana are single bytes
      {"aあ", false, true},           // 0x82 0xA0
      {"漾", false, true},            // 0xE0 0x40
      {"①", false, true},             // 0x87 0x40, NEC row 13
      {"Café", true, true},           // é is no character of code page 932 at all
      {"35.6°N ±0 2×3", true, true},  // the Western code page writes these too
      {"花火 °", false, true},
  };
  // Each case is checked against both character sets. The comment is streamed on failure so the
  // failing case is named.
  for (const CharsetCase& c : cases) {
    EXPECT_EQ(CanShowComment(c.comment, 0), c.western) << c.comment;
    EXPECT_EQ(CanShowComment(c.comment, kShiftJisCharset), c.japanese) << c.comment;
  }
}

struct RotationCase {
  const char* comment;
  RotationCommand command;
  const char* rest;
};

TEST(ARotationCommand, IsTakenOffTheComment) {
  // In these cases a command counts only at the very start of the comment. "%r" gives Left, not
  // Right. One comma after the letter is dropped and a second one stays. A lone "%" is no command
  // and is left in place.
  const RotationCase cases[] = {{"%R,Hello", RotationCommand::Right, "Hello"},
                                {"%L", RotationCommand::Left, ""},
                                {"%r", RotationCommand::Left, ""},
                                {"%RHi", RotationCommand::Right, "Hi"},
                                {"a%R", RotationCommand::None, "a%R"},
                                {"%", RotationCommand::None, "%"},
                                {"%R,,x", RotationCommand::Right, ",x"}};
  for (const RotationCase& c : cases) {
    // Copied because TakeRotationCommand shortens its argument in place.
    std::string comment = c.comment;
    EXPECT_EQ(TakeRotationCommand(comment), c.command) << c.comment;
    EXPECT_EQ(comment, c.rest) << c.comment;
  }
}

struct LineCase {
  const char* stampText;
  bool withInfo;
  const char* info;
  const char* comment;
  // Cast straight to StampCorner. cornerName names 0 to 3 as the four corners and any other value
  // Centre.
  int position;
  const char* line;
};

// Lets gtest show a failing case as its expected line rather than as raw struct bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class AStampLine : public ::testing::TestWithParam<LineCase> {};

// In these cases, at a right-hand corner the comment comes before the date with two blanks between
// them. At a left corner or the centre it comes after the date.
TEST_P(AStampLine, IsComposedByTheCorner) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ComposeStampLine(c.stampText, c.withInfo, c.info, c.comment, static_cast<StampCorner>(c.position)), c.line);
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

// The begin and length are byte offsets into the UTF-8 text. For "花火大会 ①  '98 12 24 ±0EV", the
// four kanji take 12 bytes, the blank 1, ① 3 and the two blanks 2. The date therefore begins at
// byte 18 and runs 9 bytes.
TEST_P(AStampLine, SaysWhereTheDateAndTimeStandInIt) {
  const LineCase& c = GetParam();
  const StampLine line =
      ComposeStampLineParts(c.stampText, c.withInfo, c.info, c.comment, static_cast<StampCorner>(c.position));
  EXPECT_EQ(line.text, c.line);
  EXPECT_EQ(line.text.substr(line.stampTextBegin, line.stampTextLength), c.stampText);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AStampLine,
    ::testing::Values(LineCase{"1998/01/01", false, "", "Hi", 3, "Hi  1998/01/01"},
                      LineCase{"1998/01/01", false, "", "Hi", 1, "Hi  1998/01/01"},
                      LineCase{"1998/01/01", false, "", "Hi", 0, "1998/01/01  Hi"},
                      LineCase{"1998/01/01", false, "", "Hi", 4, "1998/01/01  Hi"},
                      LineCase{"1998/01/01", true, "F2.8 NF", "", 3, "1998/01/01 F2.8 NF"},
                      LineCase{"", true, "F2.8 NF", "", 3, " F2.8 NF"}, LineCase{"", true, "F2.8 NF", "Hi", 2, "Hi"},
                      // The plus-minus sign is U+00B1 for every font.
                      LineCase{"d", true, "±0EV", "", 0, "d ±0EV"},
                      // Where the date stands is counted in bytes of UTF-8.
                      LineCase{"'98 12 24", true, "±0EV", "花火大会 ①", 3, "花火大会 ①  '98 12 24 ±0EV"},
                      LineCase{"'98 12 24", false, "", "Café", 0, "'98 12 24  Café"},
                      // Right-to-left text is isolated; controls that would
                      // turn the date around are left out.
                      LineCase{"1998/01/01", false, "", "שלום", 3, "\u2068שלום\u2069  1998/01/01"},
                      LineCase{"1998/01/01", false, "", "trip\u202e", 3, "trip  1998/01/01"},
                      LineCase{"1998/01/01", false, "", "a\u2069\u202eשb", 0, "1998/01/01  \u2068aשb\u2069"}),
    [](const auto& info) {
      const LineCase& c = info.param;
      // Any byte at or above 0x80 marks a non-ASCII comment. The index keeps every generated name
      // unique, as gtest requires. The first case is named "BottomRightDateComment0".
      const bool ascii = std::all_of(c.comment, c.comment + std::strlen(c.comment),
                                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
      return cornerName(c.position) + (*c.stampText ? "Date" : "NoDate") + (c.withInfo ? "Info" : "") +
             (*c.comment ? "Comment" : "") + (ascii ? "" : "NotAscii") + std::to_string(info.index);
    });

// Integer ratio plus one, with the ratio capped at 4. 10/5 gives 2 + 1 = 3 blanks, 10/1 gives
// min(10, 4) + 1 = 5, and 3/5 gives 0 + 1 = 1.
TEST(ItalicPadding, GivesOneBlankMoreThanTheWidthRatio) {
  EXPECT_EQ(ItalicPadding(10, 5), "   ");
  EXPECT_EQ(ItalicPadding(10, 1), "     ");  // at most 4 + 1
  EXPECT_EQ(ItalicPadding(3, 5), " ");
}

TEST(StampMargins, FollowTheUnit) {
  // 1600 x 1200: print-size character height 1200 * 8 / 180 = 53, 133 pixels a centimetre.
  const Margins mm = StampMargins(2, 53, 2, 2, 10, 10, 133);
  // With unit 2, a value of 10 at 133 pixels a centimetre gives 133 pixels, so 10 units make one
  // centimetre here.
  EXPECT_EQ(mm.mx, 133);
  EXPECT_EQ(mm.my, 133);
  const Margins standard = StampMargins(0, 53, 9, 9, 9, 9, 133);
  // The standard unit ignores the given 9s. It takes the character height, 53, across and 17 down.
  EXPECT_EQ(standard.mx, 53);
  EXPECT_EQ(standard.my, 17);
  const Margins chars = StampMargins(1, 53, 3, 1, 0, 0, 0);
  // Unit 1 matches half-character steps rounded down: 3 × 53 / 2 = 79 and 1 × 53 / 2 = 26.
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
  // The centre halves the leftover with integer division: (1600 − 301) / 2 = 649 and (1200 − 41) /
  // 2 = 579.
  EXPECT_EQ(c.x, (1600 - 301) / 2);
  EXPECT_EQ(c.y, (1200 - 41) / 2);
  // A line wider than the photo at a right-hand corner starts left of it.
  EXPECT_LT(StampPosition(StampCorner::TopRight, 100, 100, 300, 40, m).x, 0);
}

}  // namespace
}  // namespace tempoink
