// Fields in comments, the stamp date by a format, and the comment made
// ready for a photo.
#include "stamp/comment_fields.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// Unwraps the encoded moment with value(), so each case works from a date that encoded, not from a
// default.
TDateTime at(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime({y, mo, d, h, mi, s}).value(); }

// A photo that has every field.
CommentFieldValues full() {
  // Every field is set, so each one expands to text: FNumberX10 28 is tenths and shows as F2.8,
  // FocalX10 500 as 50.0mm, and ShutterUs 8000 is 1000000/8000 = 1/125 of a second, shown as
  // 1/125S.
  CommentFieldValues v;
  v.fileName = "IMG_0042.JPG";
  v.number = 7;
  v.dsc.Kind = kKindExif;
  v.dsc.Iso = 400;
  v.dsc.FNumberX10 = 28;
  v.dsc.ShutterUs = 8000;  // 1/125
  v.dsc.FocalX10 = 500;
  v.camera.make = "Maker";
  v.camera.model = "Model X";
  v.camera.lens = "50mm F1.8";
  // The expected text rounds to four places (35.658581 to 35.6586). The negative second value
  // shows as 139.7454 with W, not with a minus sign.
  v.camera.gps = GpsPosition{35.658581, -139.745433};
  // Only {date} reads this. With no format it is written as 1998/12/24.
  v.stampDate = at(1998, 12, 24, 23, 59, 30);
  return v;
}

// The same photo with nothing the camera says (no Exif).
CommentFieldValues bare() {
  // Only the file name and the number are set. The camera fields, the dsc values and the stamp
  // date keep their defaults, so every field from them expands to nothing. The file name loses its
  // extension: "scan.bmp" gives "scan".
  CommentFieldValues v;
  v.fileName = "scan.bmp";
  v.number = 1;
  return v;
}

// One comment with its expected text for full() and for bare().
struct FieldCase {
  const char* comment;
  const char* withIt;
  const char* withoutIt;
};

class AField : public ::testing::TestWithParam<FieldCase> {};

// Each case runs against both photos, so one table covers a field that is present and the same
// field missing.
TEST_P(AField, IsThePhotosValueOrEmpty) {
  EXPECT_EQ(ExpandCommentFields(GetParam().comment, full()), GetParam().withIt);
  EXPECT_EQ(ExpandCommentFields(GetParam().comment, bare()), GetParam().withoutIt);
}

// Worked cases: {n:3} pads 7 to "007". An empty {make} {model} {lens} drops the blanks between
// them, leaving "end". The outer braces of "{{n}}" stay, giving "{7}". An unclosed "{n" and the
// double blank in "a  b", with no field missing beside it, are kept as typed.
INSTANTIATE_TEST_SUITE_P(
    Fields, AField,
    ::testing::Values(
        FieldCase{"{file}", "IMG_0042", "scan"}, FieldCase{"No.{n}", "No.7", "No.1"}, FieldCase{"{n:3}", "007", "001"},
        FieldCase{"{make}", "Maker", ""}, FieldCase{"{model}", "Model X", ""}, FieldCase{"{lens}", "50mm F1.8", ""},
        FieldCase{"{iso}", "ISO400", ""}, FieldCase{"{f}", "F2.8", ""}, FieldCase{"{exposure}", "1/125S", ""},
        FieldCase{"{focal}", "50.0mm", ""}, FieldCase{"{gps}", "35.6586\xC2\xB0N 139.7454\xC2\xB0W", ""},
        FieldCase{"{date:%Y-%m-%d}", "1998-12-24", ""}, FieldCase{"{date}", "1998/12/24", ""},
        // Names in any case.
        FieldCase{"{MODEL}", "Model X", ""},
        // Blanks a missing field would leave doubled, or at an end, go with it.
        FieldCase{"{make} {model} {lens} end", "Maker Model X 50mm F1.8 end", "end"},
        FieldCase{"at {gps}", "at 35.6586\xC2\xB0N 139.7454\xC2\xB0W", "at"},
        FieldCase{"\xE6\x97\x85\xE3\x80\x80{lens}\xE3\x80\x80{n}",
                  "\xE6\x97\x85\xE3\x80\x80"
                  "50mm F1.8\xE3\x80\x80"
                  "7",
                  "\xE6\x97\x85\xE3\x80\x80"
                  "1"},
        // Text that is no field stays as typed.
        FieldCase{"{foo} {n:x} {n:0} {file:1}", "{foo} {n:x} {n:0} {file:1}", "{foo} {n:x} {n:0} {file:1}"},
        FieldCase{"50{ %} {{n}} {n", "50{ %} {7} {n", "50{ %} {1} {n"}, FieldCase{"a  b {n}", "a  b 7", "a  b 1"}));

// Expansion is one pass. The file name "{n}.jpg" becomes "{n}", and that is not read again as the
// number 1.
TEST(AField, IsNotExpandedAgainFromAValue) {
  CommentFieldValues v = bare();
  v.fileName = "{n}.jpg";
  EXPECT_EQ(ExpandCommentFields("{file}", v), "{n}");
}

// For kKindSy, FocalX10 54 is written as the zoom factor x5.4 rather than in millimetres.
TEST(AField, WritesAZoomFactorForTheOlderCameras) {
  CommentFieldValues v = bare();
  v.dsc.Kind = kKindSy;
  v.dsc.FocalX10 = 54;
  EXPECT_EQ(ExpandCommentFields("{focal}", v), "x5.4");
}

// The width is a minimum only: 1234 with width 2 keeps all four digits.
TEST(AField, NumbersPastItsWidthInFull) {
  EXPECT_EQ(ExpandCommentFields("{n:2}",
                                [] {
                                  CommentFieldValues v = bare();
                                  v.number = 1234;
                                  return v;
                                }()),
            "1234");
}

struct DateCase {
  const char* format;
  const char* text;
};

class AStampDateFormat : public ::testing::TestWithParam<DateCase> {};

TEST_P(AStampDateFormat, WritesTheStampDate) {
  EXPECT_EQ(FormatStampDate(GetParam().format, at(2024, 3, 5, 7, 8, 9)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Formats, AStampDateFormat,
                         ::testing::Values(DateCase{"%Y/%m/%d %H:%M:%S", "2024/03/05 07:08:09"}, DateCase{"'%y", "'24"},
                                           DateCase{"%e|%I %p", " 5|07 AM"}, DateCase{"%b %B", "Mar March"},
                                           DateCase{"%a %A", "Tue Tuesday"},
                                           DateCase{"%j", "065"},  // 2024 is a leap year
                                           DateCase{"%F %T", "2024-03-05 07:08:09"},
                                           DateCase{"100%% %q %", "100% %q %"},
                                           DateCase{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88",
                                                    "2024\xE5\xB9\xB4"
                                                    "03\xE6\x9C\x88"}));

// Hour 0 is written 12AM and hour 12 is 12PM. 1999 has no leap day, so 31 December is day 365. A
// zero moment writes nothing at all.
TEST(AStampDateFormat, KnowsNoonMidnightAndTheEndOfTheYear) {
  EXPECT_EQ(FormatStampDate("%I%p %a", at(1999, 12, 31, 0, 0, 0)), "12AM Fri");
  EXPECT_EQ(FormatStampDate("%I%p %j", at(1999, 12, 31, 12, 0, 0)), "12PM 365");
  EXPECT_EQ(FormatStampDate("%Y", 0), "");
}

// The rotation command is taken from the typed comment before the fields expand. "%R," and "%L"
// both come off the front, and "%L{n:2}" leaves "07". Because of this order, a file name that
// expands to "%R,x" stays in the text and sets no rotation.
TEST(APreparedComment, TakesTheTurnBeforeTheFieldsSoANameIsStamped) {
  const PreparedComment turned = PrepareComment("%R,{file}", true, full());
  EXPECT_EQ(turned.rotation, RotationCommand::Right);
  EXPECT_EQ(turned.text, "IMG_0042");
  EXPECT_EQ(PrepareComment("%L{n:2}", true, full()).rotation, RotationCommand::Left);
  EXPECT_EQ(PrepareComment("%L{n:2}", true, full()).text, "07");
  // A name that looks like a command is stamped, never obeyed.
  CommentFieldValues v = bare();
  v.fileName = "%R,x.jpg";
  const PreparedComment named = PrepareComment("{file}", true, v);
  EXPECT_EQ(named.rotation, RotationCommand::None);
  EXPECT_EQ(named.text, "%R,x");
}

TEST(APreparedComment, KeepsItsBracesWithFieldsOff) {
  // With fields off (false) the braces stay as typed, but the leading %R, is still read as a
  // rotation.
  const PreparedComment c = PrepareComment("%R,{file} {n:3}", false, full());
  EXPECT_EQ(c.rotation, RotationCommand::Right);
  EXPECT_EQ(c.text, "{file} {n:3}");
}

// The gps text passes CanShowComment with both 0 and 128. Put after the non-ASCII prefix, the same
// text fails with 0.
TEST(TheDegreeSign, IsAWesternFontsOwnCharacterAsThePlusMinusIs) {
  const std::string gps = ExpandCommentFields("{gps}", full());
  EXPECT_EQ(gps, "35.6586\xC2\xB0N 139.7454\xC2\xB0W");
  EXPECT_TRUE(CanShowComment(gps, 0));
  EXPECT_TRUE(CanShowComment(gps, 128));
  // Japanese text still needs a Japanese font.
  EXPECT_FALSE(CanShowComment(ExpandCommentFields("\xE6\x97\x85 {gps}", full()), 0));
}

}  // namespace
}  // namespace tempoink
