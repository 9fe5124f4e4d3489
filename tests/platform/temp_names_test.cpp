#include "platform/temp_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

TEST(AHostTag, IsTheHostNameWhenShortAndSafe) {
  EXPECT_EQ(HostTagOf("vm"), "vm");
  EXPECT_EQ(HostTagOf("photo-server.local"), "photo-server.local");
  EXPECT_EQ(HostTagOf(""), "localhost");
  for (std::string_view name :
       {std::string_view("studio-photo-server-07.example.org"), std::string_view("studio-photo-server-08.example.org"),
        std::string_view("ホスト"), std::string_view("a/b c")}) {
    const std::string tag = HostTagOf(name);
    EXPECT_LE(tag.size(), 20u) << name;
    EXPECT_NE(tag, name);
    EXPECT_TRUE(std::all_of(tag.begin(), tag.end(), [](char c) {
      return std::isalnum(c) || c == '_' || c == '.' || c == '-';
    })) << tag;
  }
  // Long names that begin alike keep apart.
  EXPECT_NE(HostTagOf("studio-photo-server-07.example.org"), HostTagOf("studio-photo-server-08.example.org"));
  EXPECT_EQ(HostTagOf("studio-photo-server-07.example.org").substr(0, 12), "studio-phot_");
  EXPECT_EQ(HostTagOf("a/b c").substr(0, 6), "a_b_c_");
}

TEST(ATemporaryName, CarriesThisHostAndProcess) {
  const std::string name = TemporaryName(123456789);
  EXPECT_EQ(name.substr(0, 10), ".tempoink-");
  const std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->host, TemporaryHostTag());
  EXPECT_EQ(parts->pid, ::getpid());
  EXPECT_NE(TemporaryName(1), TemporaryName(2));
  // The pattern makes such a name with mkostemp.
  TempDir dir;
  std::string pattern = dir.path() + TemporaryNamePattern();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::optional<TemporaryNameParts> made = ParseTemporaryName(std::filesystem::path(pattern).filename().string());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->pid, ::getpid());
  // Short (a host tag is at most 20 characters): room for the longest names beside it.
  EXPECT_LE(name.size(), 48u);
}

TEST(ATemporaryName, IsReadOnlyInItsExactForm) {
  const std::optional<TemporaryNameParts> dashed = ParseTemporaryName(".tempoink-my-host-1-4242-aZ09xY");
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->host, "my-host-1");
  EXPECT_EQ(dashed->pid, 4242);
  for (const char* name :
       {".tempoink-aZ09xY",           // the old form, without host and process
        ".tempoink-vm-4242-aZ09x",    // five letters
        ".tempoink-vm-4242-aZ09xYz",  // seven
        ".tempoink-vm-4242-aZ0.xY",   // not a letter or digit
        ".tempoink-vm-04242-aZ09xY",  // a leading zero
        ".tempoink-vm-0-aZ09xY",      // no process 0
        ".tempoink-vm-99999999999-aZ09xY", ".tempoink-vm--aZ09xY", ".tempoink--4242-aZ09xY",
        ".tempoink-v m-4242-aZ09xY", "tempoink-vm-4242-aZ09xY", ".tempoink-vm-42a-aZ09xY", "photo.jpg", ""})
    EXPECT_FALSE(ParseTemporaryName(name)) << name;
}

// A process id that was in use and no longer is.
long endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

TEST(StaleTemporaries, AreRemovedOnlyForThisHostsEndedProcesses) {
  TempDir dir;
  const std::string host = "my-host-1";
  const std::string ended = std::to_string(endedProcess());
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string living = std::to_string(sleeper), self = std::to_string(::getpid());
  const std::string stale = ".tempoink-" + host + "-" + ended + "-aZ09xY";
  const std::set<std::string> kept = {".tempoink-" + host + "-" + self + "-aZ09xY",    // this process's own
                                      ".tempoink-" + host + "-" + living + "-aZ09xY",  // another living process's
                                      ".tempoink-other-host-" + ended + "-aZ09xY",     // another host's
                                      ".tempoink-my-host-" + ended + "-aZ09xY",        // a host whose tag begins alike
                                      ".tempoink-" + host + "-" + ended + "-aZ09xYz",  // not exactly the form
                                      ".tempoink-" + host + "-0" + ended + "-aZ09xY",  // likewise
                                      ".tempoink-aZ09xY",  // the old form: whose it is cannot be told
                                      "photo.jpg"};
  dir.write(stale, "written, never renamed");
  for (const std::string& name : kept) dir.write(name, "x");
  // A folder and links of a stale name are never removed, nor what a link points to.
  const std::string folderName = ".tempoink-" + host + "-" + ended + "-Folder";
  const std::string linkName = ".tempoink-" + host + "-" + ended + "-Link01";
  ASSERT_EQ(::mkdir(dir.file(folderName).c_str(), 0755), 0);
  ASSERT_EQ(::symlink("photo.jpg", dir.file(linkName).c_str()), 0);

  const std::vector<std::string> removed = RemoveStaleTemporaries(dir.path(), host);
  EXPECT_EQ(removed, std::vector<std::string>{stale});
  std::set<std::string> expected = kept;
  expected.insert(folderName);
  expected.insert(linkName);
  EXPECT_EQ(namesIn(dir.path()), expected);

  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  // Its process ended, the other's temporary goes at the next look.
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), host),
            std::vector<std::string>{".tempoink-" + host + "-" + living + "-aZ09xY"});
  EXPECT_TRUE(RemoveStaleTemporaries(dir.file("missing")).empty());
}

TEST(StaleTemporaries, OfThisHostAreFoundByItsOwnTag) {
  TempDir dir;
  const std::string name = ".tempoink-" + TemporaryHostTag() + "-" + std::to_string(endedProcess()) + "-abcdef";
  dir.write(name, "x");
  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), std::vector<std::string>{name});
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
}  // namespace tempoink
