#include "platform/ui_seam.h"

namespace tempoink {
namespace {

// Message texts separate lines with a carriage return alone.
std::string lines(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

}  // namespace

MsgAnswer StreamUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon) {
  m_out << title << ": " << lines(text) << "\n";
  m_out.flush();
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

void StreamUi::ShowMessage(const std::string& text) {
  m_out << "Tempoink: " << lines(text) << "\n";
  m_out.flush();
}

void StreamUi::ShowError(const std::string& text) {
  m_out << "Tempoink: " << lines(text) << "\n";
  m_out.flush();
}

std::optional<FileDialogResult> StreamUi::OpenFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<FileDialogResult> StreamUi::SaveFile(const FileDialogRequest&) { return std::nullopt; }

MsgAnswer ScriptedUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) {
  shown.push_back({"box", text, title, buttons, icon, {}});
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  if (answers.empty()) return MsgAnswer::No;
  MsgAnswer a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptedUi::ShowMessage(const std::string& text) { shown.push_back({"message", text, "Tempoink", {}, {}, {}}); }

void ScriptedUi::ShowError(const std::string& text) {
  shown.push_back({"error", text, "Tempoink", MsgButtons::Ok, MsgIcon::Error, {}});
}

std::optional<FileDialogResult> ScriptedUi::nextFile(const char* kind, const FileDialogRequest& request) {
  shown.push_back({kind, request.initialFolder, request.title, {}, {}, request});
  if (fileAnswers.empty()) return std::nullopt;
  auto a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

std::optional<FileDialogResult> ScriptedUi::OpenFile(const FileDialogRequest& r) { return nextFile("open", r); }
std::optional<FileDialogResult> ScriptedUi::SaveFile(const FileDialogRequest& r) { return nextFile("save", r); }

std::optional<uint32_t> ScriptedUi::PickColor(uint32_t initial) {
  shown.push_back({"color", std::to_string(initial), "", {}, {}, {}});
  if (colorAnswers.empty()) return std::nullopt;
  auto a = colorAnswers.front();
  colorAnswers.pop_front();
  return a;
}

bool ScriptedUi::OpenUrl(const std::string& url) {
  openedUrls.push_back(url);
  return browserAvailable;
}

}  // namespace tempoink
