/*
 * Checks that ReadRegularFile accepts only regular files within a size limit and sorts every
 * refusal into a ReadProblem. It also checks that IniFile, after failing to read a settings file,
 * refuses to write over it, while a missing file is simply created.
 */
#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

TEST(AFileRead, TakesOnlyRegularFilesWithinTheirLimit) {
  TempDir dir;
  ::alarm(10);  // a pipe that blocked the read would end the test here
  ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0644), 0);
  struct Case {
    std::string path;
    ReadProblem problem;
  };
  const std::string small = dir.write("small.txt", std::string("abc"));
  const std::string large = dir.write("large.txt", std::string(5000, 'x'));
  // The 4096-byte limit makes small.txt pass and the 5000-byte file fail. The FIFO, the folder and
  // the /dev/zero character device are all NotRegular; the alarm above ends the test if the pipe
  // were opened and blocked.
  for (const Case& c : {Case{small, ReadProblem::None}, Case{large, ReadProblem::TooLarge},
                        Case{dir.file("pipe.txt"), ReadProblem::NotRegular}, Case{dir.path(), ReadProblem::NotRegular},
                        Case{"/dev/zero", ReadProblem::NotRegular}, Case{dir.file("none"), ReadProblem::Missing}}) {
    // Preset to a value no case expects, so a call that left problem untouched fails the
    // comparison.
    ReadProblem problem = ReadProblem::Unreadable;
    const std::optional<std::string> text = ReadRegularFile(c.path, 4096, &problem);
    EXPECT_EQ(problem, c.problem) << c.path;
    EXPECT_EQ(text.has_value(), c.problem == ReadProblem::None) << c.path;
  }
  EXPECT_EQ(*ReadRegularFile(small, 4096), "abc");
  ::alarm(0);
}

TEST(ASettingsFile, ThatCouldNotBeReadIsNeverWrittenOver) {
  TempDir dir;
  // The content is kMaxTextFileSize semicolons plus the section and key lines, so it is over the
  // limit and the file cannot be read.
  const std::string content = "[Font]\r\nName=Mine\r\n" + std::string(kMaxTextFileSize, ';');
  const std::string huge = dir.write("Tempoink.ini", content);
  IniFile ini(huge);
  EXPECT_FALSE(ini.Usable());
  EXPECT_EQ(ini.ReadString("Font", "Name", "default"), "default");
  EXPECT_THROW(ini.WriteString("Font", "Name", "Other"), IniWriteError);
  // The refused write left the file byte for byte as it was.
  EXPECT_EQ(ReadAll(huge), content);
  // A missing file is simply made.
  IniFile fresh(dir.file("new.ini"));
  EXPECT_TRUE(fresh.Usable());
  fresh.WriteString("Font", "Name", "Mine");
  // A new file is written with CRLF line endings.
  EXPECT_EQ(ReadAll(dir.file("new.ini")), "[Font]\r\nName=Mine\r\n");
}

}  // namespace
}  // namespace tempoink
