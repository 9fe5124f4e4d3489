#pragma once
// The folder batch's modeless progress window.

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tempoink {

class TProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressDlg(QWidget* parent = nullptr);

  // The cancel button's effect (sets the batch's stop request).
  std::function<void()> onCancel;
  void BitBtn1Click();

  QLabel* ProcessFileLabel;
  QProgressBar* ProgressBar1;
  QPushButton* BitBtn1;

 protected:
  void reject() override;  // Esc cancels as the button does
};

}  // namespace tempoink
