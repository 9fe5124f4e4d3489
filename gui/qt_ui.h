#pragma once
// The message boxes and file dialogs of the desktop program.

#include <QStringList>

#include "platform/ui_seam.h"

class QWidget;

namespace tempoink {

class QtUi : public UiSeam {
 public:
  // Boxes are owned by the main window once it exists.
  void SetOwner(QWidget* owner) { m_owner = owner; }

  // The detail goes into the box's details, shown on request.
  MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                       const std::string& detail = {}) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
  std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
  std::optional<uint32_t> PickColor(uint32_t initial) override;
  bool OpenUrl(const std::string& url) override;

 private:
  std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request, bool save);
  QWidget* m_owner = nullptr;
};

// "Name (*.a;*.b)|*.a;*.b|..." as Qt's filter list.
QStringList QtFilters(const std::string& filter);

}  // namespace tempoink
