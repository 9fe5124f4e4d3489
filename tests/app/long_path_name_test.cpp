/*
 * Tests for the path helpers, the folder list and the view geometry, each built from fresh input
 * with no shared state. LongPathName is checked against real files in a temporary folder, and
 * against paths it cannot look up, which must come back unchanged. FolderPart and NamePart split a
 * path at the last separator. FolderList reads a folder into a list of photo names.
 * ComputeViewGeometry is traced with worked sizes for reduction, stretching, full size and the
 * mode that shows nothing.
 */
#include "app/long_path_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/folder_list.h"
#include "app/view_geometry.h"
#include "platform/path_text.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

TEST(LongPathName, SpellsEachComponentAsTheListingDoes) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("Photos/Trip"));
  dir.write("Photos/Trip/IMG_0001.JPG", "x");
  EXPECT_EQ(LongPathName(dir.file("Photos/Trip/IMG_0001.JPG")), dir.file("Photos/Trip/IMG_0001.JPG"));
  // The doubled separator comes back as one, matching the listed path.
  EXPECT_EQ(LongPathName(dir.file("Photos//Trip/IMG_0001.JPG")), dir.file("Photos/Trip/IMG_0001.JPG"));
}

TEST(LongPathName, KeepsWhatCannotBeLookedUp) {
  EXPECT_EQ(LongPathName("relative/missing.jpg"), "relative/missing.jpg");
  EXPECT_EQ(LongPathName("photo.jpg"), "photo.jpg");
  // A path starting with two separators is returned exactly as given.
  EXPECT_EQ(LongPathName("//server/share/a.jpg"), "//server/share/a.jpg");
  EXPECT_EQ(LongPathName("/no-such-folder-here/a.jpg"), "/no-such-folder-here/a.jpg");
}

TEST(PathParts, SplitAtTheLastSeparator) {
  EXPECT_EQ(FolderPart("/a/b/c.jpg"), "/a/b/");
  EXPECT_EQ(NamePart("/a/b/c.jpg"), "c.jpg");
  EXPECT_EQ(FolderPart("c.jpg"), "");
  EXPECT_EQ(NamePart("c.jpg"), "c.jpg");
}

TEST(AFolderList, ListsPhotosSortedWithoutRegardToCase) {
  TempDir dir;
  for (const char* name : {"b.JPG", "a.jpg", "c.bmp", "d.jpeg", "e.png", ".hidden.jpg", "notes.txt"})
    dir.write(name, "x");
  std::filesystem::create_directory(dir.file("folder.jpg"));
  FolderList list;
  list.Read(dir.path());
  // The hidden file, the PNG, the text file and the folder named folder.jpg are all left out. The
  // IndexOf lookup ignores case, so B.jpg finds b.JPG.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a.jpg", "b.JPG", "c.bmp", "d.jpeg"}));
  EXPECT_EQ(list.IndexOf("B.jpg"), 1);
  EXPECT_EQ(list.IndexOf("e.png"), -1);
  // Reading a missing folder empties the list that the previous Read filled.
  list.Read(dir.file("missing/"));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TheView, ReducesA1600By1200PhotoToAQuarterInThe551By347Area) {
  // The smallest whole divisor that fits both sides is 4, since 1200/3 = 400 exceeds 347. That
  // gives 1600/4 = 400 and 1200/4 = 300. Centring gives (551 - 400) / 2 = 75 and (347 - 300) / 2 =
  // 23 with halves dropped, and the text is 100/4.
  const ViewGeometry g = ComputeViewGeometry(2, 1600, 1200, 551, 347);
  EXPECT_EQ(g.scale, 4);
  EXPECT_EQ(g.scaleText, "25");
  EXPECT_EQ(g.width, 400);
  EXPECT_EQ(g.height, 300);
  EXPECT_EQ(g.left, 75);
  EXPECT_EQ(g.top, 23);
}

struct FitCase {
  int W, H, CW, CH, left, top, width, height;
  const char* text;
};

TEST(TheView, FitsByTheWiderSide) {
  // Mode 1 scales by the tighter ratio. For 1600x1200 that is 347/1200: width 462.67 becomes 462,
  // left (551 - 462) / 2 = 44, text 28. For 1000x100 the width binds: height 55 and top (347 - 55)
  // / 2 = 146.
  const FitCase cases[] = {{1600, 1200, 551, 347, 44, 0, 462, 347, "28"},
                           {320, 240, 551, 347, 44, 0, 462, 347, "144"},
                           {1000, 100, 551, 347, 0, 146, 551, 55, "55"}};
  for (const FitCase& c : cases) {
    const ViewGeometry g = ComputeViewGeometry(1, c.W, c.H, c.CW, c.CH);
    EXPECT_TRUE(g.stretched);
    EXPECT_EQ(g.left, c.left);
    EXPECT_EQ(g.top, c.top);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.scaleText, c.text);
  }
}

TEST(TheView, KeepsAPhotoAsLargeAsTheViewAtFullSizeAndShowsNothingForDummy) {
  EXPECT_EQ(ComputeViewGeometry(2, 551, 347, 551, 347).scale, 1);
  // One pixel over the width already needs a divisor of 2. For 4000x3000 in 500x375 the divisor is
  // 8, shown as 12.5.
  EXPECT_EQ(ComputeViewGeometry(2, 552, 347, 551, 347).scale, 2);
  EXPECT_EQ(ComputeViewGeometry(2, 4000, 3000, 500, 375).scaleText, "12.5");
  EXPECT_FALSE(ComputeViewGeometry(3, 100, 100, 551, 347).shown);
  EXPECT_EQ(ComputeViewGeometry(3, 100, 100, 551, 347).scaleText, "");
  // No client area: full size rather than a division by zero.
  EXPECT_EQ(ComputeViewGeometry(2, 100, 100, 0, 0).scale, 1);
  EXPECT_EQ(ComputeViewGeometry(0, 100, 80, 551, 347).scaleText, "100");
}

}  // namespace
}  // namespace tempoink
