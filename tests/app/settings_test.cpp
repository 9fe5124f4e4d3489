/*
 * Tests how ReadSettings and WriteSettings move AppSettings to and from an ini file: defaults when
 * the file or a key is absent, lenient reading of hand-edited text, clamping or defaulting of
 * values out of range, and the text encoding chosen on writing. ReadSettings takes the file, a
 * program folder that becomes the default open and save folders, and the screen size used to
 * centre a first window. WriteSettings adds keys absent from the file and keeps lines it does not
 * know. Most tests write a file, read it, write it back and read again, checking both the values
 * and the raw bytes.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

// The screen a first placement is centred on.
const ScreenSize kScreen{1280, 1024};

// With no file, the 640x480 window is centred on the 1280x1024 screen at top 272, left 320, and
// both folders are the program folder passed in.
TEST(Settings, StartFromTheDefaultsWithoutAFile) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.file("Tempoink.ini")), dir.path(), kScreen);
  EXPECT_EQ(s.Position.Top, (1024 - 480) / 2);
  EXPECT_EQ(s.Position.Left, (1280 - 640) / 2);
  EXPECT_EQ(s.Position.Width, 640);
  EXPECT_EQ(s.Position.Height, 480);
  EXPECT_EQ(s.Font.Name, "Arial Black");
  EXPECT_EQ(s.Font.Size, 12);
  // Sized for the print: 4 mm on a service-size print.
  EXPECT_EQ(s.FontSizeSelect, 1);
  EXPECT_EQ(s.FontServiceSize, 8);
  // A default-built AppSettings agrees with the reader's default size select.
  EXPECT_EQ(AppSettings().FontSizeSelect, 1);
  EXPECT_EQ(s.Font.Color, Rgb(0xFF, 0xFF, 0xFF));
  // The outline colour is a palette slot, 4, not a colour; the palette turns it into the colour
  // drawn.
  EXPECT_EQ(s.FontAroundColor, 4);
  EXPECT_EQ(s.Palette[s.FontAroundColor], Rgb(0, 0, 0x80));
  EXPECT_EQ(s.FontBackGroundColor, kSlotNone);
  EXPECT_EQ(s.DateTimeWhen, DateSource::Embedded);
  EXPECT_EQ(s.DateTimeDateFormat, 1);
  EXPECT_EQ(s.DateTimeTimeFormat, 1);
  EXPECT_EQ(s.DateTimePosition, StampCorner::BottomRight);
  EXPECT_EQ(s.FileOpenFolder, dir.path());
  EXPECT_EQ(s.FileSaveFolder, dir.path());
  EXPECT_TRUE(s.FileExifHeaderRestore);
  EXPECT_EQ(s.FileSaveFileName, SaveNaming::KeepWithBackup);
  EXPECT_EQ(s.FontCustom1, 6262783u);
  EXPECT_EQ(s.Palette[kSlotCustom1], Rgb(0xFF, 0x8F, 0x5F));
  EXPECT_EQ(s.Palette[kSlotCustom2], Rgb(0xCF, 0xAF, 0xEF));
}

// The stored width is taken, but left is still 320, worked from the designed 640 and not from the
// stored 1000.
TEST(Settings, CentreAFirstPlacementByTheDesignedWidthWhateverWidthIsStored) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.write("a.ini", "[Position]\nWidth=1000\n")), dir.path(), kScreen);
  EXPECT_EQ(s.Position.Left, (1280 - 640) / 2);
  EXPECT_EQ(s.Position.Width, 1000);
}

// FontColor names slot 17 on a line before Custom1, yet the text gets Custom1's 255 in its first
// component, so the slot is looked up only once the custom value is known.
TEST(Settings, TakeTheTextColourFromACustomSlotReadBeforeIt) {
  TempDir dir;
  const AppSettings s =
      ReadSettings(IniFile(dir.write("a.ini", "[Font]\nFontColor=17\nCustom1=255\n")), dir.path(), kScreen);
  EXPECT_EQ(s.Font.Color, Rgb(0xFF, 0, 0));
}

// Section and key names match in any case, spaces around = are dropped, lines starting with ; and
// unknown sections are passed over, and 0x10 reads as 16.
TEST(Settings, ReadAHandEditedFileWithOddCaseHexAndGarbage) {
  TempDir dir;
  const std::string path = dir.write("a.ini",
                                     "; my own notes\r\n[display]\r\ntype = $2\r\n[FONT]\r\nsize=0x10\r\n"
                                     "emboss=strong\r\nnAmE=MS Mincho\r\n[Extra]\r\nmine=1\r\n");
  const AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_EQ(s.DisplayType, 2);
  EXPECT_EQ(s.Font.Size, 16);
  EXPECT_EQ(s.FontEmboss, 5);  // not a number: the default
  EXPECT_EQ(s.Font.Name, "MS Mincho");
}

// One case: an ini text and the values four settings must end with.
struct ClampCase {
  const char* text;
  int32_t displayType, commentSelect, fontColor, backColor;
};

// GoogleTest prints a parameter through this, so a failure shows the ini text instead of the
// struct's bytes.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.text; }

class ASettingOutOfRange : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ASettingOutOfRange, IsClampedToWhatItCanMean) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.write("a.ini", GetParam().text)), dir.path(), kScreen);
  EXPECT_EQ(s.DisplayType, GetParam().displayType);
  EXPECT_EQ(ChoiceIndex(s.CommentSelect), GetParam().commentSelect);
  EXPECT_EQ(s.FontColor, GetParam().fontColor);
  EXPECT_EQ(s.FontBackGroundColor, GetParam().backColor);
  // Every slot read can be looked up.
  EXPECT_NO_THROW((void)s.Palette[s.FontColor]);
  EXPECT_NO_THROW((void)s.Palette[s.FontAroundColor]);
}

// Display type clamps into -1..3 and comment select into -1..2: -5 gives -1, 9 gives 3, 7 gives 2.
// A text colour of 16, 21 or -1 falls back to 15 while 17 to 20 are kept; a fill of 21 or -3 falls
// back to 16 while 16 and 18 to 20 are kept.
INSTANTIATE_TEST_SUITE_P(Values, ASettingOutOfRange,
                         ::testing::Values(ClampCase{"[Display]\nType=-5\n[Comment]\nSelect=-2\n", -1, -1, 15, 16},
                                           ClampCase{"[Display]\nType=-1\n[Comment]\nSelect=-1\n", -1, -1, 15, 16},
                                           ClampCase{"[Display]\nType=9\n[Comment]\nSelect=7\n", 3, 2, 15, 16},
                                           ClampCase{"[Font]\nFontColor=16\nBackGroundColor=21\n", 0, 0, 15, 16},
                                           ClampCase{"[Font]\nFontColor=-1\nBackGroundColor=-3\n", 0, 0, 15, 16},
                                           ClampCase{"[Font]\nFontColor=18\nBackGroundColor=18\n", 0, 0, 18, 18},
                                           // "自動" and amber are colours for the text and the fill alike.
                                           ClampCase{"[Font]\nFontColor=19\nBackGroundColor=19\n", 0, 0, 19, 19},
                                           ClampCase{"[Font]\nFontColor=20\nBackGroundColor=20\n", 0, 0, 20, 20},
                                           ClampCase{"[Font]\nFontColor=21\nBackGroundColor=16\n", 0, 0, 15, 16}),
                         [](const auto& info) { return test::NameOf(info.param.text); });

TEST(Settings, StartWithTheStampLooksOfThisVersionOff) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.file("Tempoink.ini")), dir.path(), kScreen);
  EXPECT_EQ(s.FontFilmDateOrder, 0);
  EXPECT_EQ(s.FontFilmColor, kSlotAmber);
  EXPECT_EQ(s.Palette[s.FontFilmColor], kAmber);
  EXPECT_FALSE(s.FontShadow);
  EXPECT_FALSE(s.CommentFields);
}

struct LookCase {
  const char* text;
  StampLook style2Page;
  int32_t filmDateOrder, filmColor, aroundColor;
};

class AStampLookSetting : public ::testing::TestWithParam<LookCase> {};

TEST_P(AStampLookSetting, IsReadWithinWhatItCanMean) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.write("a.ini", GetParam().text)), dir.path(), kScreen);
  EXPECT_EQ(s.FontStyle2Page, GetParam().style2Page);
  EXPECT_EQ(s.FontFilmDateOrder, GetParam().filmDateOrder);
  EXPECT_EQ(s.FontFilmColor, GetParam().filmColor);
  EXPECT_EQ(s.FontAroundColor, GetParam().aroundColor);
}

// Style2Page 2 reads as Film while 3 and -1 fall to Coloured; a date order of 3 or -1 becomes 0
// but 2 is kept; a film colour of 16 or 19 becomes amber while 9 and 17 are kept; AroundColor 21
// becomes 16, 19 is kept, and with no line it stays 4.
INSTANTIATE_TEST_SUITE_P(
    Values, AStampLookSetting,
    ::testing::Values(
        LookCase{"[Font]\nStyle2Page=2\nFilmDateOrder=2\nFilmColor=9\nAroundColor=19\n", StampLook::Film, 2, 9, 19},
        LookCase{"[Font]\nStyle2Page=3\nFilmDateOrder=3\nFilmColor=16\n", StampLook::Coloured, 0, kSlotAmber, 4},
        LookCase{"[Font]\nStyle2Page=-1\nFilmDateOrder=-1\nFilmColor=19\n", StampLook::Coloured, 0, kSlotAmber, 4},
        LookCase{"[Font]\nFilmColor=17\nAroundColor=21\n", StampLook::Coloured, 0, 17, 16}),
    [](const auto& info) { return test::NameOf(info.param.text); });

// Each changed look value and the comment fields switch is written under its key and read back
// equal; kSlotAuto as text colour survives the round trip too.
TEST(Settings, WriteTheStampLooksAndCommentFieldsBack) {
  TempDir dir;
  const std::string path = dir.file("a.ini");
  AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  s.FontStyle2Page = StampLook::Film;
  s.FontFilmDateOrder = 1;
  s.FontFilmColor = 9;
  s.FontShadow = true;
  s.CommentFields = true;
  s.FontColor = kSlotAuto;
  IniFile ini(path);
  WriteSettings(ini, s);
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("FilmDateOrder=1"), std::string::npos);
  EXPECT_NE(text.find("Shadow=1"), std::string::npos);
  EXPECT_NE(text.find("[Comment]"), std::string::npos);
  EXPECT_NE(text.find("Fields=1"), std::string::npos);
  const AppSettings back = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_EQ(back.FontStyle2Page, StampLook::Film);
  EXPECT_EQ(back.FontFilmDateOrder, 1);
  EXPECT_EQ(back.FontFilmColor, 9);
  EXPECT_TRUE(back.FontShadow);
  EXPECT_TRUE(back.CommentFields);
  EXPECT_EQ(back.FontColor, kSlotAuto);
}

// The file has no byte-order mark, so the value is read as code page 932 and held as UTF-8;
// written back, it returns to the same bytes with a CRLF ending.
TEST(Settings, KeepAJapaneseCommentByteForByte) {
  TempDir dir;
  const std::string sjis = "\x8E\xCA\x90\x5E\x82\xCC\x83\x52\x83\x81\x83\x93\x83\x67";  // 写真のコメント
  const std::string path = dir.write("a.ini", "[Comment]\nComMessage=" + sjis + "\n");
  AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_EQ(s.CommentComMessage, "写真のコメント");
  IniFile ini(path);
  WriteSettings(ini, s);
  EXPECT_NE(ReadAll(path).find("ComMessage=" + sjis + "\r\n"), std::string::npos);
  EXPECT_EQ(ReadSettings(IniFile(path), dir.path(), kScreen).CommentComMessage, "写真のコメント");
}

// What a run writes at its end, read by the next run.
AppSettings afterARestart(const std::string& path, const AppSettings& s) {
  IniFile ini(path);
  WriteSettings(ini, s);
  return ReadSettings(IniFile(path), "/program/", kScreen);
}

// A character outside code page 932 makes the writer save the whole file as UTF-8 behind a
// byte-order mark, so both values come back whole.
TEST(Settings, KeepEveryCharacterOfACommentAcrossARestart) {
  TempDir dir;
  const std::string path = dir.file("Tempoink.ini");
  AppSettings s;
  // é is not in code page 932; ① is, in its NEC row 13.
  s.CommentComMessage = "Café 花火 ①";
  s.Font.Name = "ＭＳ ゴシック";
  const AppSettings back = afterARestart(path, s);
  EXPECT_EQ(back.CommentComMessage, "Café 花火 ①");
  EXPECT_EQ(back.Font.Name, "ＭＳ ゴシック");
  EXPECT_EQ(ReadAll(path).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(ReadAll(path).find("ComMessage=Café 花火 ①\r\n"), std::string::npos);
  // Once every character fits again, the file is code page 932 again.
  s.CommentComMessage = "花火 ①";
  EXPECT_EQ(afterARestart(path, s).CommentComMessage, "花火 ①");
  EXPECT_NE(ReadAll(path).find("ComMessage=\x89\xD4\x89\xCE \x87\x40\r\n"), std::string::npos);
  EXPECT_EQ(ReadAll(path).find("\xEF\xBB\xBF"), std::string::npos);
}

// A lone 0x80 and a lone lead byte are no characters, so each is held as U+FFFD, while the valid
// pair after the space still reads as a character.
TEST(Settings, ReadAHandEditedFileWithBytesThatAreNoCharactersAndKeepThem) {
  TempDir dir;
  const std::string path = dir.write("Tempoink.ini",
                                     "; \xFF\xFE notes\r\n[Comment]\r\nComMessage=a\x80z \x93\xFA\r\n"
                                     "[Font]\r\nName=\x82\r\n");
  const AppSettings s = ReadSettings(IniFile(path), "/program/", kScreen);
  EXPECT_EQ(s.CommentComMessage, "a\uFFFDz 日");
  EXPECT_EQ(s.Font.Name, "\uFFFD");
  // Written back unchanged: the file stays code page 932, its bytes as they were.
  const AppSettings back = afterARestart(path, s);
  EXPECT_EQ(back.CommentComMessage, s.CommentComMessage);
  const std::string text = ReadAll(path);
  // The first 12 bytes are the notes line as written: 2 for "; ", the 2 raw bytes, 6 for " notes"
  // and 2 for CRLF.
  EXPECT_EQ(text.substr(0, 12), "; \xFF\xFE notes\r\n");
  EXPECT_NE(text.find("ComMessage=a\x80z \x93\xFA\r\n"), std::string::npos);
  EXPECT_NE(text.find("Name=\x82\r\n"), std::string::npos);
  // A comment only UTF-8 can hold turns the whole file into UTF-8; what
  // was no character stays U+FFFD.
  AppSettings accented = back;
  accented.CommentComMessage = "Café";
  EXPECT_EQ(afterARestart(path, accented).Font.Name, "\uFFFD");
  // Once the file turns to UTF-8, each of the two raw bytes in the notes line becomes its own
  // U+FFFD.
  const std::string converted = "\xEF\xBB\xBF; \uFFFD\uFFFD notes\r\n";
  EXPECT_EQ(ReadAll(path).substr(0, converted.size()), converted);
}

// Unknown lines stay where they were, Size is rewritten in decimal, keys absent from the file such
// as MaginUnit and SaveFileExtention are added at their values, and When=0 reads as the clock
// source.
TEST(Settings, WriteBackWhatTheyReadAndKeepTheFilesOwnLines) {
  TempDir dir;
  const std::string path = dir.write("a.ini",
                                     "; my notes\r\n[Extra]\r\nmine=1\r\n[Font]\r\nSize=0x10\r\nName=Verdana\r\n"
                                     "[DateTime]\r\nWhen=0\r\n");
  AppSettings first = ReadSettings(IniFile(path), dir.path(), kScreen);
  IniFile ini(path);
  WriteSettings(ini, first);
  const std::string written = ReadAll(path);
  EXPECT_NE(written.find("; my notes\r\n[Extra]\r\nmine=1\r\n"), std::string::npos);
  EXPECT_NE(written.find("Size=16\r\n"), std::string::npos);
  EXPECT_NE(written.find("MaginUnit=0"), std::string::npos);
  EXPECT_NE(written.find("SaveFileExtention=0"), std::string::npos);
  const AppSettings second = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_EQ(second.Font.Size, 16);
  EXPECT_EQ(second.Font.Name, "Verdana");
  EXPECT_EQ(second.DateTimeWhen, DateSource::Now);
  // A second write of unchanged values leaves the file as it is.
  IniFile again(path);
  WriteSettings(again, second);
  EXPECT_EQ(ReadAll(path), written);
}

// Order is checked by first occurrence in a file written from defaults alone.
TEST(Settings, WriteTheCustomColoursAfterTheOutlineColour) {
  TempDir dir;
  IniFile ini(dir.file("a.ini"));
  WriteSettings(ini, ReadSettings(ini, dir.path(), kScreen));
  const std::string text = ReadAll(dir.file("a.ini"));
  EXPECT_LT(text.find("AroundColor="), text.find("Custom1="));
  EXPECT_LT(text.find("Custom2="), text.find("Style2Page="));
  EXPECT_LT(text.find("[Position]"), text.find("[Display]"));
}

// The folder does not exist, so the write must throw IniWriteError, and FAIL catches a write that
// returns; the message is the failing path and a fixed suffix.
TEST(Settings, StopAtTheFirstKeyThatCannotBeWritten) {
  TempDir dir;
  IniFile ini(dir.file("missing/Tempoink.ini"));
  const AppSettings defaults = ReadSettings(ini, dir.path(), kScreen);
  try {
    WriteSettings(ini, defaults);
    FAIL();
  } catch (const IniWriteError& e) {
    EXPECT_EQ(SettingsWriteErrorText(e.path()), dir.file("missing/Tempoink.ini") + " に書き込めません");
  }
}

// With no file the list size defaults to 400x300; a written size is read back through a new
// IniFile on the same path.
TEST(Settings, ReadAndWriteTheCommentListSize) {
  TempDir dir;
  IniFile ini(dir.file("a.ini"));
  EXPECT_EQ(ReadPairListSize(ini).Width, 400);
  EXPECT_EQ(ReadPairListSize(ini).Height, 300);
  WritePairListSize(ini, {512, 256});
  EXPECT_EQ(ReadPairListSize(IniFile(dir.file("a.ini"))).Width, 512);
}

// Both encodings keep 2046 bytes, 1023 characters of 2 bytes or 682 of 3, and drop the partial
// character after them whole.
TEST(Settings, CutALongCommonCommentAtACharacterBoundary) {
  TempDir dir;
  // 1023 double-byte characters of code page 932 and one more whose second
  // byte lies past the reader's 2047-byte limit; in UTF-8, 682 characters
  // of three bytes and one more that the limit cuts through.
  std::string sjis, utf8, cutSjis, cutUtf8;
  for (int i = 0; i < 1024; ++i) sjis += "\x93\xFA", cutSjis += i < 1023 ? "日" : "";
  for (int i = 0; i < 683; ++i) utf8 += "日", cutUtf8 += i < 682 ? "日" : "";
  const AppSettings fromSjis =
      ReadSettings(IniFile(dir.write("a.ini", "[Comment]\nComMessage=" + sjis + "\n")), dir.path(), kScreen);
  EXPECT_EQ(fromSjis.CommentComMessage, cutSjis);
  const AppSettings fromUtf8 = ReadSettings(
      IniFile(dir.write("b.ini", "\xEF\xBB\xBF[Comment]\nComMessage=" + utf8 + "\n")), dir.path(), kScreen);
  EXPECT_EQ(fromUtf8.CommentComMessage, cutUtf8);
}

TEST(Settings, StartWithoutAClockCorrectionAndWithDatesFromNames) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.file("Tempoink.ini")), dir.path(), kScreen);
  EXPECT_EQ(s.DateTimeShift, "");
  EXPECT_FALSE(s.DateTimeShiftExif);
  EXPECT_TRUE(s.DateTimeNameDate);
  EXPECT_EQ(s.DateTimeZone, "");
  EXPECT_EQ(s.FileSaveFileDate, 0);
}

// One case: the [DateTime] lines, the shift and zone the reader must hold, and a line the written
// file must contain.
struct CorrectionKeys {
  const char* lines;  // the [DateTime] section's lines
  const char* shift;
  const char* zone;
  const char* written;  // the lines written back
};

void PrintTo(const CorrectionKeys& c, std::ostream* os) { *os << c.lines; }

class TheClockCorrectionKeys : public ::testing::TestWithParam<CorrectionKeys> {};

TEST_P(TheClockCorrectionKeys, KeepAValidValuePlainlyAndAnyOtherAsWritten) {
  TempDir dir;
  const std::string path = dir.write("a.ini", std::string("[DateTime]\r\n") + GetParam().lines);
  const AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_EQ(s.DateTimeShift, GetParam().shift);
  EXPECT_EQ(s.DateTimeZone, GetParam().zone);
  IniFile ini(path);
  WriteSettings(ini, s);
  EXPECT_NE(ReadAll(path).find(GetParam().written), std::string::npos) << ReadAll(path);
}

// Shift +09:00 becomes +9:00 but zone +0900 becomes +09:00, and zone -5:30 becomes -05:30; spaces
// around a value are trimmed; +9, JST and +25:00 cannot be read and stay as typed.
INSTANTIATE_TEST_SUITE_P(Values, TheClockCorrectionKeys,
                         ::testing::Values(CorrectionKeys{"Shift=+09:00\r\nZone=+0900\r\n", "+9:00", "+09:00",
                                                          "Shift=+9:00\r\n"},
                                           CorrectionKeys{"Shift=-1 2:30\r\n", "-1 2:30", "", "Shift=-1 2:30\r\n"},
                                           CorrectionKeys{"Shift= +0:00:30 \r\n", "+0:00:30", "", "Shift=+0:00:30\r\n"},
                                           // As typed with full-width characters, in code page 932.
                                           CorrectionKeys{"Shift=\x81\x7B\x82\x58\x81\x46\x82\x4F\x82\x4F\r\n", "+9:00",
                                                          "", "Shift=+9:00\r\n"},
                                           CorrectionKeys{"Zone=-5:30\r\n", "", "-05:30", "Zone=-05:30\r\n"},
                                           // Refused where the run uses them, so they stay as the user wrote them.
                                           CorrectionKeys{"Shift=+9\r\nZone=JST\r\n", "+9", "JST", "Shift=+9\r\n"},
                                           CorrectionKeys{"Zone=+25:00\r\n", "", "+25:00", "Zone=+25:00\r\n"}));

TEST(Settings, LeaveStampedPhotosAloneUnlessTheFileSaysRestamp) {
  TempDir dir;
  EXPECT_FALSE(ReadSettings(IniFile(dir.file("none.ini")), dir.path(), kScreen).FileRestamp);
  const std::string path = dir.write("a.ini", "[File]\nRestamp=1\n");
  AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_TRUE(s.FileRestamp);
  s.FileRestamp = false;
  IniFile ini(path);
  WriteSettings(ini, s);
  EXPECT_NE(ReadAll(path).find("Restamp=0"), std::string::npos);
}

// Both switches are set opposite to the file's values, so the read-back shows each was written and
// not left from the file.
TEST(Settings, ReadAndWriteTheDateCorrectionSwitches) {
  TempDir dir;
  const std::string path = dir.write("a.ini", "[DateTime]\nShiftExif=1\nNameDate=0\n");
  AppSettings s = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_TRUE(s.DateTimeShiftExif);
  EXPECT_FALSE(s.DateTimeNameDate);
  s.DateTimeShiftExif = false;
  s.DateTimeNameDate = true;
  IniFile ini(path);
  WriteSettings(ini, s);
  const AppSettings back = ReadSettings(IniFile(path), dir.path(), kScreen);
  EXPECT_FALSE(back.DateTimeShiftExif);
  EXPECT_TRUE(back.DateTimeNameDate);
}

// A hand-edited value outside its key's range: the rule of its control where
// there is one, else the key's default; and so it is written back.
struct OutOfRange {
  const char* line;  // "[Section]\nKey=value"
  // Pulls the checked field out as an int, so one table covers enum and integer keys alike.
  std::function<int32_t(const AppSettings&)> field;
  int32_t expected;
  const char* written;  // the key's line in the file written back
};

void PrintTo(const OutOfRange& c, std::ostream* os) { *os << c.line; }

class AnOutOfRangeSetting : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(AnOutOfRangeSetting, IsMadeSaneWhereItIsRead) {
  TempDir dir;
  const AppSettings s = ReadSettings(IniFile(dir.write("a.ini", GetParam().line)), dir.path(), kScreen);
  EXPECT_EQ(GetParam().field(s), GetParam().expected);
  // A new file is written, so the checked line comes from the value read and not from the original
  // line left in place.
  IniFile out(dir.file("out.ini"));
  WriteSettings(out, s);
  EXPECT_NE(ReadAll(dir.file("out.ini")).find(std::string(GetParam().written) + "\r\n"), std::string::npos);
}

// Emboss clamps into 1..9, LR_Char stops at 50, DateFormat 8 becomes 2, MaginUnit -9 becomes -1
// and TB_mm -40 becomes 0; SaveFileDate keeps 2 but not 3 or -1; ServiceSize 30 is kept, while
// Custom1 -1 takes the default.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnOutOfRangeSetting,
    ::testing::Values(
        // The keys that decide what happens to the user's files take their defaults.
        OutOfRange{"[File]\nSaveFileName=-1", [](auto& s) { return ChoiceIndex(s.FileSaveFileName); }, 1,
                   "SaveFileName=1"},
        OutOfRange{"[File]\nSaveFileName=7", [](auto& s) { return ChoiceIndex(s.FileSaveFileName); }, 1,
                   "SaveFileName=1"},
        OutOfRange{"[JPEG]\nQuality=5", [](auto& s) { return ChoiceIndex(s.JpegQuality); }, 0, "Quality=0"},
        OutOfRange{"[JPEG]\nQuality=-3", [](auto& s) { return ChoiceIndex(s.JpegQuality); }, 0, "Quality=0"},
        OutOfRange{"[File]\nSaveFileDate=3", [](auto& s) { return s.FileSaveFileDate; }, 0, "SaveFileDate=0"},
        OutOfRange{"[File]\nSaveFileDate=-1", [](auto& s) { return s.FileSaveFileDate; }, 0, "SaveFileDate=0"},
        OutOfRange{"[File]\nSaveFileDate=2", [](auto& s) { return s.FileSaveFileDate; }, 2, "SaveFileDate=2"},
        OutOfRange{"[File]\nSaveFileExtention=9", [](auto& s) { return s.FileSaveFileExtention; }, 0,
                   "SaveFileExtention=0"},
        // Controls with rules of their own keep them.
        OutOfRange{"[DateTime]\nWhen=9", [](auto& s) { return ChoiceIndex(s.DateTimeWhen); }, 0, "When=0"},
        OutOfRange{"[DateTime]\nPosition=-5", [](auto& s) { return ChoiceIndex(s.DateTimePosition); }, 3, "Position=3"},
        OutOfRange{"[DateTime]\nDateFormat=8", [](auto& s) { return s.DateTimeDateFormat; }, 2, "DateFormat=2"},
        OutOfRange{"[DateTime]\nMaginUnit=-9", [](auto& s) { return s.DateTimeMaginUnit; }, -1, "MaginUnit=-1"},
        OutOfRange{"[DateTime]\nLR_Char=2147483647", [](auto& s) { return s.DateTimeLrChar; }, 50, "LR_Char=50"},
        OutOfRange{"[DateTime]\nTB_mm=-40", [](auto& s) { return s.DateTimeTbMm; }, 0, "TB_mm=0"},
        OutOfRange{"[Font]\nEmboss=2147483647", [](auto& s) { return s.FontEmboss; }, 9, "Emboss=9"},
        OutOfRange{"[Font]\nEmboss=-2147483648", [](auto& s) { return s.FontEmboss; }, 1, "Emboss=1"},
        // Sizes beyond any print take their defaults, so no arithmetic on them overflows.
        OutOfRange{"[Font]\nSize=2147483647", [](auto& s) { return s.Font.Size; }, 12, "Size=12"},
        OutOfRange{"[Font]\nServiceSize=2147483647", [](auto& s) { return s.FontServiceSize; }, 8, "ServiceSize=8"},
        OutOfRange{"[Font]\nServiceSize=30", [](auto& s) { return s.FontServiceSize; }, 30, "ServiceSize=30"},
        OutOfRange{"[Font]\nCustom1=-1", [](auto& s) { return static_cast<int32_t>(s.FontCustom1); }, 6262783,
                   "Custom1=6262783"},
        OutOfRange{"[Position]\nWidth=2147483647", [](auto& s) { return s.Position.Width; }, 640, "Width=640"}),
    [](const auto& info) { return test::NameOf(info.param.line); });

}  // namespace
}  // namespace tempoink
