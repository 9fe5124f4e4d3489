#pragma once
// The one way the program talks to the user outside its own windows: message
// boxes and file dialogs. The desktop program answers through real dialogs,
// a run without a display through standard error, and tests with scripted
// replies (tests/support/scripted_ui.h). Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tempoink {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { Information, Error };
enum class MsgAnswer { Ok, Yes, No };

struct FileDialogRequest {
  std::string title;
  std::string initialFolder;
  std::string fileName;
  std::string filter;   // "Text (*.a;*.b)|*.a;*.b|..."
  int filterIndex = 1;  // 1-based, as the filter entries count
  std::string defaultExt;
  // A check box shown beside the choice (none when its text is empty), and
  // whether it starts checked.
  std::string checkBox = {};
  bool checked = false;
};

struct FileDialogResult {
  std::string path;
  int filterIndex = 1;
  bool checked = false;  // the request's check box as the user left it
};

class UiSeam {
 public:
  virtual ~UiSeam() = default;
  // A modal box with a title, an icon and OK or Yes/No buttons. The text is
  // the program's own message; the detail, when there is one, says why in
  // the words of the library or the system that failed ("Corrupt JPEG data:
  // bad Huffman code"), and is shown apart from it.
  virtual MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                               const std::string& detail = {}) = 0;
  // The plain notice, titled with the application title.
  virtual void ShowMessage(const std::string& text) = 0;
  // The general error box for a failure the command does not handle itself.
  virtual void ShowError(const std::string& text) = 0;
  virtual std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) = 0;
  // The colour dialog, preset to a colour (0x00BBGGRR); nothing when cancelled.
  virtual std::optional<uint32_t> PickColor(uint32_t initial) = 0;
  // Asks the system to open a web address; false when nothing can.
  virtual bool OpenUrl(const std::string& url) = 0;
};

// For a run that nobody watches: every message goes to the stream (its detail
// in brackets after it), a question is answered No and a file dialog is
// cancelled, so nothing can wait forever.
class StreamUi : public UiSeam {
 public:
  explicit StreamUi(std::ostream& out) : m_out(out) {}
  MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                       const std::string& detail = {}) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
  std::optional<uint32_t> PickColor(uint32_t) override { return std::nullopt; }
  bool OpenUrl(const std::string&) override { return false; }

 private:
  std::ostream& m_out;
};

}  // namespace tempoink
