// A watched folder as a separate process: photos present at start, copied
// in, moved in and written in two halves seconds apart are each stamped
// once and whole; a restart stamps only what is new; SIGTERM and Ctrl+C end
// it with a summary and status 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/jpeg_codec.h"
#include "platform/temp_names.h"
#include "tests/support/cli_process.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;
using namespace std::chrono_literals;

std::vector<std::string> photosIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How far the saved picture is from the source in the left half (the stamp
// stands at the bottom right): a picture read half-way is grey there.
double leftHalfDistance(const std::string& source, const std::string& saved) {
  const Bitmap a = JpegImage::FromFile(source).Decode(1), b = JpegImage::FromFile(saved).Decode(1);
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.Height(); y += 3)
    for (int x = 0; x < a.Width() / 2; x += 3) {
      const uint8_t* p = a.ScanLine(y) + 3 * x;
      const uint8_t* q = b.ScanLine(y) + 3 * x;
      for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
      n += 3;
    }
  return sum / n;
}

class Watching : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"in", "out", "elsewhere"}) std::filesystem::create_directory(dir.file(f));
    settings = dir.write("t.ini", "[File]\nSaveFileName=2\n[Font]\nName=DejaVu Sans\n");
  }
  std::vector<std::string> watchArgs() const {
    return {"watch", "--settle", "1", "--jobs", "2", "--settings", settings, dir.file("in"), dir.file("out")};
  }
  // Waits (bounded) for the watch to say it saved `photo`.
  bool saidSaved(const CliProcess& watch, const std::string& photo) {
    return waitFor([&] { return watch.outSoFar().find(dir.file("in/" + photo) + " -> ") != std::string::npos; }, 30s);
  }
  TempDir dir;
  std::string settings;
};

TEST_F(Watching, StampEachPhotoOnceAndWholeHoweverItArrivesAndEndOnCtrlC) {
  const std::vector<uint8_t> atStart = ExifJpegBytes(320, 240, "2024:08:01 10:00:00");
  dir.write("in/start.jpg", atStart);
  CliProcess watch(dir, watchArgs());
  ASSERT_TRUE(saidSaved(watch, "start.jpg")) << watch.errSoFar();

  // Copied in: written and closed.
  dir.write("in/copied.jpg", ExifJpegBytes(320, 240, "2024:08:01 11:00:00"));
  // Moved in from another folder of the same disk.
  dir.write("elsewhere/moved.jpg", ExifJpegBytes(320, 240, "2024:08:01 12:00:00"));
  std::filesystem::rename(dir.file("elsewhere/moved.jpg"), dir.file("in/moved.jpg"));
  // Written in two halves, three seconds apart, as a slow copy does.
  const std::string whole = ReadAll(dir.write("elsewhere/slow.jpg", EncodeJpeg(NoiseBitmap(480, 360, 7), 90)));
  {
    std::ofstream slow(dir.file("in/slow.jpg"), std::ios::binary);
    slow << whole.substr(0, whole.size() / 2) << std::flush;
    std::this_thread::sleep_for(3s);
    slow << whole.substr(whole.size() / 2);
  }
  ASSERT_TRUE(saidSaved(watch, "copied.jpg")) << watch.errSoFar();
  ASSERT_TRUE(saidSaved(watch, "moved.jpg")) << watch.errSoFar();
  ASSERT_TRUE(saidSaved(watch, "slow.jpg")) << watch.errSoFar();
  std::this_thread::sleep_for(1500ms);  // anything more would be said by now
  watch.signal(SIGINT);
  const Ran r = watch.wait(30s);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find(dir.file("in/start.jpg") + " -> " + dir.file("out/240801-100000.jpg") + "\n"), 0u) << r.out;
  EXPECT_NE(r.out.find("4 photos stamped and saved, 0 not saved, stopped by request"), std::string::npos) << r.out;
  // Each once: four outputs, no numbered second copy of any.
  const std::vector<std::string> outputs = photosIn(dir.file("out"));
  ASSERT_EQ(outputs.size(), 4u) << r.out;
  for (const std::string& name : outputs) EXPECT_EQ(marksIn(ReadAll(dir.file("out/" + name))), 1) << name;
  const std::string slowOutput = dir.file("out/" + outputs.back());  // no Exif date: the file's time sorts last
  EXPECT_LT(leftHalfDistance(dir.file("elsewhere/slow.jpg"), slowOutput), 12.0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/240801-110000.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/240801-120000.jpg")));
  // The sources are as they came.
  EXPECT_EQ(ReadAll(dir.file("in/slow.jpg")), whole);
}

TEST_F(Watching, TakesNoBmpOutputOfItsOwnAgainInTheFolderItWatches) {
  // BMP outputs carry no mark: the watch knows them as it wrote them, and a
  // watch started again from its journal.
  const std::string bmp = dir.write("bmp.ini", "[File]\nSaveFileName=0\n[JPEG]\nQuality=4\n[Font]\nName=DejaVu Sans\n");
  const std::vector<std::string> args = {"watch", "--settle",     "1",           "--jobs", "1", "--settings",
                                         bmp,     dir.file("in"), dir.file("in")};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first watch" : "watch started again");
    CliProcess watch(dir, args);
    if (run == 0) {
      dir.write("in/a.jpg", ExifJpegBytes(320, 240, "2024:08:01 10:00:00"));
      ASSERT_TRUE(saidSaved(watch, "a.jpg")) << watch.errSoFar();
    }
    std::this_thread::sleep_for(3500ms);  // settled after a second: it would be taken by now
    watch.signal(SIGINT);
    const Ran r = watch.wait(30s);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("a.bmp -> "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::to_string(1 - run) + " photos stamped and saved"), std::string::npos) << r.out;
  }
  EXPECT_EQ(photosIn(dir.file("in")), (std::vector<std::string>{"a.bmp", "a.jpg"}));
}

TEST_F(Watching, ARestartStampsWhatArrivedMeanwhileAndNothingTwice) {
  dir.write("in/a.jpg", ExifJpegBytes(320, 240, "2024:09:09 09:09:09"));
  {
    CliProcess first(dir, watchArgs());
    ASSERT_TRUE(saidSaved(first, "a.jpg")) << first.errSoFar();
    first.signal(SIGTERM);
    const Ran r = first.wait(30s);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Arrived while no watch ran, with the same moment as the first.
  dir.write("in/b.jpg", ExifJpegBytes(360, 240, "2024:09:09 09:09:09"));
  CliProcess second(dir, watchArgs());
  ASSERT_TRUE(saidSaved(second, "b.jpg")) << second.errSoFar();
  std::this_thread::sleep_for(1500ms);
  second.signal(SIGINT);
  const Ran r = second.wait(30s);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find(dir.file("in/a.jpg")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 photos stamped and saved, 0 not saved"), std::string::npos) << r.out;
  EXPECT_EQ(photosIn(dir.file("out")), (std::vector<std::string>{"240909-090909(1).jpg", "240909-090909.jpg"}));
  EXPECT_EQ(JpegImage::FromFile(dir.file("out/240909-090909(1).jpg")).Width(), 360);
}

TEST_F(Watching, AnUnreadablePhotoIsSaidOnceAndStampedWhenItIsMendedInAWatchWithSubfolders) {
  std::filesystem::create_directories(dir.file("in/夏祭り"));
  CliProcess watch(dir,
                   {"watch", "--recursive", "--settle", "1", "--settings", settings, dir.file("in"), dir.file("out")});
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir.file("out/.tempoink.lock")); }));
  std::this_thread::sleep_for(300ms);
  dir.write("in/夏祭り/broken.jpg", std::string("\xFF\xD8\xFF\xE0 not yet"));
  ASSERT_TRUE(waitFor([&] { return watch.errSoFar().find("broken.jpg: not saved") != std::string::npos; }, 30s));
  std::this_thread::sleep_for(2500ms);  // unchanged: not tried, not said again
  // A folder made while watching, with a photo in it.
  std::filesystem::create_directories(dir.file("in/夏祭り/day2"));
  dir.write("in/夏祭り/day2/new.jpg", ExifJpegBytes(320, 240, "2024:08:02 20:00:00"));
  ASSERT_TRUE(saidSaved(watch, "夏祭り/day2/new.jpg")) << watch.errSoFar();
  dir.write("in/夏祭り/broken.jpg", ExifJpegBytes(320, 240, "2024:08:02 21:00:00"));
  ASSERT_TRUE(saidSaved(watch, "夏祭り/broken.jpg")) << watch.errSoFar();
  watch.signal(SIGTERM);
  const Ran r = watch.wait(30s);
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t said = 0;
  for (std::size_t at = r.err.find("broken.jpg: not saved:"); at != std::string::npos;
       at = r.err.find("broken.jpg: not saved:", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/夏祭り/day2/240802-200000.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/夏祭り/240802-210000.jpg")));
  EXPECT_NE(r.out.find("2 photos stamped and saved, 0 not saved"), std::string::npos) << r.out;
}

TEST_F(Watching, SigtermDuringAWatchFinishesThePhotosUnderWayAndLeavesNothingHalfWritten) {
  for (int i = 0; i < 12; ++i)
    dir.write("in/p" + std::to_string(10 + i) + ".jpg",
              EncodeJpeg(NoiseBitmap(1200, 900, static_cast<uint32_t>(i)), 92));
  CliProcess watch(dir,
                   {"watch", "--settle", "0", "--jobs", "2", "--settings", settings, dir.file("in"), dir.file("out")});
  ASSERT_TRUE(waitFor([&] { return !photosIn(dir.file("out")).empty(); }, 60s));
  watch.signal(SIGTERM);
  const Ran r = watch.wait(60s);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("stopped by request"), std::string::npos) << r.out;
  const std::vector<std::string> outputs = photosIn(dir.file("out"));
  EXPECT_NE(r.out.find(std::to_string(outputs.size()) + " photos stamped and saved"), std::string::npos) << r.out;
  for (const std::string& name : outputs) {
    EXPECT_EQ(marksIn(ReadAll(dir.file("out/" + name))), 1) << name;
    EXPECT_NO_THROW(JpegImage::FromFile(dir.file("out/" + name)).Decode()) << name;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.file("out")))
    EXPECT_NE(e.path().filename().string().rfind(std::string(kTemporaryPrefix), 0), 0u) << e.path();
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/.tempoink.lock")));
}

}  // namespace
}  // namespace tempoink
