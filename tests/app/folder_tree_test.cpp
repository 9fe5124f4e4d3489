// A batch over a tree of folders and one split into shards: the order of
// the walk, links to folders, the destinations, and the plan the shards
// share.
#include "app/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/shard_plan.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Gathers each folder's relative path, in the walk's order, for a one-line comparison.
std::vector<std::string> relatives(const std::vector<TreeFolder>& tree) {
  std::vector<std::string> out;
  for (const TreeFolder& f : tree) out.push_back(f.relative);
  return out;
}

class FolderTree : public ::testing::Test {
 protected:
  // The tree has folder names in Japanese, a pair differing in case, a hidden folder, a .bmp
  // photo, and a photo in a folder outside the walked root.
  void SetUp() override {
    for (const char* folder :
         {"s/2024/夏祭り/day1", "s/2024/夏祭り/Day2", "s/2024/秋", "s/b", "s/.hidden", "elsewhere"})
      std::filesystem::create_directories(dir.file(folder));
    for (const char* photo : {"s/top.jpg", "s/2024/夏祭り/day1/a.jpg", "s/2024/夏祭り/Day2/B.JPG", "s/2024/秋/c.bmp",
                              "s/.hidden/h.jpg", "elsewhere/e.jpg", "s/b/z.jpg", "s/b/y.jpg"})
      dir.write(photo, JpegBytes(16, 16));
    // A loop back to the top and a way out of the tree: neither is walked.
    std::filesystem::create_directory_symlink(dir.file("s"), dir.file("s/2024/夏祭り/loop"));
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("s/b/out"));
  }
  TempDir dir;
};

// Folders come depth first, each just before its subfolders. "2024/" is listed though it holds no
// photo, and "day1" comes before "Day2", so the order is not plain byte order. The hidden folder
// and both links are left out. Photos inside a folder are sorted, "y" before "z".
TEST_F(FolderTree, WalksEachLevelInTheListsOrderAndFollowsNoLinkToAFolder) {
  const std::vector<TreeFolder> tree = WalkFolderTree(dir.file("s/"));
  EXPECT_EQ(relatives(tree), (std::vector<std::string>{"", "2024/", "2024/夏祭り/", "2024/夏祭り/day1/",
                                                       "2024/夏祭り/Day2/", "2024/秋/", "b/"}));
  EXPECT_EQ(TreePhotoNames(tree),
            (std::vector<std::string>{"top.jpg", "2024/夏祭り/day1/a.jpg", "2024/夏祭り/Day2/B.JPG", "2024/秋/c.bmp",
                                      "b/y.jpg", "b/z.jpg"}));
}

// The destination "s/b/" lies inside the tree, so its folder is not walked and "2024/秋/" ends the
// list. The four planned photos each keep their folder's relative path under "/out/", with their
// place in the list.
TEST_F(FolderTree, LeavesOutTheDestinationInsideTheTreeAndPlansEachOutputUnderItsRelativeFolder) {
  const std::vector<TreeFolder> tree = WalkFolderTree(dir.file("s/"), dir.file("s/b/"));
  EXPECT_EQ(relatives(tree).back(), "2024/秋/");
  const BatchPlan plan = PlanTreeBatch(dir.file("s/"), tree, "/out/");
  ASSERT_EQ(plan.items.size(), 4u);
  EXPECT_EQ(plan.items[1].source, dir.file("s/2024/夏祭り/day1/a.jpg"));
  EXPECT_EQ(plan.items[1].destination, "/out/2024/夏祭り/day1/");
  EXPECT_EQ(plan.items[3].listPosition, 3);
  EXPECT_EQ(PlanDestinations(plan),
            (std::vector<std::string>{"/out/", "/out/2024/夏祭り/day1/", "/out/2024/夏祭り/Day2/", "/out/2024/秋/"}));
}

// An empty result means every folder exists, the intermediate ones included. When a file stands
// where a folder must go, the reason begins with that file's path and a colon.
TEST_F(FolderTree, MakesMissingFoldersAndNamesAFileThatStandsInTheWay) {
  EXPECT_EQ(MakeFolders({dir.file("o/2024/夏祭り/day1/"), dir.file("o/2024/")}), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("o/2024/夏祭り/day1")));
  dir.write("o/file", "x");
  const std::string why = MakeFolders({dir.file("o/file/sub/")});
  EXPECT_EQ(why.rfind(dir.file("o/file") + ":", 0), 0u) << why;
}

// Only "k/n" with 0 <= k < n is accepted. An index equal to the count, a zero count, a sign, a
// missing part or trailing text is refused. Shard 1 of 3 owns position 4 but not 5, which fits
// owning the positions whose remainder by 3 is 1.
TEST(ShardText, ReadsKOfNAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> shard;
  };
  for (const Case& c : std::vector<Case>{{"0/1", {{0, 1}}},
                                         {"2/3", {{2, 3}}},
                                         {"3/3", {}},
                                         {"1/0", {}},
                                         {"-1/2", {}},
                                         {"1", {}},
                                         {"a/2", {}},
                                         {"1/2x", {}},
                                         {"/2", {}}}) {
    const std::optional<Shard> shard = ParseShard(c.text);
    ASSERT_EQ(shard.has_value(), c.shard.has_value()) << c.text;
    if (shard) {
      EXPECT_EQ(std::make_pair(shard->index, shard->count), *c.shard) << c.text;
    }
  }
  const Shard second{1, 3};
  EXPECT_TRUE(second.Owns(4));
  EXPECT_FALSE(second.Owns(5));
}

// The plan is written against one pair of roots and read against another, so every source,
// destination and sameAs path is re-rooted, including a name with a space, a percent sign and a
// line break. An empty output name and a missing leftAlone entry survive the trip.
TEST(PlanText, CarriesEveryNameAndWhyAPhotoIsLeftAloneToAnotherMachinesFolders) {
  NamedPlan plan;
  plan.items = {{"/a/src/x y.jpg", "/a/dst/", 0, "030405-060708.jpg"},
                {"/a/src/夏/%\nodd.jpg", "/a/dst/夏/", 1, "030405-060708(1).jpg"},
                {"/a/src/broken.jpg", "/a/dst/", 2, ""},
                {"/a/src/old.jpg", "/a/dst/", 3, ""},
                {"/a/src/./x y.jpg", "/a/dst/", 4, ""}};
  plan.leftAlone = {std::nullopt, std::nullopt, std::nullopt,
                    SkippedPhoto{"/a/src/old.jpg", SkipReason::AlreadyStamped, {}},
                    SkippedPhoto{"/a/src/./x y.jpg", SkipReason::SameFileAgain, "/a/src/x y.jpg"}};
  const std::string text = PlanText(plan, "/a/src/", "/a/dst/");
  const std::optional<NamedPlan> there = ParsePlanText(text, "/mnt/s/", "/mnt/d/");
  ASSERT_TRUE(there);
  ASSERT_EQ(there->items.size(), 5u);
  EXPECT_EQ(there->items[1].source, "/mnt/s/夏/%\nodd.jpg");
  EXPECT_EQ(there->items[1].destination, "/mnt/d/夏/");
  EXPECT_EQ(there->items[1].outputName, "030405-060708(1).jpg");
  EXPECT_EQ(there->items[1].listPosition, 1);
  EXPECT_EQ(there->items[2].outputName, "");
  EXPECT_FALSE(there->leftAlone[2]);
  ASSERT_TRUE(there->leftAlone[3]);
  EXPECT_EQ(there->leftAlone[3]->why, SkipReason::AlreadyStamped);
  ASSERT_TRUE(there->leftAlone[4]);
  EXPECT_EQ(there->leftAlone[4]->sameAs, "/mnt/s/x y.jpg");
  // Cut short, or naming a path instead of a name: not a plan to follow.
  EXPECT_FALSE(ParsePlanText(text.substr(0, text.size() - 4), "/", "/"));
  std::string escaping = text;
  // 23 is the length of "name:=030405-060708.jpg". The replacement encodes a slash, so the name
  // would climb out of its folder, and the whole plan is refused.
  escaping.replace(escaping.find("name:=030405-060708.jpg"), 23, "name:=..%2Fx.jpg");
  EXPECT_FALSE(ParsePlanText(escaping, "/", "/"));
}

// The first SharePlan call builds and publishes a plan, and the second reads it back instead of
// using its own. The plan file stays until every shard of the count has called ShareDone, and then
// the folder is left empty. A plan file that cannot be read fails with its name and "damaged".
TEST(PlanShare, TheFirstPlanPublishedHoldsForEveryShardAndGoesWhenAllHaveEnded) {
  TempDir dir;
  NamedPlan first;
  first.items = {{dir.file("a.jpg"), dir.path(), 0, "one.jpg"}};
  first.leftAlone = {std::nullopt};
  NamedPlan second = first;
  second.items[0].outputName = "two.jpg";
  int made = 0;
  // The comma operator counts each call of the plan maker before returning the plan, so made shows
  // how many shards built a plan themselves.
  auto share = [&](const NamedPlan& plan) {
    return SharePlan(
        dir.path(), "p1", [&] { return ++made, plan; }, dir.path(), dir.path());
  };
  const Result<NamedPlan> a = share(first);
  const Result<NamedPlan> b = share(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->items[0].outputName, "one.jpg");
  EXPECT_EQ(made, 1);  // the second shard read the plan, naming nothing itself
  ShareDone(dir.path(), "p1", Shard{1, 2});
  EXPECT_TRUE(std::filesystem::exists(dir.file(".tempoink.plan-p1")));
  ShareDone(dir.path(), "p1", Shard{0, 2});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
  dir.write(".tempoink.plan-p2", "tempoink plan 1\n3\n");
  const Result<NamedPlan> damaged = SharePlan(
      dir.path(), "p2", [&] { return first; }, dir.path(), dir.path());
  ASSERT_FALSE(damaged);
  EXPECT_NE(damaged.failure().detail.find(".tempoink.plan-p2: damaged"), std::string::npos);
}

}  // namespace
}  // namespace tempoink
