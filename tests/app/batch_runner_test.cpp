// The batch runner: photos worked on by several workers are named, shown
// and saved in the order of the list, whatever order they finish in.
#include "app/batch_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/gui_application.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Records what the run shows, in the order it shows it.
class RecordingObserver : public BatchObserver {
 public:
  std::vector<std::string> steps;  // "i label"
  std::vector<int> done;
  std::vector<std::string> messages;
  void StepStarted(int index, BatchStep step, const std::string& name) override {
    steps.push_back(std::to_string(index) + " " + StepLabel(step, name));
  }
  void Message(int, const Failure& message) override { messages.push_back(message.text + " | " + message.detail); }
  void PhotoDone(int index, const JobResult&) override { done.push_back(index); }
};

// Makes the first photo of the list finish last: its worker starts on it
// only once the second photo is done and the committing thread has looked
// for finished photos since (it breathes before each look), so a runner
// that commits whatever is done first meets the second photo first, every
// time.
class FirstFinishesLast : public RecordingObserver {
 public:
  void WorkerStarting(int index) override {
    if (index != 0) return;
    std::unique_lock<std::mutex> hold(m_lock);
    // Bounded, so a runner that waits for the first photo before starting
    // the second fails the test instead of hanging it.
    secondFinishedFirst = m_changed.wait_for(
        hold, std::chrono::seconds(10), [&] { return m_breathsAtSecond >= 0 && m_breaths >= m_breathsAtSecond + 2; });
  }
  void WorkerFinished(int index) override {
    if (index != 1) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_breathsAtSecond = m_breaths;
    m_changed.notify_all();
  }
  void Breathe() override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_breaths;
    m_changed.notify_all();
  }
  bool secondFinishedFirst = false;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_breaths = 0;
  int m_breathsAtSecond = -1;
};

class ABatchRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  ABatchRun() {
    std::filesystem::create_directory(dir.file("out"));
    settings.Font.Name = "DejaVu Sans";
    settings.DateTimeWhen = DateSource::Embedded;
    settings.FileSaveFileName = SaveNaming::DateName;  // one date: names by order
    for (int i = 0; i < 4; ++i)
      items.push_back(
          {dir.write("p" + std::to_string(i) + ".jpg", ExifJpegBytes(40 + 8 * i, 32)), dir.file("out") + "/", i});
  }
  BatchRunner runner(int jobs) {
    JobContext context;
    context.settings = std::make_shared<const AppSettings>(settings);
    return BatchRunner(StampJob(context), ledger, jobs);
  }
  int widthOf(const std::string& name) { return JpegImage::FromFile(dir.file("out/" + name)).Decode().Width(); }

  TempDir dir;
  AppSettings settings;
  SaveLedger ledger;
  std::vector<BatchItem> items;
};

TEST_F(ABatchRun, CommitsInTheOrderOfTheListWhenTheFirstPhotoFinishesLast) {
  FirstFinishesLast observer;
  const BatchSummary summary = runner(2).Run(items, observer);
  ASSERT_TRUE(observer.secondFinishedFirst);
  EXPECT_EQ(summary.processed, 4);
  EXPECT_EQ(observer.done, (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(observer.steps.size(), 12u);
  EXPECT_EQ(observer.steps[0], "0 Load from p0.jpg");
  EXPECT_EQ(observer.steps[2], "0 Save to 030405-060708.jpg");
  EXPECT_EQ(observer.steps[5], "1 Save to 030405-060708(1).jpg");
  // The first photo of the list took the first name.
  EXPECT_EQ(widthOf("030405-060708.jpg"), 40);
  EXPECT_EQ(widthOf("030405-060708(1).jpg"), 48);
  EXPECT_EQ(widthOf("030405-060708(3).jpg"), 64);
}

TEST_F(ABatchRun, SaysWhyAPhotoWasNotSavedAndGoesOn) {
  items[1].source = dir.write("broken.jpg", std::string("not a photo"));
  RecordingObserver observer;
  const BatchSummary summary = runner(1).Run(items, observer);
  EXPECT_EQ(summary.processed, 3);
  ASSERT_EQ(summary.notSaved.size(), 1u);
  EXPECT_EQ(summary.notSaved[0].source, items[1].source);
  EXPECT_EQ(summary.notSaved[0].why.kind, FailureKind::CannotRead);
  EXPECT_FALSE(summary.notSaved[0].why.detail.empty());
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0].rfind(items[1].source + " を読み込めません | ", 0), 0u) << observer.messages[0];
  // A photo that did not load is neither stamped nor saved.
  EXPECT_EQ(observer.steps[3], "1 Load from broken.jpg");
  EXPECT_EQ(observer.steps[4], "2 Load from p2.jpg");
}

TEST_F(ABatchRun, StartsNoPhotoAfterAnUncompressedSaveFoundNoRoom) {
  settings.JpegQuality = OutputQuality::Bmp;
  for (BatchItem& item : items) item.destination = dir.file("missing") + "/";
  RecordingObserver observer;
  const BatchSummary summary = runner(1).Run(items, observer);
  EXPECT_EQ(summary.processed, 0);
  EXPECT_EQ(summary.notSaved.size(), 1u);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(observer.done, std::vector<int>{0});
}

}  // namespace
}  // namespace tempoink
