/*
 * Tests the folder watch: a helper gathers the file paths it reports within about a second, and
 * one test checks that files written, moved in, hard-linked or symlinked into a watched folder are
 * reported, while a file still open is reported only once closed.
 */
#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

// The paths of the files (not folders) the watch tells of within about a
// second.
std::set<std::string> filesTold(FolderWatch& watch) {
  std::set<std::string> told;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Each wait gives up after 100 ms, so the loop always runs the full second; folder and overflow
  // events are dropped.
  while (std::chrono::steady_clock::now() < end)
    for (const FolderEvent& e : watch.Wait(100))
      if (!e.folder && !e.overflow) told.insert(e.path);
  return told;
}

TEST(AFolderWatch, TellsOfFilesWrittenMovedInAndLinkedInButNotOfAFileStillOpen) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("in"));
  const std::string photo = dir.write("elsewhere.jpg", "a photo");
  const std::string moving = dir.write("moving.jpg", "another photo");
  FolderWatch watch;
  ASSERT_EQ(watch.Problem(), "");
  const std::string in = dir.file("in") + "/";
  // The watched path ends in a slash, and the expected paths are this string plus a name, so
  // reported paths must keep that spelling.
  ASSERT_EQ(watch.Add(in), "");

  std::ofstream open(in + "open.jpg");  // made, and still being written
  open << "half";
  open.flush();
  dir.write("in/written.jpg", "whole");
  std::filesystem::rename(moving, in + "moved.jpg");
  ASSERT_EQ(::link(photo.c_str(), (in + "hard.jpg").c_str()), 0);
  std::filesystem::create_symlink(photo, in + "soft.jpg");
  EXPECT_EQ(filesTold(watch),
            (std::set<std::string>{in + "written.jpg", in + "moved.jpg", in + "hard.jpg", in + "soft.jpg"}));
  open.close();
  // Closing the stream is what lets open.jpg be told; the first gathering expected it absent.
  EXPECT_EQ(filesTold(watch), std::set<std::string>{in + "open.jpg"});
}

}  // namespace
}  // namespace tempoink
