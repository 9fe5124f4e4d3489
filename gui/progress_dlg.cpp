/*
 * A fixed-size modeless dialog with a file label, a progress bar starting at zero and a cancel
 * button. The button and Esc both pass through BitBtn1Click to the onCancel callback.
 */
#include "gui/progress_dlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace tempoink {

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Tempoink スタンプの実行中");
  setModal(false);
  setFixedSize(247, 115);
  ProcessFileLabel = new QLabel(this);
  ProcessFileLabel->setGeometry(16, 16, 225, 20);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(8, 48, 225, 17);
  ProgressBar1->setMinimum(0);
  ProgressBar1->setTextVisible(false);
  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "キャンセル", this);
  BitBtn1->setGeometry(76, 80, 90, 25);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TProgressDlg::BitBtn1Click() {
  // When no callback is set, cancelling does nothing.
  if (onCancel) onCancel();
}

// Esc and the close button call BitBtn1Click instead of the base reject, so the dialog does not
// hide itself; closing it is left to onCancel's owner.
void TProgressDlg::reject() { BitBtn1Click(); }

}  // namespace tempoink
