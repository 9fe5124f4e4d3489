// How the settings shape the stamp: its style, its text's forms, and the
// comment made ready for each photo.
#include "app/stamp_look.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

TEST(TheStampStyle, FollowsTheSettings) {
  AppSettings s;
  EXPECT_FALSE(StampStyleFor(s).autoColor);
  EXPECT_EQ(StampStyleFor(s).filmColor, kAmber);
  s.FontStyle2Page = StampLook::Film;
  s.FontColor = kSlotAuto;
  s.FontShadow = true;
  s.FontFilmColor = 9;
  s.FontEmboss = 7;
  const StampStyle style = StampStyleFor(s);
  EXPECT_EQ(style.look, StampLook::Film);
  EXPECT_TRUE(style.autoColor);
  EXPECT_TRUE(style.shadow);
  EXPECT_EQ(style.filmColor, Rgb(0xFF, 0, 0));
  EXPECT_EQ(style.emboss, 7);
  // A custom colour chosen for the LEDs is the one the palette holds now.
  s.FontFilmColor = kSlotCustom1;
  s.Palette.colors[kSlotCustom1] = Rgb(1, 2, 3);
  EXPECT_EQ(StampStyleFor(s).filmColor, Rgb(1, 2, 3));
}

TEST(TheStampTextLook, IsTheFilmFormsOnlyForTheFilmLook) {
  AppSettings s;
  s.FontFilmDateOrder = 2;
  EXPECT_FALSE(StampTextLookFor(s).film);
  s.FontStyle2Page = StampLook::Film;
  EXPECT_TRUE(StampTextLookFor(s).film);
  EXPECT_EQ(StampTextLookFor(s).filmDateOrder, 2);
}

class ACommentForStamp : public ::testing::Test {
 protected:
  ACommentForStamp() {
    values.fileName = "IMG_0001.JPG";
    values.number = 3;
    values.camera.gps = GpsPosition{35.5, 139.25};
  }
  AppSettings s;
  CommentFieldValues values;
};

TEST_F(ACommentForStamp, KeepsItsTextAndBracesWithFieldsOff) {
  const PreparedComment c = CommentForStamp("%R,旅 {n}", s, values);
  EXPECT_EQ(c.rotation, RotationCommand::Right);
  EXPECT_EQ(c.text, "旅 {n}");
}

TEST_F(ACommentForStamp, ExpandsFieldsInJapaneseText) {
  s.CommentFields = true;
  s.Font.Charset = kShiftJisCharset;
  const PreparedComment c = CommentForStamp("%R,旅 {n:3} {file}", s, values);
  EXPECT_EQ(c.rotation, RotationCommand::Right);
  EXPECT_EQ(c.text, "旅 003 IMG_0001");
  EXPECT_EQ(CommentForStamp("{gps}", s, values).text, "35.5000°N 139.2500°E");
}

TEST_F(ACommentForStamp, GivesAWesternFontTheDegreeSignAndIsCheckedAfterExpanding) {
  s.CommentFields = true;
  s.Font.Charset = 0;
  const PreparedComment gps = CommentForStamp("{gps}", s, values);
  EXPECT_EQ(gps.text, "35.5000°N 139.2500°E");
  EXPECT_TRUE(CanShowComment(gps.text, 0));
  // A Japanese file name needs a Japanese font, though the comment typed
  // has none.
  values.fileName = "旅.jpg";
  EXPECT_FALSE(CanShowComment(CommentForStamp("{file}", s, values).text, 0));
}

}  // namespace
}  // namespace tempoink
