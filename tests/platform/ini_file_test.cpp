#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

TEST(AnIniFile, ReadsSectionsAndKeysWithoutRegardToLetterCase) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[fONT]\r\nnAmE = MS Gothic \r\n"));
  EXPECT_EQ(ini.ReadString("Font", "Name", "x"), "MS Gothic");
  EXPECT_EQ(ini.ReadString("font", "NAME", "x"), "MS Gothic");
}

TEST(AnIniFile, GivesTheDefaultForAMissingFileSectionOrKey) {
  TempDir dir;
  IniFile missing(dir.file("none.ini"));
  EXPECT_EQ(missing.ReadInteger("A", "b", 7), 7);
  IniFile ini(dir.write("a.ini", "[A]\nb=1\n"));
  EXPECT_EQ(ini.ReadInteger("B", "b", 7), 7);
  EXPECT_EQ(ini.ReadInteger("A", "c", 7), 7);
  EXPECT_EQ(ini.ReadString("A", "c", "def"), "def");
}

struct IntegerCase {
  const char* text;
  int32_t expected;  // with default -99
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AnIniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(AnIniInteger, ReadsAsTheProfileReaderDid) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", std::string("[S]\nk=") + GetParam().text + "\n"));
  EXPECT_EQ(ini.ReadInteger("S", "k", -99), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, AnIniInteger,
                         ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                                           IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$ff", 255},
                                           IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"2147483648", -99}, IntegerCase{"12abc", -99},
                                           IntegerCase{"abc", -99}, IntegerCase{"", -99}, IntegerCase{"0x", -99},
                                           IntegerCase{"1.5", -99}, IntegerCase{"$123456789", -99}),
                         [](const auto& info) { return "Text" + test::NameOf(info.param.text); });

TEST(AnIniFile, ReadsBooleansAsAnyNonZeroNumber) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\na=1\nb=0\nc=2\nd=yes\n"));
  EXPECT_TRUE(ini.ReadBool("S", "a", false));
  EXPECT_FALSE(ini.ReadBool("S", "b", true));
  EXPECT_TRUE(ini.ReadBool("S", "c", false));
  EXPECT_TRUE(ini.ReadBool("S", "d", true));
  EXPECT_FALSE(ini.ReadBool("S", "d", false));
}

TEST(AnIniFile, CutsTextsTo2047Bytes) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\nk=" + std::string(3000, 'x') + "\n"));
  EXPECT_EQ(ini.ReadString("S", "k", "").size(), 2047u);
}

TEST(AnIniFile, WriteKeepsEveryOtherLineAndTheKeysOwnSpelling) {
  TempDir dir;
  const std::string path =
      dir.write("a.ini", "; my notes\r\n[font]\r\nSIZE = 0x1F\r\ngarbage line\r\n[Mine]\r\nx=1\r\n; end\r\n");
  IniFile ini(path);
  ini.WriteInteger("Font", "Size", 12);
  EXPECT_EQ(ReadAll(path), "; my notes\r\n[font]\r\nSIZE=12\r\ngarbage line\r\n[Mine]\r\nx=1\r\n; end\r\n");
}

TEST(AnIniFile, AddsAMissingKeyToItsSectionAndAMissingSectionAtTheEnd) {
  TempDir dir;
  const std::string path = dir.write("a.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  IniFile ini(path);
  ini.WriteString("a", "z", "3");
  ini.WriteString("C", "w", "4");
  EXPECT_EQ(ReadAll(path), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
  EXPECT_EQ(IniFile(path).ReadString("A", "z", ""), "3");
}

TEST(AnIniFile, WriteCreatesAMissingFile) {
  TempDir dir;
  IniFile ini(dir.file("new.ini"));
  ini.WriteBool("S", "b", true);
  EXPECT_EQ(ReadAll(dir.file("new.ini")), "[S]\r\nb=1\r\n");
}

TEST(AnIniFile, ReadsTheFirstOfDuplicateKeys) {
  TempDir dir;
  IniFile ini(dir.write("a.ini", "[S]\nk=1\nk=2\n[S]\nk=3\n"));
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
}

TEST(AnIniFile, KeepsShiftJisBytesUnchanged) {
  TempDir dir;
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語
  IniFile ini(dir.file("a.ini"));
  ini.WriteString("Comment", "ComMessage", sjis);
  EXPECT_EQ(IniFile(dir.file("a.ini")).ReadString("Comment", "ComMessage", ""), sjis);
}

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
