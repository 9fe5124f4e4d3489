/*
 * Writes each message as one line on the given stream, with carriage returns turned into newlines,
 * and declines every question and dialog.
 */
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

MsgAnswer StreamUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon,
                               const std::string& detail) {
  m_out << title << ": " << lines(text);
  if (!detail.empty()) m_out << " (" << lines(detail) << ")";
  m_out << "\n";
  m_out.flush();
  // Nobody can answer, so a Yes/No box gets No and any other box gets OK.
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

void StreamUi::ShowMessage(const std::string& text) {
  m_out << "Tempoink: " << lines(text) << "\n";
  m_out.flush();
}

// Errors go out exactly as notices do.
void StreamUi::ShowError(const std::string& text) {
  m_out << "Tempoink: " << lines(text) << "\n";
  m_out.flush();
}

// Both file dialogs return nothing, as a cancel would.
std::optional<FileDialogResult> StreamUi::OpenFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<FileDialogResult> StreamUi::SaveFile(const FileDialogRequest&) { return std::nullopt; }

}  // namespace tempoink
