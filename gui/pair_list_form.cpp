/*
 * Shows a two-column window of names and comments kept in the CommentList that Env points to, and
 * writes edits in the comment column back into that list. Refill rebuilds every cell from the list
 * and sets m_filling, so the cell-change handler ignores the writes that Refill makes itself. Each
 * time the window is shown, the names from folderNames are passed to the list and the name column
 * is sized to the widest name; each resize fits the columns again. Load and save go through the
 * UiSeam dialogs and the platform file calls. The window size is read from the settings file at
 * creation and written back by FormDestroy.
 */
#include "gui/pair_list_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "app/settings.h"
#include "gui/desktop_setup.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/ini_file.h"
#include "platform/path_text.h"
#include "platform/sjis.h"

namespace tempoink {
namespace {

// Pairs of display name and pattern separated by '|', the form QtFilters splits into dialog
// filters.
constexpr const char* kListFilter = "コメントリスト (*.txt)|*.txt";
constexpr const char* kDefaultListName = "コメントリスト";
constexpr const char* kWildcardName = "* や ? を含む名前では保存できません";

// Each button is 32 pixels wide; FormResize counts on four of them in the bar.
QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setFixedSize(32, 28);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  return b;
}

}  // namespace

TPairListForm::TPairListForm(Env env, QWidget* parent) : QWidget(parent, Qt::Window), m_env(std::move(env)) {
  setWindowTitle("Tempoink コメントリスト");
  resize(412, 389);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(29);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->setSpacing(0);
  // The buttons are created with the window as parent; adding them to barLayout below places them
  // in the bar.
  ListLoadBtn = toolButton(this, QStyle::SP_DialogOpenButton, "コメントリストの読み込み");
  ListSaveBtn = toolButton(this, QStyle::SP_DialogSaveButton, "コメントリストの保存");
  AcBtn = toolButton(this, QStyle::SP_DialogResetButton, "オールクリア");
  ComExitBtn = toolButton(this, QStyle::SP_DialogCloseButton, "閉じる");
  // The save and close buttons show no hints.
  ListSaveBtn->setToolTip(QString());
  ComExitBtn->setToolTip(QString());
  // The gap between the clear and close buttons; FormResize sets its width so the close button
  // stays at the right edge.
  Space = new QWidget(bar);
  barLayout->addWidget(ListLoadBtn);
  barLayout->addWidget(ListSaveBtn);
  barLayout->addWidget(AcBtn);
  barLayout->addWidget(Space);
  barLayout->addWidget(ComExitBtn);
  barLayout->addStretch(1);
  layout->addWidget(bar);

  PairGrid = new QTableWidget(this);
  PairGrid->setColumnCount(2);
  PairGrid->horizontalHeader()->hide();
  PairGrid->verticalHeader()->hide();
  PairGrid->horizontalHeader()->setDefaultSectionSize(110);
  // The comments take the width the names leave, so that the names stay in
  // view while a comment is edited (a grid wider than its view scrolls them
  // out to show the cell).
  PairGrid->horizontalHeader()->setStretchLastSection(true);
  PairGrid->verticalHeader()->setDefaultSectionSize(24);
  PairGrid->setFont(FixedUiFont(15));
  PairGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  PairGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  layout->addWidget(PairGrid, 1);
  StatusBar1 = new QStatusBar(this);
  layout->addWidget(StatusBar1);

  connect(ListLoadBtn, &QToolButton::clicked, this, [this] { ListLoadBtnClick(); });
  connect(ListSaveBtn, &QToolButton::clicked, this, [this] { ListSaveBtnClick(); });
  connect(AcBtn, &QToolButton::clicked, this, [this] { AcBtnClick(); });
  connect(ComExitBtn, &QToolButton::clicked, this, [this] { ComExitBtnClick(); });
  // Only column 1 writes back. The handler does nothing while Refill fills the grid, when there is
  // no list, or for rows past the list's RowCount.
  connect(PairGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (m_filling || column != 1 || !m_env.list || row >= m_env.list->RowCount()) return;
    m_env.list->SetComment(row, PairGrid->item(row, column)->text().toStdString());
  });
  FormCreate();
  Refill();
}

void TPairListForm::FormCreate() {
  // Sets the window size from the values stored in the settings file at settingsPath.
  const PairListSize size = ReadPairListSize(IniFile(m_env.settingsPath));
  resize(size.Width, size.Height);
}

void TPairListForm::FormDestroy() {
  IniFile ini(m_env.settingsPath);
  try {
    // A write error is reported with the file's path and goes no further, so the window can still
    // close.
    WriteSettingsTo(ini);
  } catch (const IniWriteError& e) {
    if (m_env.ui) m_env.ui->ShowError(SettingsWriteErrorText(e.path()) + ".");
  }
}

void TPairListForm::WriteSettingsTo(IniFile& ini) const { WritePairListSize(ini, {width(), height()}); }

// Does nothing without a list. setRowCount drops rows past the list's end, and each setItem fires
// cellChanged; m_filling stops the handler from writing every comment back onto itself.
void TPairListForm::Refill() {
  if (!m_env.list) return;
  m_filling = true;
  const CommentList& list = *m_env.list;
  PairGrid->setRowCount(list.RowCount());
  for (int row = 0; row < list.RowCount(); ++row) {
    // Only the shown text passes through FileNameForDisplay; the names stored in the list stay
    // unchanged.
    auto* name = new QTableWidgetItem(QString::fromStdString(FileNameForDisplay(list.Name(row))));
    PairGrid->setItem(row, 0, name);
    PairGrid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(list.Comment(row))));
  }
  m_filling = false;
}

void TPairListForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TPairListForm::FormShow() {
  // With no list, no name source, or no names, the grid keeps its current rows and widths.
  if (!m_env.list || !m_env.folderNames) return;
  const std::vector<std::string> names = m_env.folderNames();
  if (names.empty()) return;
  m_env.list->ShowNames(names);
  Refill();
  const QFontMetrics fm(PairGrid->font());
  // Worked example: if the widest name measures 180 pixels, m_namesWidth becomes 230. Because of
  // the starting value of 50, the result is never below 100.
  int widest = 50;
  for (const std::string& n : names)
    widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(FileNameForDisplay(n))));
  m_namesWidth = 50 + widest;
  fitColumns();
}

void TPairListForm::fitColumns() {
  // The names as wide as the longest asks, but never so wide that the
  // comments have less than a column's default width: a longer name ends in
  // an ellipsis.
  const int room = PairGrid->viewport()->width() - PairGrid->horizontalHeader()->defaultSectionSize();
  PairGrid->setColumnWidth(0, std::max(50, std::min(m_namesWidth, room)));
}

void TPairListForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TPairListForm::FormResize() {
  // Worked example: a 412-pixel window leaves 412 - 128 - 8 = 276 for the gap. A narrower window
  // gives 0 rather than a negative width.
  Space->setFixedWidth(std::max(0, width() - 4 * 32 - 8));
  fitColumns();
}

void TPairListForm::AcBtnClick() {
  if (!m_env.list) return;
  // Only the comments are cleared; the names stay, and Refill shows the emptied cells.
  m_env.list->ClearComments();
  Refill();
}

FileDialogRequest TPairListForm::listDialogRequest() const {
  FileDialogRequest request;
  // The folder is empty when no dialogFolder is set.
  request.initialFolder = m_env.dialogFolder ? m_env.dialogFolder() : std::string();
  request.fileName = "*.txt";
  request.filter = kListFilter;
  request.defaultExt = "txt";
  return request;
}

std::string ProposedListName(const std::string& folder) {
  std::string name = folder;
  while (!name.empty() && name.back() == '/') name.pop_back();
  name = NamePart(name);
  return (name.empty() ? std::string(kDefaultListName) : name) + ".txt";
}

void TPairListForm::ListLoadBtnClick() {
  if (!m_env.list || !m_env.ui) return;
  const auto chosen = m_env.ui->OpenFile(listDialogRequest());
  if (!chosen) return;
  // Reading is capped at kMaxTextFileSize. A failed read shows the path and leaves the list
  // untouched.
  const std::optional<std::string> bytes = ReadRegularFile(chosen->path, kMaxTextFileSize);
  if (!bytes) {
    m_env.ui->ShowError("ファイル " + chosen->path + " は開けません.");
    return;
  }
  // The list takes the loaded text, and Refill then brings the grid in line with it.
  m_env.list->LoadText(*bytes);
  Refill();
}

void TPairListForm::ListSaveBtnClick() {
  if (!m_env.list || !m_env.ui) return;
  FileDialogRequest request = listDialogRequest();
  // The list belongs to the photos of one folder: it is named after it.
  request.fileName = ProposedListName(request.initialFolder);
  const auto chosen = m_env.ui->SaveFile(request);
  if (!chosen) return;
  // A pattern left in the name box is not a name to write under.
  if (NamePart(chosen->path).find_first_of("*?") != std::string::npos) {
    m_env.ui->MessageBox(kWildcardName, "Tempoink", MsgButtons::Ok, MsgIcon::Information, chosen->path);
    return;
  }
  const std::string text = m_env.list->SaveText();
  // A failed write is reported with the path; the list itself is not changed.
  if (!ReplaceFileContents(chosen->path, text.data(), text.size()))
    m_env.ui->ShowError("ファイル " + chosen->path + " を作成できません.");
}

// The window is hidden, not destroyed, so its contents remain, and showing it again runs FormShow
// again.
void TPairListForm::ComExitBtnClick() { hide(); }

}  // namespace tempoink
