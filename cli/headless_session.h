#pragma once
// A photo session without windows: settings from an INI file (never written
// back), messages on a stream, and what the commands show printed as lines.

#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/photo_session.h"
#include "app/settings.h"
#include "platform/ui_seam.h"

namespace tempoink {

// The settings of a headless command: from the file given, which must be
// there, else from the program's own settings file (defaults when it is
// missing). Nothing, with the reason written to err, when the file given
// cannot be used.
std::optional<AppSettings> LoadCommandSettings(const std::string& given, const std::string& command, std::ostream& err);

// Answers the save dialog with a fixed folder and the proposed name, and
// passes every message to the stream.
class HeadlessUi : public StreamUi {
 public:
  explicit HeadlessUi(std::ostream& err) : StreamUi(err) {}
  std::string saveFolder;  // with its trailing separator
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override {
    return FileDialogResult{saveFolder + request.fileName, request.filterIndex};
  }
};

// Status notes printed on the stream.
class NoteView : public SessionView {
 public:
  explicit NoteView(std::ostream& err) : m_err(err) {}
  void StatusNote(const std::string& text) override { m_err << "tempoink-cli: " << text << "\n"; }

 protected:
  std::ostream& m_err;
};

// Set by Ctrl+C; the batch reads it between files.
extern volatile std::sig_atomic_t g_interrupted;

}  // namespace tempoink
