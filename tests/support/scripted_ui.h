#pragma once
// The message and dialog seam as tests drive it: it records what was shown
// and answers from queues.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_seam.h"

namespace tempoink::test {

class ScriptedUi : public UiSeam {
 public:
  struct Shown {
    std::string kind;  // "box", "message", "error", "open", "save", "color"
    std::string text;  // the message text, or the dialog's initial folder
    std::string title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Information;
    FileDialogRequest request;
    std::string detail;  // a box's reason in the words of what failed
  };
  std::vector<Shown> shown;
  // The first and the last thing shown; when nothing was, an entry that
  // says so (a test then fails on what it compares, and never reads past
  // the list).
  const Shown& First() const { return shown.empty() ? nothing() : shown.front(); }
  const Shown& Last() const { return shown.empty() ? nothing() : shown.back(); }
  std::deque<MsgAnswer> answers;                            // for Yes/No boxes; No when empty
  std::deque<std::optional<FileDialogResult>> fileAnswers;  // cancelled when empty
  std::deque<std::optional<uint32_t>> colorAnswers;         // cancelled when empty
  bool browserAvailable = true;
  std::vector<std::string> openedUrls;

  MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                       const std::string& detail = {}) override {
    record("box", text, title, buttons, icon, {}, detail);
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (answers.empty()) return MsgAnswer::No;
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowMessage(const std::string& text) override { record("message", text, "Tempoink"); }
  void ShowError(const std::string& text) override {
    record("error", text, "Tempoink", MsgButtons::Ok, MsgIcon::Error);
  }
  std::optional<FileDialogResult> OpenFile(const FileDialogRequest& r) override { return nextFile("open", r); }
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest& r) override { return nextFile("save", r); }
  std::optional<uint32_t> PickColor(uint32_t initial) override {
    record("color", std::to_string(initial), "");
    if (colorAnswers.empty()) return std::nullopt;
    const auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
  }
  bool OpenUrl(const std::string& url) override {
    openedUrls.push_back(url);
    return browserAvailable;
  }

 private:
  static const Shown& nothing() {
    static const Shown none{"(nothing shown)", {}, {}, MsgButtons::Ok, MsgIcon::Information, {}, {}};
    return none;
  }
  void record(const char* kind, const std::string& text, const std::string& title, MsgButtons buttons = MsgButtons::Ok,
              MsgIcon icon = MsgIcon::Information, const FileDialogRequest& request = {},
              const std::string& detail = {}) {
    Shown s;
    s.kind = kind;
    s.text = text;
    s.title = title;
    s.buttons = buttons;
    s.icon = icon;
    s.request = request;
    s.detail = detail;
    shown.push_back(std::move(s));
  }
  std::optional<FileDialogResult> nextFile(const char* kind, const FileDialogRequest& request) {
    record(kind, request.initialFolder, request.title, MsgButtons::Ok, MsgIcon::Information, request);
    if (fileAnswers.empty()) return std::nullopt;
    const auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
  }
};

}  // namespace tempoink::test
