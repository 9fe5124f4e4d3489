/*
 * Test fixture for PhotoSession. RecordingView implements SessionView by storing each call in
 * public fields, and a ScriptedUi supplies the answers a test queues before acting. The settings
 * start with the open and save folders set to the temporary folder. The session reads the clock
 * member through a lambda at each call, so a test can change the time after construction. session
 * is declared last, so it is destroyed before the settings, UI and view it was built over.
 */
#pragma once
// A photo session with scripted answers and a view that records what it was
// told, over a folder of its own.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/gui_application.h"
#include "app/photo_session.h"
#include "platform/path_text.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace tempoink::test {

class RecordingView : public SessionView {
 public:
  std::string caption;
  std::map<int, std::string> panels;
  int clears = 0, refreshes = 0, scrolls = 0, busy = 0, maxBusy = 0;
  bool nav[4] = {false, false, false, false};
  bool photoCommands = false;
  std::vector<std::string> rotationBars;
  int rotationsEnded = 0;
  std::vector<std::pair<std::string, int>> progress;
  int progressMaximum = 0;
  std::function<void()> onProcessEvents;
  std::vector<std::string> notes;
  std::vector<std::string> saves;

  void SetCaption(const std::string& t) override { caption = t; }
  void SetStatusPanel(int i, const std::string& t) override { panels[i] = t; }
  void ClearPicture() override { ++clears; }
  void RefreshView() override { ++refreshes; }
  void ScrollToStampCorner() override { ++scrolls; }
  // busy counts the BeginBusy calls not yet ended, and maxBusy records their deepest nesting.
  // Tests check that busy is back to 0 after a load.
  void BeginBusy() override { maxBusy = std::max(maxBusy, ++busy); }
  void EndBusy() override { --busy; }
  // Indexes 0 and 1 are the moves back and 2 and 3 the moves forward, as the navigation tests show
  // at the first and last photo.
  void SetNavButtons(bool a, bool b, bool c, bool d) override { nav[0] = a, nav[1] = b, nav[2] = c, nav[3] = d; }
  void SetPhotoCommandsEnabled(bool e) override { photoCommands = e; }
  void RotationProgress(const std::string& bar) override { rotationBars.push_back(bar); }
  void EndRotation() override { ++rotationsEnded; }
  void ShowProgress(int maximum) override { progressMaximum = maximum; }
  void Progress(const std::string& label, int position) override { progress.emplace_back(label, position); }
  void StatusNote(const std::string& text) override { notes.push_back(text); }
  void SaveReported(const std::string& text) override { saves.push_back(text); }
  // A hook that lets a test act while the session yields, such as requesting a cancel in the
  // middle of a batch.
  void ProcessEvents() override {
    if (onProcessEvents) onProcessEvents();
  }
};

class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }

  SessionTest() {
    settings.FileOpenFolder = dir.path();
    settings.FileSaveFolder = dir.path();
    settings.Font.Name = "DejaVu Sans";
    session = std::make_unique<PhotoSession>(settings, ui, view, [this] { return clock; });
  }

  // Opens a file as the open dialog does.
  void open(const std::string& path) { session->OpenFile(path); }

  std::string writeJpeg(const std::string& name, int w, int h) { return dir.write(name, JpegBytes(w, h)); }

  TempDir dir;
  AppSettings settings;
  ScriptedUi ui;
  RecordingView view;
  TDateTime clock = EncodeDateTime({1998, 1, 1, 23, 59, 59}).value();
  std::unique_ptr<PhotoSession> session;
};

}  // namespace tempoink::test
