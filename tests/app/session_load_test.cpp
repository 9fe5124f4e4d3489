// Loading, reloading, opening and moving through a folder.
#include <filesystem>

#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

using Loading = SessionTest;

TEST_F(Loading, FillsTheDocumentAndThePanels) {
  const std::string path = writeJpeg("a.jpg", 1600, 1200);
  ASSERT_TRUE(session->LoadPhoto(path));
  const DocumentState& d = session->Document();
  EXPECT_TRUE(d.Loaded);
  EXPECT_EQ(d.FileName, path);
  EXPECT_EQ(view.caption, "Tempoink - " + path);
  // Panel 3 shows the pixel size and panel 7 the kind text, here JF-ND for a JPEG without a date.
  EXPECT_EQ(view.panels[3], "1600x1200");
  EXPECT_EQ(d.ShortSidePixels, 1200);
  // PixelsPerCm and ServiceFontHeight follow the short side. The portrait test below gets the same
  // values from 1200x1600.
  EXPECT_EQ(d.PixelsPerCm, 133);
  EXPECT_EQ(d.ServiceFontHeight, 53);
  // Before any stamp, the work bitmap equals the source.
  EXPECT_EQ(d.WorkBitmap, d.SourceBitmap);
  EXPECT_EQ(view.panels[7], "JF-ND");
  EXPECT_EQ(view.busy, 0);
  // Panel 5 holds the quality as a number. This JPEG shows at least 80, while a BMP shows 100.
  EXPECT_GE(std::stoi(view.panels[5]), 80);
}

TEST_F(Loading, GivesAPortraitPhotoTheSameSizes) {
  ASSERT_TRUE(session->LoadPhoto(writeJpeg("p.jpg", 1200, 1600)));
  EXPECT_EQ(session->Document().ShortSidePixels, 1200);
  EXPECT_EQ(session->Document().ServiceFontHeight, 53);
  EXPECT_EQ(view.panels[3], "1200x1600");
}

TEST_F(Loading, KeepsABmpAtItsOwnDepthWithQuality100) {
  Bitmap eight(21, 17, 8);
  // Each palette entry repeats i in its three colour bytes, giving a grey ramp of 256 entries.
  for (std::size_t i = 0; i < 256; ++i) eight.Palette()[i] = static_cast<uint32_t>(i * 0x010101);
  const std::string path = dir.write("b.BMP", BmpBytes(eight));
  ASSERT_TRUE(session->LoadPhoto(path));
  EXPECT_TRUE(session->Document().IsBmp);
  EXPECT_EQ(session->Document().SourceBitmap.BitCount(), 8);
  EXPECT_EQ(session->Document().WorkBitmap.BitCount(), 8);
  EXPECT_EQ(view.panels[5], "100");
  EXPECT_EQ(view.panels[7], "BMP");
}

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* kind;  // "box": the loader's message; "error": the general error box
};

// gtest uses this PrintTo to name each parameter by its file name instead of dumping the byte
// vector.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class ABrokenFile : public SessionTest, public ::testing::WithParamInterface<BrokenCase> {};

std::vector<uint8_t> truncatedJpeg() {
  // Keeps three quarters of a 256x256 encode, so the header reads but the scan stops short.
  std::vector<uint8_t> b = EncodeJpeg(GradientBitmap(256, 256), 100);
  b.resize(b.size() * 3 / 4);
  return b;
}

std::vector<uint8_t> enormousJpeg() {
  std::vector<uint8_t> b = JpegBytes(16, 16);
  // Finds the first SOF0 marker. The frame's height and width sit at offsets 5 to 8 after it, and
  // both are overwritten with the same large big-endian value, far beyond the 16x16 pixels
  // encoded. The i + 8 bound keeps every write inside the buffer.
  for (std::size_t i = 0; i + 8 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = 0xEA, b[i + 6] = 0x60, b[i + 7] = 0xEA, b[i + 8] = 0x60;
      break;
    }
  return b;
}

std::vector<uint8_t> lyingBmp() {
  std::vector<uint8_t> b = BmpBytes(GradientBitmap(8, 8));
  b[18] = 0x00, b[19] = 0x10;  // width 4096, rows missing
  return b;
}

std::vector<uint8_t> randomBytes() {
  std::vector<uint8_t> b(1000);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed, wrapping at 2^32 in uint32_t, so the
  // thousand bytes are the same on every run. Each byte takes bits 16 to 23 of the state.
  for (auto& v : b) v = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return b;
}

TEST_P(ABrokenFile, LeavesThePreviousPhotoCurrent) {
  const std::string good = writeJpeg("good.jpg", 40, 30);
  ASSERT_TRUE(session->LoadPhoto(good));
  const Bitmap before = session->Document().WorkBitmap;
  ui.shown.clear();
  const std::string bad = dir.write(GetParam().name, GetParam().bytes);
  EXPECT_FALSE(session->LoadPhoto(bad));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().kind, GetParam().kind);
  if (std::string(GetParam().kind) == "box") {
    // The loader's box must name the file and carry a detail, while the general error box is
    // checked only by its kind.
    EXPECT_EQ(ui.First().text, bad + " を読み込めません");
    // The reason, in the reader's words, goes with the box.
    EXPECT_FALSE(ui.First().detail.empty());
  }
  // The caption already names the bad file and the size panel is blank, yet the document still
  // holds the good photo.
  EXPECT_EQ(view.caption, "Tempoink - " + bad);
  EXPECT_EQ(view.panels[3], "");
  EXPECT_TRUE(session->Document().Loaded);
  EXPECT_EQ(session->Document().FileName, good);
  EXPECT_EQ(session->Document().WorkBitmap, before);
  EXPECT_EQ(session->Document().CurrentDscData.Kind, kKindJfifNoDate);
  EXPECT_EQ(view.busy, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ABrokenFile,
    ::testing::Values(BrokenCase{"random.jpg", randomBytes(), "box"}, BrokenCase{"empty.jpg", {}, "box"},
                      BrokenCase{"enormous.jpg", enormousJpeg(), "box"},
                      BrokenCase{"truncated.jpg", truncatedJpeg(), "box"}, BrokenCase{"lying.bmp", lyingBmp(), "box"},
                      BrokenCase{"jpeg-named.bmp", JpegBytes(8, 8), "box"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores. jpeg-named contains a hyphen, so
      // it is renamed; the other names keep the part before the dot.
      std::string n = info.param.name;
      return n.substr(0, n.find('.')) == "jpeg-named" ? std::string("JpegNamedBmp") : n.substr(0, n.find('.'));
    });

TEST_F(Loading, KeepsTheExifHeaderWithItsOwnPhotoWhenTheNextDecodeFails) {
  // The default date of ExifJpegBytes is the 2003-04-05 06:07:08 checked at the end.
  ASSERT_TRUE(session->LoadPhoto(dir.write("exif.jpg", ExifJpegBytes(32, 24))));
  ASSERT_EQ(session->Document().CurrentDscData.Kind, kKindExif);
  const std::vector<uint8_t> header = session->Document().ExifHeader;
  // An Exif file whose scan is cut: its header reads, its pixels do not.
  std::vector<uint8_t> cut = ExifJpegBytes(256, 256, "2010:01:01 00:00:00");
  cut.resize(cut.size() - cut.size() / 4);
  EXPECT_FALSE(session->LoadPhoto(dir.write("cut.jpg", cut)));
  // The failed load leaves the header and date of the earlier photo, not those the cut file's
  // header held.
  EXPECT_EQ(session->Document().ExifHeader, header);
  EXPECT_EQ(FormatDateTime(session->Document().CurrentDscData.ShotDate), "2003-04-05 06:07:08");
}

TEST_F(Loading, RefusesAFolderNamedLikeAPhoto) {
  std::filesystem::create_directory(dir.file("folder.jpg"));
  // A directory is refused with the same message as an unreadable file, even with a photo
  // extension.
  EXPECT_FALSE(session->LoadPhoto(dir.file("folder.jpg")));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.First().text, dir.file("folder.jpg") + " を読み込めません");
}

TEST_F(Loading, ReloadThrowsTheStampAwayAndDoesNothingWithoutAPhoto) {
  // With nothing loaded, reload returns without refreshing the view.
  session->ReloadPhoto();
  EXPECT_EQ(view.refreshes, 0);
  ASSERT_TRUE(session->LoadPhoto(writeJpeg("a.jpg", 64, 48)));
  session->StampPhoto();
  ASSERT_TRUE(session->Document().Stamped);
  // The stamp made the work bitmap differ from the source, so the equality after reload shows the
  // bitmap was rebuilt.
  ASSERT_NE(session->Document().WorkBitmap, session->Document().SourceBitmap);
  session->ReloadPhoto();
  EXPECT_FALSE(session->Document().Stamped);
  EXPECT_EQ(session->Document().WorkBitmap, session->Document().SourceBitmap);
}

class Navigation : public SessionTest {
 protected:
  void SetUp() override {
    // The folder lists a.jpg, b.JPG and c.bmp, so a.jpg is the first photo and c.bmp the last.
    for (const char* name : {"b.JPG", "a.jpg"}) writeJpeg(name, 20, 16);
    dir.write("c.bmp", BmpBytes(GradientBitmap(10, 8)));
  }
  std::string name() const { return NamePart(session->Document().FileName); }
  static std::string NamePart(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }
};

TEST_F(Navigation, ListsTheFolderAndMovesThroughIt) {
  open(dir.file("a.jpg"));
  EXPECT_EQ(session->Folder().Items(), (std::vector<std::string>{"a.jpg", "b.JPG", "c.bmp"}));
  EXPECT_EQ(settings.FileOpenFolder, dir.path());
  EXPECT_FALSE(view.nav[0]);
  EXPECT_FALSE(view.nav[1]);
  EXPECT_TRUE(view.nav[2]);
  EXPECT_TRUE(view.nav[3]);
  EXPECT_TRUE(view.photoCommands);
  session->MoveToNext();
  EXPECT_EQ(name(), "b.JPG");
  session->MoveToLast();
  EXPECT_EQ(name(), "c.bmp");
  EXPECT_FALSE(view.nav[2]);
  EXPECT_FALSE(view.nav[3]);
  session->MoveToNext();  // nothing past the end
  EXPECT_EQ(name(), "c.bmp");
  session->MoveToFirst();
  EXPECT_EQ(name(), "a.jpg");
  session->MoveToPrevious();
  EXPECT_EQ(name(), "a.jpg");
}

TEST_F(Navigation, MovesFromACursorOutsideTheListToItsEnds) {
  open(dir.file("a.jpg"));
  // A name that is not in the list: a photo deleted since, opened again.
  open(dir.file("gone.jpg"));
  // With the cursor on a name outside the list, all four moves are enabled. The document stays
  // a.jpg, since gone.jpg does not load.
  EXPECT_TRUE(view.nav[0]);
  EXPECT_TRUE(view.nav[1]);
  session->MoveToPrevious();  // previous does nothing
  EXPECT_EQ(name(), "a.jpg");
  open(dir.file("gone.jpg"));
  session->MoveToNext();  // next goes to the first entry
  EXPECT_EQ(name(), "a.jpg");
  open(dir.file("gone.jpg"));
  session->MoveToLast();
  EXPECT_EQ(name(), "c.bmp");
}

TEST_F(Navigation, DisablesEveryMoveInAOnePhotoFolder) {
  // A separate temporary folder holding one photo, so the opened folder lists only that photo.
  TempDir single;
  const std::string path = single.write("only.jpg", JpegBytes(8, 8));
  open(path);
  for (bool b : view.nav) EXPECT_FALSE(b);
  EXPECT_TRUE(view.photoCommands);
}

TEST_F(Navigation, EmptiesTheCommentListOnOpenButNotOnMove) {
  open(dir.file("a.jpg"));
  // The comment list has three rows. A move keeps their edits, while opening a file resets them.
  ASSERT_EQ(session->Comments().RowCount(), 3);
  session->Comments().SetComment(1, "kept");
  session->MoveToNext();
  EXPECT_EQ(session->Comments().Comment(1), "kept");
  open(dir.file("b.JPG"));
  EXPECT_EQ(session->Comments().Comment(1), "");
}

TEST_F(Navigation, AsksBeforeLeavingAStampedPhotoAndSavesOnYes) {
  open(dir.file("a.jpg"));
  session->StampPhoto();
  ASSERT_TRUE(session->Document().Stamped);
  // Queued answers: Yes to the save question, then the save dialog's file, so the stamp is saved
  // before the move.
  ui.answers.push_back(MsgAnswer::Yes);
  ui.fileAnswers.push_back(FileDialogResult{dir.file("saved.jpg"), 1});
  session->MoveToNext();
  ASSERT_GE(ui.shown.size(), 2u);
  EXPECT_EQ(ui.First().text, "スタンプした画像を保存しますか？");
  EXPECT_EQ(ui.First().buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui.shown[1].kind, "save");
  EXPECT_TRUE(std::filesystem::exists(dir.file("saved.jpg")));
  EXPECT_EQ(name(), "b.JPG");
  // The next photo arrives unstamped.
  EXPECT_FALSE(session->Document().Stamped);
}

TEST_F(Navigation, AsksNothingWithoutAStamp) {
  open(dir.file("a.jpg"));
  session->MoveToNext();
  // With no stamp there is no question, and nothing is shown at all.
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace tempoink
