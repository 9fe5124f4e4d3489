#pragma once
// The read-me viewer: "readme.txt" beside the program, reloaded whenever the
// window becomes active and the file has changed.

#include <QWidget>
#include <string>

#include "platform/ui_seam.h"

class QLabel;
class QPlainTextEdit;
class QStatusBar;

namespace tempoink {

class TReadMeForm : public QWidget {
  Q_OBJECT
 public:
  // Shows the read-me file at readmeFile (code page 932, or UTF-8 after a
  // byte-order mark).
  TReadMeForm(std::string readmeFile, UiSeam* ui, QWidget* parent = nullptr);

  void FormActivate();
  void RSB1Resize();
  // A press at x on the status bar.
  void RSB1MouseDown(int x);

  QPlainTextEdit* Memo1;
  QWidget* RSB1;
  QLabel *Panel0, *Panel1, *Panel2;

  // A text the memo cannot take (characters).
  static constexpr int kMaxText = 64 * 1024 * 1024;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string m_readmeFile;
  UiSeam* m_ui;
};

// The text with every line break made CR LF.
std::string NormaliseLineBreaks(const std::string& bytes);

}  // namespace tempoink
