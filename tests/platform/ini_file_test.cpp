/*
 * Checks IniFile, which reads and writes sectioned key=value text files. Each test writes a file
 * into a fresh TempDir, opens it with IniFile, and then checks one of two things: reads against
 * their defaults, or a write against the exact bytes ReadAll returns. Lookups ignore letter case
 * and trim spaces around values. Writes keep every other line as it was. A write chooses the
 * file's encoding by whether every line fits code page 932, and a write that cannot reach its file
 * throws IniWriteError carrying the path.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

TEST(AnIniFile, ReadsSectionsAndKeysWithoutRegardToLetterCase) {
  TempDir dir;
  // The section and key mix letter case and the value has spaces on both sides, so both lookups
  // show case-blind matching and trimming.
  IniFile ini(dir.write("a.ini", "[fONT]\r\nnAmE = MS Gothic \r\n"));
  EXPECT_EQ(ini.ReadString("Font", "Name", "x"), "MS Gothic");
  EXPECT_EQ(ini.ReadString("font", "NAME", "x"), "MS Gothic");
}

TEST(AnIniFile, GivesTheDefaultForAMissingFileSectionOrKey) {
  TempDir dir;
  // dir.file only forms a path and writes nothing, so this file does not exist and every read
  // gives its default.
  IniFile missing(dir.file("none.ini"));
  EXPECT_EQ(missing.ReadInteger("A", "b", 7), 7);
  IniFile ini(dir.write("a.ini", "[A]\nb=1\n"));
  EXPECT_EQ(ini.ReadInteger("B", "b", 7), 7);
  EXPECT_EQ(ini.ReadInteger("A", "c", 7), 7);
  EXPECT_EQ(ini.ReadString("A", "c", "def"), "def");
}

// One integer text and what ReadInteger gives for it; -99 means the text was rejected and the
// default came back.
struct IntegerCase {
  const char* text;
  int32_t expected;  // with default -99
};

// Names a case in gtest output by its text, quoted so that an empty text still shows.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AnIniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(AnIniInteger, ReadsAsTheProfileReaderDid) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", std::string("[S]\nk=") + GetParam().text + "\n"));
  EXPECT_EQ(ini.ReadInteger("S", "k", -99), GetParam().expected) << GetParam().text;
}

// Decimal with either sign, hex after 0x, 0X or $, and $FFFFFFFF wrapping to -1 as 32 bits are
// read. These are rejected: one past INT32_MAX, trailing letters, empty text, a bare prefix, a
// decimal point and nine hex digits. The lambda turns each text into a test name.
INSTANTIATE_TEST_SUITE_P(Texts, AnIniInteger,
                         ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                                           IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$ff", 255},
                                           IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"2147483648", -99}, IntegerCase{"12abc", -99},
                                           IntegerCase{"abc", -99}, IntegerCase{"", -99}, IntegerCase{"0x", -99},
                                           IntegerCase{"1.5", -99}, IntegerCase{"$123456789", -99}),
                         [](const auto& info) { return "Text" + test::NameOf(info.param.text); });

// 2 counts as true. d=yes is not a number, so ReadBool gives back whichever default it is called
// with.
TEST(AnIniFile, ReadsBooleansAsAnyNonZeroNumber) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\na=1\nb=0\nc=2\nd=yes\n"));
  EXPECT_TRUE(ini.ReadBool("S", "a", false));
  EXPECT_FALSE(ini.ReadBool("S", "b", true));
  EXPECT_TRUE(ini.ReadBool("S", "c", false));
  EXPECT_TRUE(ini.ReadBool("S", "d", true));
  EXPECT_FALSE(ini.ReadBool("S", "d", false));
}

// A 3000-byte value is read back as its first 2047 bytes.
TEST(AnIniFile, CutsTextsTo2047Bytes) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\nk=" + std::string(3000, 'x') + "\n"));
  EXPECT_EQ(ini.ReadString("S", "k", "").size(), 2047u);
}

// The existing key is matched without regard to case and keeps its spelling (SIZE), and the spaces
// around = are dropped. The comments, the line without =, and the other section stay byte for
// byte.
TEST(AnIniFile, WriteKeepsEveryOtherLineAndTheKeysOwnSpelling) {
  TempDir dir;
  const std::string path =
      dir.write("a.ini", "; my notes\r\n[font]\r\nSIZE = 0x1F\r\ngarbage line\r\n[Mine]\r\nx=1\r\n; end\r\n");
  IniFile ini(path);
  ini.WriteInteger("Font", "Size", 12);
  EXPECT_EQ(ReadAll(path), "; my notes\r\n[font]\r\nSIZE=12\r\ngarbage line\r\n[Mine]\r\nx=1\r\n; end\r\n");
}

// z goes after [A]'s last key, before the blank line. The new section [C] is appended after a
// blank line, and a fresh IniFile reads the written key back.
TEST(AnIniFile, AddsAMissingKeyToItsSectionAndAMissingSectionAtTheEnd) {
  TempDir dir;
  const std::string path = dir.write("a.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  IniFile ini(path);
  ini.WriteString("a", "z", "3");
  ini.WriteString("C", "w", "4");
  EXPECT_EQ(ReadAll(path), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
  EXPECT_EQ(IniFile(path).ReadString("A", "z", ""), "3");
}

// Writing to a missing file creates it with CRLF line ends and true written as 1.
TEST(AnIniFile, WriteCreatesAMissingFile) {
  TempDir dir;
  IniFile ini(dir.file("new.ini"));
  ini.WriteBool("S", "b", true);
  EXPECT_EQ(ReadAll(dir.file("new.ini")), "[S]\r\nb=1\r\n");
}

// The first k of the first [S] wins over both the later k and the repeated section.
TEST(AnIniFile, ReadsTheFirstOfDuplicateKeys) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\nk=1\nk=2\n[S]\nk=3\n"));
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
}

// A file written with one key, then the key read back.
struct EncodingCase {
  const char* name;
  std::string before;  // the file's bytes, or empty for no file
  std::string value;   // written as [C] k
  std::string after;   // the file's bytes
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class AnIniFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

// The same write is checked three ways: the file's exact bytes, a fresh IniFile reading the value
// back, and Encoding() reporting Utf8Bom exactly when the expected bytes begin with the UTF-8 byte
// order mark.
TEST_P(AnIniFileEncoding, IsCodePage932WhenEveryLineFitsElseUtf8WithAMark) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  // An empty before means that no file exists when the write happens.
  const std::string path = c.before.empty() ? dir.file("a.ini") : dir.write("a.ini", c.before);
  IniFile ini(path);
  ini.WriteString("C", "k", c.value);
  EXPECT_EQ(ReadAll(path), c.after);
  EXPECT_EQ(IniFile(path).ReadString("C", "k", ""), c.value);
  EXPECT_EQ(IniFile(path).Encoding(),
            c.after.rfind("\xEF\xBB\xBF", 0) == 0 ? TextEncoding::Utf8Bom : TextEncoding::Cp932);
}

// In StaysUtf8, the line x=Café cannot fit code page 932, so the file stays UTF-8 even though the
// new value alone would fit.
INSTANTIATE_TEST_SUITE_P(
    Files, AnIniFileEncoding,
    ::testing::Values(
        EncodingCase{"Japanese", "", "日本語 ①", "[C]\r\nk=\x93\xFA\x96\x7B\x8C\xEA \x87\x40\r\n"},
        // é is not in code page 932: every line of the file turns UTF-8.
        EncodingCase{"Accented", "[J]\r\nx=\x93\xFA\r\n", "Café", "\xEF\xBB\xBF[J]\r\nx=日\r\n\r\n[C]\r\nk=Café\r\n"},
        // Code page 932 would give 〜 (U+301C) back as ～ (U+FF5E).
        EncodingCase{"WaveDash", "", "1〜2", "\xEF\xBB\xBF[C]\r\nk=1〜2\r\n"},
        // A UTF-8 file whose every line fits is code page 932 again.
        EncodingCase{"BackToCodePage932", "\xEF\xBB\xBF[C]\r\nk=Café\r\n", "日", "[C]\r\nk=\x93\xFA\r\n"},
        EncodingCase{"StaysUtf8", "\xEF\xBB\xBF[J]\r\nx=Café\r\n[C]\r\nk=a\r\n", "日",
                     "\xEF\xBB\xBF[J]\r\nx=Café\r\n[C]\r\nk=日\r\n"},
        // A line that holds bytes of no character keeps them while the
        // file stays code page 932.
        EncodingCase{"BadBytesKept", "; \x80\xFF\r\n[C]\r\nk=a\r\n", "日", "; \x80\xFF\r\n[C]\r\nk=\x93\xFA\r\n"},
        EncodingCase{"BadBytesBecomeUtf8", "; \x80\r\n[C]\r\nk=a\r\n", "é", "\xEF\xBB\xBF; \uFFFD\r\n[C]\r\nk=é\r\n"}),
    [](const auto& info) { return info.param.name; });

// ReadString converts the stored bytes to UTF-8 and puts U+FFFD for bytes of no character.
// ReadStoredBytes returns the value's bytes as they are in the file, or the default for a missing
// key.
TEST(AnIniFile, ReadsTextsAsUtf8AndKeepsTheStoredBytesAtHand) {
  TempDir dir;
  IniFile sjis(dir.write("a.ini", "[S]\r\nk=\x93\xFA \x80\r\n"));
  EXPECT_EQ(sjis.ReadString("S", "k", ""), "日 \uFFFD");
  EXPECT_EQ(sjis.ReadStoredBytes("S", "k", ""), "\x93\xFA \x80");
  IniFile utf8(dir.write("b.ini", "\xEF\xBB\xBF[S]\r\nk=日 \xFF\r\n"));
  EXPECT_EQ(utf8.ReadString("S", "k", ""), "日 \uFFFD");
  EXPECT_EQ(utf8.ReadStoredBytes("S", "k", "x"), "日 \xFF");
  EXPECT_EQ(utf8.ReadStoredBytes("S", "missing", "x"), "x");
}

// The parent directory is absent, so the write must throw IniWriteError naming the full path;
// reaching FAIL means nothing was thrown.
TEST(AnIniFile, ReportsAWriteIntoAFolderThatDoesNotExist) {
  TempDir dir;
  IniFile ini(dir.file("missing/a.ini"));
  try {
    ini.WriteInteger("S", "k", 1);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.path(), dir.file("missing/a.ini"));
  }
}

}  // namespace
}  // namespace tempoink
