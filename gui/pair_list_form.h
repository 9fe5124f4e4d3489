#pragma once
// The comment list window: a grid of file names and comments, paired by
// position with the folder list, loaded from and saved to text files.

#include <QWidget>
#include <functional>
#include <string>

#include "app/comment_list.h"
#include "platform/ui_seam.h"

class QTableWidget;
class QToolButton;
class QStatusBar;

namespace tempoink {

class IniFile;

class TPairListForm : public QWidget {
  Q_OBJECT
 public:
  struct Env {
    CommentList* list = nullptr;
    std::function<std::vector<std::string>()> folderNames;  // the folder list's names
    std::function<std::string()> dialogFolder;              // where the file dialogs start
    std::string settingsPath;
    UiSeam* ui = nullptr;
  };
  explicit TPairListForm(Env env, QWidget* parent = nullptr);

  void FormCreate();
  void FormDestroy();
  // Its keys, into the settings the main window writes at the end.
  void WriteSettingsTo(IniFile& ini) const;
  void ListLoadBtnClick();
  void ListSaveBtnClick();
  void AcBtnClick();
  void ComExitBtnClick();
  // The cells follow the list after a change made elsewhere (a reset).
  void Refill();

  QTableWidget* PairGrid;
  QToolButton *ListLoadBtn, *ListSaveBtn, *AcBtn, *ComExitBtn;
  QWidget* Space;
  QStatusBar* StatusBar1;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow();
  void FormResize();
  void fitColumns();
  // Both list dialogs start where the main window's open dialog starts.
  FileDialogRequest listDialogRequest() const;

  Env m_env;
  bool m_filling = false;
  int m_namesWidth = 110;  // what the longest name asks for
};

// The name the save dialog proposes for the list of a folder's photos: the
// folder's own name with ".txt".
std::string ProposedListName(const std::string& folder);

}  // namespace tempoink
