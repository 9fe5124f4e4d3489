// Folder batches as separate processes: a tree of folders mirrored into
// another, and one batch split into shards run at once that write exactly
// the files of a single run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/jpeg_codec.h"
#include "tests/support/cli_process.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Every file under folder (hidden ones apart), by its relative path, with
// its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder, bool withHidden = false) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(e.path(), folder).string();
    if (!withHidden && e.path().filename().string()[0] == '.') continue;
    if (e.is_regular_file()) files[relative] = ReadAll(e.path().string());
  }
  return files;
}

std::vector<std::string> namesOf(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

class FolderRuns : public ::testing::Test {
 protected:
  // Date names: photos of one moment get "(1)", "(2)", ... in one folder.
  std::string settings(const std::string& more = "") {
    return dir.write("t.ini", "[File]\nSaveFileName=2\n" + more + "[Font]\nName=DejaVu Sans\n");
  }
  TempDir dir;
};

TEST_F(FolderRuns, MirrorATreeWithJapaneseFolderNamesNamesUniquePerFolderAndFollowNoLinkToAFolder) {
  for (const char* folder : {"s/2024/夏祭り/day1", "s/2024/夏祭り/day2", "s/2024/秋の運動会", "other"})
    std::filesystem::create_directories(dir.file(folder));
  dir.write("s/top.jpg", ExifJpegBytes(40, 30, "2024:07:01 10:00:00"));
  dir.write("s/2024/夏祭り/day1/a.jpg", ExifJpegBytes(40, 30, "2024:08:01 18:30:00"));
  dir.write("s/2024/夏祭り/day1/b.jpg", ExifJpegBytes(48, 30, "2024:08:01 18:30:00"));
  dir.write("s/2024/夏祭り/day2/a.jpg", ExifJpegBytes(40, 30, "2024:08:01 18:30:00"));
  dir.write("s/2024/秋の運動会/c.jpg", ExifJpegBytes(40, 30, "2024:10:10 09:00:00"));
  dir.write("other/x.jpg", ExifJpegBytes(40, 30, "2020:01:01 00:00:00"));
  std::filesystem::create_directory_symlink(dir.file("s"), dir.file("s/2024/夏祭り/loop"));
  std::filesystem::create_directory_symlink(dir.file("other"), dir.file("s/2024/link"));
  std::filesystem::create_directory(dir.file("out"));

  const Ran r =
      runCli(dir, {"batch", "--recursive", "--jobs", "2", "--settings", settings(), dir.file("s"), dir.file("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "5 of 5 photos stamped and saved, 0 not saved\n");
  const std::map<std::string, std::string> out = filesUnder(dir.file("out"), true);
  // The same moment twice in day1 is told apart there, and not in day2.
  EXPECT_EQ(namesOf(out),
            (std::vector<std::string>{"2024/夏祭り/day1/240801-183000(1).jpg", "2024/夏祭り/day1/240801-183000.jpg",
                                      "2024/夏祭り/day2/240801-183000.jpg", "2024/秋の運動会/241010-090000.jpg",
                                      "240701-100000.jpg"}));
  for (const auto& [name, bytes] : out) {
    EXPECT_EQ(marksIn(bytes), 1) << name;
    EXPECT_NO_THROW(JpegImage::FromFile(dir.file("out/" + name)).Decode()) << name;
  }
  // b.jpg (48 wide) is the second of its folder.
  EXPECT_EQ(JpegImage::FromFile(dir.file("out/2024/夏祭り/day1/240801-183000(1).jpg")).Width(), 48);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/2024/夏祭り/loop")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/2024/link")));
}

TEST_F(FolderRuns, TheSettingsFileWalksSubfoldersInPlaceAndTheTopFolderAloneOtherwise) {
  std::filesystem::create_directories(dir.file("s/日/sub"));
  const std::string top = ReadAll(dir.write("s/p.jpg", JpegBytes(40, 30)));
  const std::string deep = ReadAll(dir.write("s/日/sub/q.jpg", JpegBytes(40, 30)));
  const std::string keepNames = dir.write("k.ini", "[File]\nSaveFileName=1\n[Font]\nName=DejaVu Sans\n");
  const Ran alone = runCli(dir, {"batch", "--settings", keepNames, dir.file("s"), dir.file("s")});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(ReadAll(dir.file("s/日/sub/q.jpg")), deep);
  const std::string tree = dir.write("k.ini", "[File]\nSaveFileName=1\nSubfolders=1\n[Font]\nName=DejaVu Sans\n");
  const Ran walked = runCli(dir, {"batch", "--settings", tree, dir.file("s"), dir.file("s")});
  ASSERT_EQ(walked.status, 0) << walked.err;
  // The top photo was stamped by the first run and is left alone; the deep
  // one is stamped in its own folder, its original kept beside it.
  EXPECT_NE(walked.out.find("1 of 2 photos stamped and saved, 0 not saved, 1 already stamped"), std::string::npos)
      << walked.out;
  EXPECT_EQ(ReadAll(dir.file("s/日/sub/q.bak")), deep);
  EXPECT_EQ(marksIn(ReadAll(dir.file("s/日/sub/q.jpg"))), 1);
  EXPECT_EQ(ReadAll(dir.file("s/p.bak")), top);
}

// Shards of 1, 2 and 3, each set run at once as processes, over a folder
// where several photos share a moment (their names are told apart by
// number), a photo stamped before and a broken one. Each photo's comment
// carries its number in the run, which a shard must tell as the run would.
TEST_F(FolderRuns, ShardsRunAtOnceWriteExactlyTheFilesOfOneRun) {
  std::filesystem::create_directories(dir.file("s/sub"));
  const char* moments[] = {"2024:05:05 12:00:00", "2024:05:05 12:00:00", "2024:05:06 08:00:00", "2024:05:05 12:00:00",
                           "2024:05:06 08:00:00", "2024:05:07 07:07:07", "2024:05:05 12:00:00"};
  for (int i = 0; i < 7; ++i)
    dir.write("s/p" + std::to_string(i) + ".jpg", ExifJpegBytes(200 + 8 * i, 150, moments[i]));
  dir.write("s/sub/q.jpg", ExifJpegBytes(64, 48, "2024:05:05 12:00:00"));
  dir.write("s/broken.jpg", std::string("\xFF\xD8\xFF\xE0 not a photo"));
  const std::string ini = settings("[Comment]\nSelect=1\nComMessage=No.{n}\nFields=1\n");
  std::filesystem::create_directory(dir.file("once"));
  // A photo stamped before is left alone by every run and takes no name.
  ASSERT_EQ(runCli(dir, {"stamp", "--settings", ini, dir.file("s/p3.jpg"), "--out", dir.file("once")}).status, 0);
  std::filesystem::rename(dir.file("once/240505-120000.jpg"), dir.file("s/p3.jpg"));

  const Ran single =
      runCli(dir, {"batch", "--recursive", "--jobs", "2", "--settings", ini, dir.file("s"), dir.file("once")});
  EXPECT_EQ(single.status, 1) << single.err;  // the broken photo
  const std::map<std::string, std::string> expected = filesUnder(dir.file("once"));
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_TRUE(expected.count("240505-120000(2).jpg"));
  ASSERT_TRUE(expected.count("sub/240505-120000.jpg"));

  for (int n = 1; n <= 3; ++n) {
    const std::string out = dir.file("shards" + std::to_string(n));
    std::filesystem::create_directory(out);
    std::vector<std::unique_ptr<CliProcess>> shards;
    for (int k = 0; k < n; ++k)
      shards.push_back(
          std::make_unique<CliProcess>(dir, std::vector<std::string>{"batch", "--recursive", "--jobs", "1", "--shard",
                                                                     std::to_string(k) + "/" + std::to_string(n),
                                                                     "--settings", ini, dir.file("s"), out}));
    int saved = 0;
    for (int k = 0; k < n; ++k) {
      const Ran r = shards[static_cast<std::size_t>(k)]->wait();
      EXPECT_NE(r.status, -2) << n << " shards: shard " << k << " did not end";
      saved += std::stoi(r.out);
      // The broken photo is in exactly one share.
      EXPECT_EQ(r.status, r.err.find("broken.jpg: not saved") != std::string::npos ? 1 : 0) << r.err;
    }
    EXPECT_EQ(saved, 7) << n << " shards";
    const std::map<std::string, std::string> got = filesUnder(out);
    EXPECT_EQ(namesOf(got), namesOf(expected)) << n << " shards";
    EXPECT_TRUE(got == expected) << n << " shards: the bytes differ";
    // Nothing of the plan stays once all shards have ended.
    EXPECT_EQ(filesUnder(out, true).size(), got.size()) << n << " shards";
  }
}

TEST_F(FolderRuns, TheLockAdmitsTheShardsOfOnePlanAndRefusesAnyOtherRun) {
  std::filesystem::create_directory(dir.file("s"));
  for (int i = 0; i < 16; ++i)
    dir.write("s/p" + std::to_string(10 + i) + ".jpg", EncodeJpeg(NoiseBitmap(800, 600, static_cast<uint32_t>(i)), 90));
  std::filesystem::create_directory(dir.file("d"));
  const std::string ini = settings();
  auto shard = [&](const std::string& which) {
    return std::vector<std::string>{"batch",      "--jobs", "1",           "--shard",    which,
                                    "--settings", ini,      dir.file("s"), dir.file("d")};
  };
  CliProcess first(dir, shard("0/2"));
  // Held still once it is stamping, so it keeps the lock however quickly its
  // share would be done.
  ASSERT_TRUE(waitFor([&] { return first.errSoFar().find("Stamping") != std::string::npos; })) << first.errSoFar();
  first.signal(SIGSTOP);
  ASSERT_TRUE(first.outSoFar().empty()) << "the first shard ended before it was held";
  ASSERT_TRUE(std::filesystem::exists(dir.file("d/.tempoink.lock")));
  const Ran alone = runCli(dir, {"batch", "--jobs", "1", "--settings", ini, dir.file("s"), dir.file("d")});
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.err.find("is in use by the runs of plan"), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find("process " + std::to_string(first.pid())), std::string::npos) << alone.err;
  // A shard of another split is another plan.
  const Ran otherPlan = runCli(dir, shard("1/3"));
  EXPECT_EQ(otherPlan.status, 1);
  EXPECT_NE(otherPlan.err.find("is in use by the runs of plan"), std::string::npos) << otherPlan.err;
  const Ran second = runCli(dir, shard("1/2"));
  EXPECT_EQ(second.status, 0) << second.err;
  first.signal(SIGCONT);
  const Ran done = first.wait();
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(std::stoi(done.out) + std::stoi(second.out), 16);
  EXPECT_EQ(filesUnder(dir.file("d"), true).size(), 16u);
}

}  // namespace
}  // namespace tempoink
