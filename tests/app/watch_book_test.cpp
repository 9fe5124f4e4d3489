// The watched folder's book of photos: a photo is taken once it has stayed
// the same for the settle time, once; an unreadable one again only when it
// changes.
#include "app/watch_book.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

using namespace std::chrono_literals;

class Book : public ::testing::Test {
 protected:
  // Wraps Ready with a lookup into files. A path not there gives nullopt, as a file gone from disk
  // does, and any other path gives its current snapshot. The paths come back in Ready's order.
  std::vector<std::string> ready(WatchBook::Clock::time_point at) {
    std::vector<std::string> paths;
    for (const WatchBook::ReadyPhoto& p :
         book.Ready(at, [this](const std::string& path) -> std::optional<FileSnapshot> {
           const auto it = files.find(path);
           if (it == files.end()) return std::nullopt;
           return it->second;
         }))
      paths.push_back(p.path);
    return paths;
  }
  // Every snapshot shares id {1, 2}, so in these tests only the size tells one state of a file
  // from another.
  static FileSnapshot sized(int64_t size) {
    FileSnapshot s;
    s.id = {1, 2};
    s.size = size;
    return s;
  }
  // A settle time of two seconds, which the times below are traced against.
  WatchBook book{2000ms};
  std::map<std::string, FileSnapshot> files;
  // Only offsets from t0 matter, since each call is given its time explicitly.
  WatchBook::Clock::time_point t0 = WatchBook::Clock::now();
};

TEST_F(Book, AFileStillGrowingWaitsUntilItHasStayedTheSameForTheSettleTime) {
  files["a.jpg"] = sized(100);
  book.Arrived("a.jpg", files["a.jpg"], t0);
  EXPECT_TRUE(ready(t0 + 1500ms).empty());
  // Seen at 2500 ms, this change restarts the wait from there: 4000 ms is only 1500 ms later, and
  // 4500 ms is the full 2000 ms.
  files["a.jpg"] = sized(200);  // more of it came
  EXPECT_TRUE(ready(t0 + 2500ms).empty());
  EXPECT_TRUE(ready(t0 + 4000ms).empty());
  EXPECT_EQ(ready(t0 + 4500ms), std::vector<std::string>{"a.jpg"});
  EXPECT_FALSE(book.Waiting());
}

TEST_F(Book, APhotoFoundQuietAtStartIsReadyAtOnceAndAPhotoDoneIsNotTakenAgain) {
  files["old.jpg"] = sized(10);
  // The last argument marks a photo already there and quiet at start, so it needs no settle time.
  book.Arrived("old.jpg", files["old.jpg"], t0, true);
  EXPECT_EQ(ready(t0), std::vector<std::string>{"old.jpg"});
  book.Done("old.jpg", files["old.jpg"]);
  // The same snapshot as the one marked done, so it is not taken again.
  book.Arrived("old.jpg", files["old.jpg"], t0 + 10s);
  EXPECT_TRUE(ready(t0 + 20s).empty());
  // Another photo under the same name is new.
  files["old.jpg"] = sized(11);
  // Ready by 33 s, three seconds after it came, which is more than the settle time.
  book.Arrived("old.jpg", files["old.jpg"], t0 + 30s);
  EXPECT_EQ(ready(t0 + 33s), std::vector<std::string>{"old.jpg"});
}

TEST_F(Book, AnUnreadablePhotoIsSaidOnceAndTriedAgainWhenItChanges) {
  files["b.jpg"] = sized(50);
  book.Arrived("b.jpg", files["b.jpg"], t0, true);
  ASSERT_EQ(ready(t0), std::vector<std::string>{"b.jpg"});
  // The first failure returns true, so it is said; the same snapshot failing again returns false.
  EXPECT_TRUE(book.Failed("b.jpg", files["b.jpg"]));
  book.Arrived("b.jpg", files["b.jpg"], t0 + 1s);  // the same file again
  EXPECT_TRUE(ready(t0 + 10s).empty());
  EXPECT_FALSE(book.Failed("b.jpg", files["b.jpg"]));
  files["b.jpg"] = sized(90);
  // No Arrived call here: Ready itself sees the new size and starts the wait, so the photo is
  // ready at 13 s, two seconds later.
  EXPECT_TRUE(ready(t0 + 11s).empty());  // changed: it settles first
  EXPECT_EQ(ready(t0 + 13s), std::vector<std::string>{"b.jpg"});
  EXPECT_TRUE(book.Failed("b.jpg", files["b.jpg"]));
}

TEST_F(Book, PhotosComeOutInTheOrderTheyCameAndAPhotoGoneIsForgotten) {
  for (const char* name : {"z.jpg", "a.jpg", "m.jpg"}) {
    files[name] = sized(5);
    book.Arrived(name, files[name], t0);
  }
  // a.jpg is gone before Ready, so it is dropped, and the rest keep arrival order, not name order.
  files.erase("a.jpg");
  EXPECT_EQ(ready(t0 + 3s), (std::vector<std::string>{"z.jpg", "m.jpg"}));
}

}  // namespace
}  // namespace tempoink
