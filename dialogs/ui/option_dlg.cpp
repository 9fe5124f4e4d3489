/*
 * Sets up the options dialog as a modal dialog with its title.
 */
#include "option_dlg.h"

namespace tempoink {

TOptionDlg::TOptionDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Tempoink オプションの設定");
  setModal(true);
}

}  // namespace tempoink
