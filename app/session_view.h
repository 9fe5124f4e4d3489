#pragma once
// What the photo session shows while it works: the main window implements
// it; a headless run uses the silent default. Texts are UTF-8.

#include <string>

namespace tempoink {

class SessionView {
 public:
  virtual ~SessionView() = default;

  virtual void SetCaption(const std::string& /*text*/) {}
  virtual void SetStatusPanel(int /*index*/, const std::string& /*text*/) {}
  // Clears the view's picture (a failed or starting load).
  virtual void ClearPicture() {}
  // Redraws the view from the working image by the display type.
  virtual void RefreshView() {}
  virtual void ScrollToStampCorner() {}
  // Repaints the picture control (after a question box went away).
  virtual void RepaintPicture() {}
  // The busy cursor: shown until the matching EndBusy restores the one before.
  virtual void BeginBusy() {}
  virtual void EndBusy() {}
  virtual void SetNavButtons(bool /*top*/, bool /*prev*/, bool /*next*/, bool /*last*/) {}
  // The stamp, folder-batch and rotation buttons.
  virtual void SetPhotoCommandsEnabled(bool /*enabled*/) {}
  // The comment choice's dependent controls (the choice may not have changed).
  virtual void CommentSelChanged() {}
  // The comment list's cells changed under it.
  virtual void CommentListChanged() {}
  // A short notice on the status bar (a save done another way than asked).
  virtual void StatusNote(const std::string& /*text*/) {}
  // What a save wrote, for the status bar: where and under which name, the
  // original's backup and the notes of the save.
  virtual void SaveReported(const std::string& /*text*/) {}
  // Lets pending window messages run (long commands call it between steps).
  virtual void ProcessEvents() {}

  // Rotation: both rotation buttons off, the busy cursor, and the status bar
  // a single text; at the end the panels, the buttons and the default arrow.
  virtual void BeginRotation() {}
  virtual void RotationProgress(const std::string& /*bar*/) {}
  virtual void EndRotation() {}

  // The folder batch's progress window.
  virtual void ShowProgress(int /*maximum*/) {}
  virtual void Progress(const std::string& /*label*/, int /*position*/) {}
  virtual void HideProgress() {}
};

}  // namespace tempoink
