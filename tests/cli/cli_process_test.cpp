// The headless tool as separate processes, one run after another, two at
// once, stopped by signals, and as another user: no original is lost, no
// photo stamped twice, nothing of another user's replaced.
#include "tests/support/cli_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "platform/jpeg_codec.h"
#include "platform/temp_names.h"
#include "tests/support/child_process.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

std::vector<std::string> temporariesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(std::string(kTemporaryPrefix), 0) == 0)
      names.push_back(e.path().filename().string());
  return names;
}

class SeparateRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir.path().c_str(), 0755);
    settings = dir.write("t.ini", "[File]\nSaveFileName=1\n[Font]\nName=DejaVu Sans\n");
    ::chmod(settings.c_str(), 0644);
    std::filesystem::create_directory(dir.file("d"));
  }
  // Photos of a size that takes a moment to stamp, in d/.
  void writePhotos(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string name = std::to_string(10 + i).insert(0, "p") + ".jpg";
      originals[name] =
          ReadAll(dir.write("d/" + name, EncodeJpeg(NoiseBitmap(800, 600, static_cast<uint32_t>(i)), 90)));
    }
  }
  std::vector<std::string> batchInPlace() const {
    return {"batch", "--jobs", "1", "--settings", settings, dir.file("d"), dir.file("d")};
  }
  // Every photo is its original or stamped once with its original beside it.
  int expectEveryPhotoWholeAndStampedAtMostOnce() {
    int stamped = 0;
    for (const auto& [name, original] : originals) {
      const std::string now = ReadAll(dir.file("d/" + name));
      if (now == original) continue;
      ++stamped;
      EXPECT_EQ(marksIn(now), 1) << name;
      EXPECT_NO_THROW(JpegImage::FromFile(dir.file("d/" + name)).Decode()) << name;
      EXPECT_EQ(ReadAll(dir.file("d/" + name.substr(0, name.size() - 4) + ".bak")), original) << name;
    }
    return stamped;
  }

  TempDir dir;
  std::string settings;
  std::map<std::string, std::string> originals;
};

TEST_F(SeparateRuns, KeepTheOriginalsOfNamesThatDifferInCaseAndLeaveAStampedPhotoAlone) {
  const std::string upper = dir.write("d/IMG_0001.JPG", JpegBytes(48, 32));
  const std::string lower = dir.write("d/IMG_0001.jpg", JpegBytes(64, 32));
  const std::string upperOriginal = ReadAll(upper), lowerOriginal = ReadAll(lower);
  for (const std::string& photo : {upper, lower}) {
    const Ran r = runCli(dir, {"stamp", "--settings", settings, photo, "--out", dir.file("d")});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(ReadAll(dir.file("d/IMG_0001.bak")), upperOriginal);
  EXPECT_EQ(ReadAll(dir.file("d/IMG_0001(1).bak")), lowerOriginal);
  // Once more: the stamped photo is left as it is, with status 0.
  const std::string stamped = ReadAll(upper);
  const Ran again = runCli(dir, {"stamp", "--settings", settings, upper, "--out", dir.file("d")});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find(upper + ": skipped: already stamped"), std::string::npos) << again.err;
  EXPECT_EQ(ReadAll(upper), stamped);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d/IMG_0001(2).bak")));
  // And asked again, stamped again with its first original kept.
  const Ran forced = runCli(dir, {"stamp", "--again", "--settings", settings, upper, "--out", dir.file("d")});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(ReadAll(upper), stamped);
  EXPECT_EQ(marksIn(ReadAll(upper)), 1);
  EXPECT_EQ(ReadAll(dir.file("d/IMG_0001.bak")), upperOriginal);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d/IMG_0001(2).bak")));
}

TEST_F(SeparateRuns, StampAFileGivenTwiceOnce) {
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("d/a.jpg", JpegBytes(48, 32));
  const Ran r = runCli(dir, {"stamp", "--settings", settings, photo, dir.file("d/./a.jpg"), "--out", dir.file("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, photo + " -> " + dir.file("out/a.jpg") + "\n");
  EXPECT_NE(r.err.find("1 named twice (stamped once)"), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("out")), {}), 1);
}

TEST_F(SeparateRuns, NeverInterleaveASecondBatchIsRefusedNamingTheFirst) {
  writePhotos(12);
  CliProcess first(dir, batchInPlace());
  // Held still once it is stamping, so it keeps the lock however quickly its
  // photos would be done.
  ASSERT_TRUE(waitFor([&] { return first.errSoFar().find("Stamping") != std::string::npos; })) << first.errSoFar();
  first.signal(SIGSTOP);
  ASSERT_TRUE(first.outSoFar().empty()) << "the first run ended before it was held";
  ASSERT_TRUE(std::filesystem::exists(dir.file("d/.tempoink.lock")));
  const Ran second = runCli(dir, batchInPlace());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("is in use by another run"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("process " + std::to_string(first.pid())), std::string::npos) << second.err;
  first.signal(SIGCONT);
  const Ran done = first.wait();
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(expectEveryPhotoWholeAndStampedAtMostOnce(), 12);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d/.tempoink.lock")));
}

// SIGINT (Ctrl+C), SIGTERM and SIGHUP stop a batch the same way: the photos
// under way are saved whole, the summary is printed, nothing temporary
// stays; a second run stamps the rest and leaves the stamped ones alone.
class ABatchStoppedBy : public SeparateRuns, public ::testing::WithParamInterface<int> {};

TEST_P(ABatchStoppedBy, SavesWhatItStartedSaysSoAndIsNotStampedTwiceByTheNextRun) {
  writePhotos(16);
  CliProcess first(dir, batchInPlace());
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir.file("d/p10.bak")); }));
  // Held still while the signal is sent, so it comes with photos left however
  // quickly they would be done.
  first.signal(SIGSTOP);
  ASSERT_TRUE(first.outSoFar().empty()) << "the run ended before it was held";
  first.signal(GetParam());
  first.signal(SIGCONT);
  const Ran stopped = first.wait();
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  EXPECT_NE(stopped.out.find("stopped by request"), std::string::npos) << stopped.out;
  const int saved = std::atoi(stopped.out.c_str());
  EXPECT_GT(saved, 0);
  EXPECT_LT(saved, 16);
  EXPECT_TRUE(temporariesIn(dir.file("d")).empty());
  EXPECT_EQ(expectEveryPhotoWholeAndStampedAtMostOnce(), saved);

  const Ran rest = runCli(dir, batchInPlace());
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_EQ(rest.out, std::to_string(16 - saved) + " of 16 photos stamped and saved, 0 not saved, " +
                          std::to_string(saved) + " already stamped (left alone)\n");
  EXPECT_EQ(expectEveryPhotoWholeAndStampedAtMostOnce(), 16);
}

INSTANTIATE_TEST_SUITE_P(Signals, ABatchStoppedBy, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(SeparateRuns, ClearTheTemporariesOfEndedRunsOfThisHostOnly) {
  writePhotos(1);
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string ours = std::string(kTemporaryPrefix) + TemporaryHostTag() + "-" + std::to_string(gone) + "-abc123";
  const std::string theirs = std::string(kTemporaryPrefix) + "elsewhere-" + std::to_string(gone) + "-abc123";
  dir.write("d/" + ours, std::string("left by a killed run"));
  dir.write("d/" + theirs, std::string("another host's run, maybe still going"));
  const Ran r = runCli(dir, batchInPlace());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("d/" + ours)));
  EXPECT_TRUE(std::filesystem::exists(dir.file("d/" + theirs)));
  EXPECT_NE(r.err.find("removed " + ours), std::string::npos) << r.err;
}

class AsAnotherUser : public SeparateRuns {
 protected:
  void SetUp() override {
    // Only root can make a photo another user owns and run the program as
    // someone who may not write it; CI and the set-up commands run as root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    SeparateRuns::SetUp();
    ASSERT_EQ(::chmod(dir.file("d").c_str(), 0777), 0);  // a shared folder
  }
  static constexpr uid_t kUser = 1111;
};

TEST_F(AsAnotherUser, AnotherUsersPhotoIsLeftAsItWasWithAReason) {
  const std::string photo = dir.write("d/theirs.jpg", JpegBytes(48, 32));
  ASSERT_EQ(::chown(photo.c_str(), 2222, 2222), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);
  const std::string original = ReadAll(photo);
  const Ran r = runCli(dir, {"stamp", "--settings", settings, photo, "--out", dir.file("d")}, kUser);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(photo + ": not saved: " + photo + " cannot be replaced: you have no permission to write it"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d/theirs.bak")));
}

TEST_F(AsAnotherUser, AnInPlaceSaveKeepsTheOwnerAndTheAttributes) {
  const std::string photo = dir.write("d/a.jpg", JpegBytes(48, 32));
  ASSERT_EQ(::chown(photo.c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0664), 0);
  ASSERT_EQ(::setxattr(photo.c_str(), "user.xdg.tags", "holiday", 7, 0), 0);
  const std::string original = ReadAll(photo);
  const Ran r = runCli(dir, {"stamp", "--settings", settings, photo, "--out", dir.file("d")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(photo), original);
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 2345u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  char tags[16] = {};
  EXPECT_EQ(::getxattr(photo.c_str(), "user.xdg.tags", tags, sizeof tags), 7);
  EXPECT_STREQ(tags, "holiday");
  EXPECT_EQ(ReadAll(dir.file("d/a.bak")), original);
}

}  // namespace
}  // namespace tempoink
