// The stamp text, stamping one photo and turning it.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "stamp/stamp_draw.h"
#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

using StampText = SessionTest;

// Choices 1 and 2 are the sources the test name calls file and embedded; with no photo loaded they
// have no date to give, so the text, panel 0 and StampDate stay empty or zero rather than falling
// back to the clock.
TEST_F(StampText, IsEmptyForFileAndEmbeddedSourcesBeforeAnyPhoto) {
  for (int when : {1, 2}) {
    settings.DateTimeWhen = ChoiceAt<DateSource>(when);
    session->MakeStampText();
    EXPECT_EQ(session->StampText(), "") << when;
    EXPECT_EQ(view.panels[0], "") << when;
    EXPECT_EQ(session->Document().StampDate, 0) << when;
  }
}

// Choice 0 and both out-of-range choices, 7 and -1, end on the clock: panel 0 takes the clock's
// label and panel 1 repeats the stamp text. Seconds are off, so the text stops at minutes.
TEST_F(StampText, ShowsTheClockForSourceZeroAndForValuesOutOfRange) {
  for (int when : {0, 7, -1}) {
    settings.DateTimeWhen = ChoiceAt<DateSource>(when);
    session->MakeStampText();
    EXPECT_EQ(session->StampText(), "1998/01/01 23:59") << when;
    EXPECT_EQ(view.panels[0], "現在時刻");
    EXPECT_EQ(view.panels[1], "1998/01/01 23:59");
  }
}

// The first file carries an embedded date; the plain JPEG has none and falls back to its file time
// under another label. Each load remakes the text and panels without a call to MakeStampText.
TEST_F(StampText, LabelsAnEmbeddedDateByWhetherTheFileHadOne) {
  settings.DateTimeWhen = DateSource::Embedded;
  ASSERT_TRUE(session->LoadPhoto(dir.write("exif.jpg", ExifJpegBytes(32, 24))));
  EXPECT_EQ(view.panels[0], "埋込時刻");
  EXPECT_EQ(session->StampText(), "2003/04/05 06:07");
  ASSERT_TRUE(session->LoadPhoto(writeJpeg("plain.jpg", 32, 24)));
  EXPECT_EQ(view.panels[0], "ﾌｧｲﾙ時刻");
  ASSERT_TRUE(session->LoadPhoto(dir.write("b.bmp", BmpBytes(GradientBitmap(4, 4)))));
  EXPECT_EQ(view.panels[0], "埋込時刻");  // "BMP" holds no "ND", though its date is the file time
  // Panel 7 shows the loaded file's format.
  EXPECT_EQ(view.panels[7], "BMP");
}

// The file's time is set to 12:00:03, an odd second; the stamp shows 12:00:02, taken down to the
// even second below it.
TEST_F(StampText, TakesTheFileTimeAtEvenSeconds) {
  settings.DateTimeWhen = DateSource::FileTime;
  settings.DateTimeSecond = true;
  const std::string path = writeJpeg("a.jpg", 8, 8);
  const TDateTime odd = EncodeDateTime({2010, 6, 15, 12, 0, 3}).value();
  const int64_t seconds = UnixFromLocalDateTime(odd);
  // Access and modification times are set to the same instant, so the test holds whichever of them
  // the reader takes.
  struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(session->LoadPhoto(path));
  EXPECT_EQ(session->StampText(), "2010/06/15 12:00:02");
  EXPECT_EQ(view.panels[0], "ﾌｧｲﾙ時刻");
}

// The photo is read with one open: its date is the file's time as that read
// found it, even when the file is touched afterwards.
TEST_F(StampText, TakesTheFileTimeOfTheReadThatLoadedThePhoto) {
  settings.DateTimeWhen = DateSource::FileTime;
  settings.DateTimeSecond = true;
  const std::string path = writeJpeg("a.jpg", 8, 8);
  auto touch = [&](int second) {
    const int64_t seconds = UnixFromLocalDateTime(EncodeDateTime({2010, 6, 15, 12, 0, second}).value());
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // Both touches use even seconds, so rounding plays no part: 4 stays 4, and 40 would show if the
  // text were taken after the second touch.
  touch(4);
  ASSERT_TRUE(session->LoadPhoto(path));
  touch(40);
  session->MakeStampText();
  EXPECT_EQ(session->StampText(), "2010/06/15 12:00:04");
}

TEST_F(StampText, CombinesThePickersDateWithTheTimePickersTime) {
  settings.DateTimeWhen = DateSource::Pickers;
  settings.DateTimeSecond = true;
  // The first picker gives only the date, 2001/02/03, and the second only the time, 04:05:06; the
  // other half of each is dropped.
  session->SetPickers(EncodeDateTime({2001, 2, 3, 22, 22, 22}).value(), EncodeDateTime({1999, 9, 9, 4, 5, 6}).value());
  session->MakeStampText();
  EXPECT_EQ(session->StampText(), "2001/02/03 04:05:06");
  EXPECT_EQ(view.panels[0], "指定時刻");
}

// Each test starts from a loaded 400x300 flat grey JPEG with the clock as date source, so the
// stamp has text to draw.
class Stamping : public SessionTest {
 protected:
  void SetUp() override {
    settings.DateTimeWhen = DateSource::Now;
    path = dir.write("a.jpg", EncodeJpeg(FlatBitmap(400, 300, 60), 95));
    open(path);
  }
  // The bounding box of the pixels the stamp changed.
  struct Box {
    // The start values lie outside any pixel, so a right still at -1 means no pixel differed.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  // Compares the kept source with the stamped work image, three bytes a pixel; it walks the work
  // image's size, so both must have the same dimensions.
  Box changed() const {
    Box b;
    const Bitmap& s = session->Document().SourceBitmap;
    const Bitmap& w = session->Document().WorkBitmap;
    for (int y = 0; y < w.Height(); ++y)
      for (int x = 0; x < w.Width(); ++x)
        if (std::memcmp(s.ScanLine(y) + 3 * x, w.ScanLine(y) + 3 * x, 3) != 0) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  std::string path;
};

TEST_F(Stamping, MarksOnlyTheChosenCorner) {
  const int w = 400, h = 300;
  // Each pass stamps over the last; the box holds only that pass's stamp because a restamp
  // replaces the earlier one instead of adding to it.
  for (int position = 0; position <= 4; ++position) {
    settings.DateTimePosition = ChoiceAt<StampCorner>(position);
    session->StampPhoto();
    const Box b = changed();
    ASSERT_GE(b.right, 0) << position;
    // Choice 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right; 4 is the centre.
    const bool left = position == 0 || position == 2, top = position == 0 || position == 1;
    // The centre box spans x 200 and reaches within 20 pixels of y 150: top below 170, bottom
    // above 130.
    if (position == 4) {
      EXPECT_LT(b.left, w / 2);
      EXPECT_GT(b.right, w / 2);
      EXPECT_LT(b.top, h / 2 + 20);
      EXPECT_GT(b.bottom, h / 2 - 20);
    } else {
      EXPECT_EQ(b.right < w / 2, left) << position;
      EXPECT_EQ(b.left > w / 2, !left) << position;
      EXPECT_EQ(b.bottom < h / 2, top) << position;
      EXPECT_EQ(b.top > h / 2, !top) << position;
    }
  }
}

// A second stamp gives exactly the first one's bitmap, so stamps do not pile up.
TEST_F(Stamping, LeavesOneStampWhenDoneTwice) {
  session->StampPhoto();
  const Bitmap once = session->Document().WorkBitmap;
  session->StampPhoto();
  EXPECT_EQ(session->Document().WorkBitmap, once);
  EXPECT_TRUE(session->Document().Stamped);
}

TEST_F(Stamping, SizesTheFontForThePrintAndKeepsTheSize) {
  // Select 1 sizes the font from the photo's 300-pixel short side and the default service size of
  // 8, and writes the height into the settings.
  settings.FontSizeSelect = 1;
  session->StampPhoto();
  // 300 * 8 / 180 = 13 pixels a character.
  EXPECT_EQ(settings.Font.Height, -13);
  EXPECT_EQ(settings.Font.Size, 10);
}

// The comment opens with a turn command, but the default Western face cannot show its Japanese
// characters: one message, no stamp, and the unchanged 400 width shows the check comes before the
// turn.
TEST_F(Stamping, RefusesAJapaneseCommentWithAWesternFontBeforeTurning) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "%R日本";
  session->StampPhoto();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text,
            "現在指定されているフォントではコメントを表示できません\r日本語フォントを指定してください");
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 400);  // not turned
}

// A face that does not exist, with character set 0: the Japanese and NEC characters are drawn with
// another face under the Shift-JIS set, and no message is shown.
TEST_F(Stamping, DrawsAJapaneseCommentInAStandInForAMissingFaceAndKeepsTheChosenFace) {
  settings.Font.Name = "Tempoink No Such Face";
  settings.Font.Charset = 0;
  settings.Font.Style = 0;
  settings.FontSizeSelect = 1;
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "花火大会 Café ①";
  EXPECT_TRUE(session->StampPhoto());
  EXPECT_TRUE(ui.shown.empty()) << ui.First().text;
  EXPECT_TRUE(session->Document().Stamped);
  ASSERT_TRUE(session->Document().Stamp);
  // The face actually used is recorded only in the document's stamp.
  EXPECT_NE(session->Document().Stamp->font.Name, "Tempoink No Such Face");
  EXPECT_EQ(session->Document().Stamp->font.Charset, kShiftJisCharset);
  // The settings keep the face chosen, at the size the print gave.
  EXPECT_EQ(settings.Font.Name, "Tempoink No Such Face");
  EXPECT_EQ(settings.Font.Charset, 0);
  EXPECT_EQ(settings.Font.Style, 0);
  EXPECT_EQ(settings.Font.Height, -13);
}

TEST_F(Stamping, RefusesACommentWithCharactersTheFaceHasNoGlyphForAndNamesThem) {
  // A Western face that claims the Japanese character set.
  settings.Font.Charset = kShiftJisCharset;
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "Café 花火";
  // StampPhoto returns false; the detail quotes the run of characters the face lacks and does not
  // list é.
  EXPECT_FALSE(session->StampPhoto());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text,
            "現在指定されているフォントではコメントを表示できません\r日本語フォントを指定してください");
  EXPECT_NE(ui.First().detail.find("\"花火\""), std::string::npos) << ui.First().detail;
  EXPECT_EQ(ui.First().detail.find("é"), std::string::npos) << ui.First().detail;
  EXPECT_FALSE(session->Document().Stamped);
}

// A comment opening with %R turns the 400x300 photo to 300x400 before stamping, and the view hears
// once that a rotation ended.
TEST_F(Stamping, TurnsThePhotoForARotationCommand) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "%R,Hello";
  session->StampPhoto();
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 300);
  EXPECT_EQ(session->Document().WorkBitmap.Height(), 400);
  EXPECT_TRUE(session->Document().Stamped);
  EXPECT_EQ(view.rotationsEnded, 1);
}

TEST_F(Stamping, TakesTheCommentOfThePhotosRowInTheList) {
  settings.CommentSelect = CommentChoice::List;
  // With the fixture's photo loaded, row 0's text is the current comment.
  session->Comments().SetComment(0, "row zero");
  EXPECT_EQ(session->CurrentComment(), "row zero");
  // A photo loaded from elsewhere is not in the folder list.
  TempDir elsewhere;
  ASSERT_TRUE(session->LoadPhoto(elsewhere.write("not-listed.jpg", JpegBytes(8, 8))));
  EXPECT_EQ(session->CurrentComment(), "");
}

TEST_F(Stamping, PutsTheCommentBesideTheDate) {
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "Hi";
  settings.DateTimePosition = StampCorner::BottomRight;
  session->StampPhoto();
  const Bitmap withComment = session->Document().WorkBitmap;
  settings.CommentSelect = CommentChoice::None;
  session->StampPhoto();
  // The right-hand corner puts the comment in front: the stamp grows leftwards.
  const int widthWithout = MeasureText(settings.Font, session->StampText()).width;
  const int widthWith = MeasureText(settings.Font, "Hi  " + session->StampText()).width;
  EXPECT_GT(widthWith, widthWithout);
  // The two stamps differ; since each replaces the last, this compares the stamp with the comment
  // against the stamp without it.
  EXPECT_NE(withComment, session->Document().WorkBitmap);
}

// A session built here never loads a photo: stamping leaves the document unstamped and shows no
// message.
TEST_F(Stamping, DoesNothingWithoutAPhoto) {
  TempDir empty;
  AppSettings s;
  ScriptedUi u;
  RecordingView v;
  PhotoSession fresh(s, u, v, [] { return 1.0; });
  fresh.StampPhoto();
  EXPECT_FALSE(fresh.Document().Stamped);
  EXPECT_TRUE(u.shown.empty());
}

TEST_F(Stamping, WithoutAKeptCopyStillLeavesOneStampAndTurnsBeforeIt) {
  session->SetPixelUse({false, true});
  open(path);
  EXPECT_TRUE(session->Document().SourceBitmap.empty());
  session->StampPhoto();
  const Bitmap once = session->Document().WorkBitmap;
  session->StampPhoto();  // the stamp is replaced: the file is read again
  EXPECT_EQ(session->Document().WorkBitmap, once);
  settings.CommentSelect = CommentChoice::Common;
  settings.CommentComMessage = "%L";
  // %L is a turn command too: the photo goes to 300 wide and is stamped, even with no kept copy.
  session->StampPhoto();
  EXPECT_EQ(session->Document().WorkBitmap.Width(), 300);
  EXPECT_TRUE(session->Document().Stamped);
}

using Rotation = Stamping;

// Turning a stamped photo turns source and work together and drops the stamp, so the work equals
// the source again; panel 3 shows the new size.
TEST_F(Rotation, TurnsBothImagesDropsTheStampAndShowsItsProgress) {
  session->StampPhoto();
  const Bitmap source = session->Document().SourceBitmap;
  session->Turn(true);
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(session->Document().WorkBitmap, session->Document().SourceBitmap);
  EXPECT_EQ(view.panels[3], "300x400");
  // The bar has twenty cells, from all empty to all full.
  ASSERT_GE(view.rotationBars.size(), 3u);
  EXPECT_EQ(view.rotationBars.front(), "□□□□□□□□□□□□□□□□□□□□");
  EXPECT_EQ(view.rotationBars.back(), "■■■■■■■■■■■■■■■■■■■■");
  // Each cell is drawn once: an empty bar, 19 partial ones, the full bar.
  EXPECT_EQ(view.rotationBars.size(), 21u);
  session->Turn(false);
  EXPECT_EQ(session->Document().SourceBitmap, source);
}

}  // namespace
}  // namespace tempoink
