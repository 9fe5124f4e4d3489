/*
 * Implements the UiSeam calls on Qt widgets: message boxes, open and save file dialogs, a color
 * picker and opening URLs. Every dialog is parented to m_owner. The file dialogs use QtFilters to
 * turn the '|'-separated filter string into Qt name filters, and they map the 1-based filter index
 * onto them and back again.
 */
#include "gui/qt_ui.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "stamp/stamp_draw.h"

namespace tempoink {
namespace {

// Message texts separate their lines with a carriage return alone.
QString boxText(const std::string& text) { return QString::fromStdString(text).replace('\r', '\n'); }

}  // namespace

// Worked example: "Text (*.txt)|*.txt;*.log|All|*" becomes "Text (*.txt *.log)" and "All (*)". The
// part before any '(' is kept as the name. A final name with no pattern after it is dropped.
QStringList QtFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    QString name = parts[i];
    const int paren = name.indexOf('(');
    if (paren >= 0) name = name.left(paren).trimmed();
    out << name + " (" + patterns + ")";
  }
  return out;
}

MsgAnswer QtUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                           const std::string& detail) {
  // Any icon other than Error shows as Information.
  QMessageBox box(icon == MsgIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                  QString::fromStdString(title), boxText(text),
                  buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, m_owner);
  if (!detail.empty()) box.setDetailedText(boxText(detail));
  const int answer = box.exec();
  // An Ok box always answers Ok. In a Yes/No box, any answer except Yes, including Esc, counts as
  // No.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void QtUi::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, "Tempoink", boxText(text), QMessageBox::Ok, m_owner);
  box.exec();
}

void QtUi::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, "Tempoink", boxText(text), QMessageBox::Ok, m_owner);
  box.exec();
}

// Runs a file dialog for the request: open or save, with its filters,
// default extension and proposed name.
std::optional<FileDialogResult> QtUi::runFileDialog(const FileDialogRequest& r, bool save) {
  QFileDialog dialog(m_owner, QString::fromStdString(r.title), QString::fromStdString(r.initialFolder));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving asks before overwriting a file. Opening in AnyFile mode also accepts names that do not
  // exist yet.
  if (save)
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  else
    dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = QtFilters(r.filter);
  dialog.setNameFilters(filters);
  // filterIndex is 1-based; a value out of range leaves the dialog's own first filter selected.
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
  dialog.setDefaultSuffix(QString::fromStdString(r.defaultExt));
  if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
  // A check box under the choice: the platform's own dialog takes none.
  QCheckBox* box = nullptr;
  if (!r.checkBox.empty()) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    box = new QCheckBox(QString::fromStdString(r.checkBox), &dialog);
    box->setChecked(r.checked);
    // With a grid layout, the box goes in a new row spanning all columns; with any other layout,
    // it is appended at the end.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
      grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    else if (dialog.layout())
      dialog.layout()->addWidget(box);
  }
  // Cancelling, or accepting with nothing selected, yields no result.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FileDialogResult{dialog.selectedFiles().first().toStdString(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1,
                          box != nullptr && box->isChecked()};
}

std::optional<FileDialogResult> QtUi::OpenFile(const FileDialogRequest& r) { return runFileDialog(r, false); }
std::optional<FileDialogResult> QtUi::SaveFile(const FileDialogRequest& r) { return runFileDialog(r, true); }

std::optional<uint32_t> QtUi::PickColor(uint32_t initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), m_owner);
  // Cancelling the color dialog returns an invalid color, which becomes no result.
  if (!chosen.isValid()) return std::nullopt;
  return ToColorRef(chosen);
}

// Returns whether the desktop service accepted the URL.
bool QtUi::OpenUrl(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

}  // namespace tempoink
