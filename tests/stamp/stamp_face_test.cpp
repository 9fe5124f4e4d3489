#include "stamp/stamp_face.h"

#include <gtest/gtest.h>

#include "app/gui_application.h"
#include "platform/font_match.h"

namespace tempoink {
namespace {

// A family no machine has.
constexpr const char* kMissingFace = "Tempoink No Such Face";

class AStampFace : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  static StampFont font(const std::string& name, int charset = 0) {
    StampFont f;
    f.Name = name;
    f.Charset = charset;
    f.Size = 20;
    f.Height = 33;
    f.Style = kStyleItalic;
    f.Color = Rgb(10, 20, 30);
    return f;
  }
};

TEST_F(AStampFace, IsFoundByAnyOfItsNamesWithoutRegardToCase) {
  EXPECT_TRUE(StampFaceInstalled("DejaVu Sans"));
  EXPECT_TRUE(StampFaceInstalled("dejavu sans"));
  // IPAPGothic names itself in Japanese too.
  EXPECT_TRUE(StampFaceInstalled("IPAPGothic"));
  EXPECT_TRUE(StampFaceInstalled("IPA Pゴシック"));
  EXPECT_FALSE(StampFaceInstalled(kMissingFace));
  EXPECT_FALSE(StampFaceInstalled(""));
}

TEST_F(AStampFace, ThatIsInstalledIsDrawnAsChosen) {
  const StampFont chosen = font("DejaVu Sans");
  const StampFont drawn = DrawnStampFont(chosen);
  EXPECT_EQ(drawn.Name, "DejaVu Sans");
  EXPECT_EQ(drawn.Charset, 0);
  EXPECT_EQ(drawn.Style, kStyleItalic);
}

TEST_F(AStampFace, ThatIsMissingGivesWayToABoldJapaneseFaceOfTheSameSize) {
  const std::optional<MatchedFace> japanese = MatchFontPattern(kSubstituteFacePattern);
  ASSERT_TRUE(japanese);
  EXPECT_TRUE(japanese->japanese);
  const StampFont drawn = DrawnStampFont(font(kMissingFace));
  EXPECT_NE(drawn.Name, kMissingFace);
  EXPECT_TRUE(StampFaceInstalled(drawn.Name));
  EXPECT_NE(std::find(japanese->families.begin(), japanese->families.end(), drawn.Name), japanese->families.end());
  EXPECT_EQ(drawn.Charset, kShiftJisCharset);
  EXPECT_EQ(drawn.Style, kStyleItalic | kStyleBold);
  EXPECT_EQ(drawn.Size, 20);
  EXPECT_EQ(drawn.Height, 33);
  EXPECT_EQ(drawn.Color, Rgb(10, 20, 30));
  // The first Japanese comment: every character has its glyph.
  EXPECT_EQ(MissingGlyphs(drawn, "花火大会 Café ①"), "");
}

TEST_F(AStampFace, NamesTheCharactersItsOwnFaceCannotDrawOnceEachInTheirOrder) {
  // A Western face, though it claims the Japanese character set.
  const StampFont western = font("DejaVu Sans", kShiftJisCharset);
  EXPECT_EQ(MissingGlyphs(western, "Café 花火 花 ±"), "花火");
  // Controls and format characters draw nothing and are not counted.
  EXPECT_EQ(MissingGlyphs(western, "a\tb\u200Bc"), "");
  EXPECT_EQ(MissingGlyphs(western, ""), "");
  // A character no face has: a code point of a private-use plane.
  EXPECT_EQ(MissingGlyphs(DrawnStampFont(font(kMissingFace)), "日\U000FFFFD"), "\U000FFFFD");
}

}  // namespace
}  // namespace tempoink
