#pragma once
// The options dialog.

#include <QDialog>

namespace tempoink {

class TOptionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOptionDlg(QWidget* parent = nullptr);
};

}  // namespace tempoink
