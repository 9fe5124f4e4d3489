// What the session shows through the main window: the view, the status bar,
// the buttons, the cursor, the rotation bar and the batch's progress window.
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/view_geometry.h"
#include "gui/main_form.h"
#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "platform/reduce.h"

namespace tempoink {

void TMainForm::SetCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

void TMainForm::SetStatusPanel(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(SB1.size())) return;
  QLabel* panel = SB1[static_cast<std::size_t>(index)];
  const QString shown = QString::fromStdString(text);
  panel->setText(shown);
  // The shooting line may be longer than the room the bar has for it.
  if (index == static_cast<int>(SB1.size()) - 1) {
    panel->setToolTip(shown);
    return;
  }
  // A value wider than its panel (a face wider than the layout's) grows it.
  const int indent = panel->fontMetrics().horizontalAdvance('x') / 2;
  const int need = panel->fontMetrics().horizontalAdvance(shown) + 2 * panel->frameWidth() + indent;
  if (need > panel->width()) panel->setFixedWidth(need);
}

void TMainForm::ClearPicture() {
  Image1->clear();
  Image1->setGeometry(0, 0, 10, 10);
}

void TMainForm::RefreshView() {
  const DocumentState& doc = m_session->Document();
  if (!doc.Loaded) return;
  ClearPicture();
  const QRect client = ImagePanel->contentsRect();
  const ViewGeometry g = ComputeViewGeometry(DspTypeIndex(), doc.WorkBitmap.Width(), doc.WorkBitmap.Height(),
                                             client.width(), client.height());
  if (g.shown) {
    if (g.scale > 1) {
      Image1->setPixmap(QPixmap::fromImage(ReduceBitmap(doc.WorkBitmap, g.scale).ToQImage()));
    } else {
      Image1->setPixmap(QPixmap::fromImage(doc.WorkBitmap.ToQImage()));
    }
    Image1->setScaledContents(g.stretched);
    const bool fullSize = DspTypeIndex() == 0;
    ImageCanvas->resize(fullSize ? QSize(g.width, g.height) : client.size());
    Image1->setGeometry(g.left, g.top, g.width, g.height);
    if (fullSize) ScrollToStampCorner();
  } else {
    ImageCanvas->resize(client.size());
  }
  PcntPanel->setText(QString::fromStdString(g.scaleText) + "%");
}

void TMainForm::ScrollToStampCorner() {
  auto scroll = [this] {
    QScrollBar* h = ImagePanel->horizontalScrollBar();
    QScrollBar* v = ImagePanel->verticalScrollBar();
    const StampCorner corner = m_settings.DateTimePosition;
    if (corner == StampCorner::Centre) {
      h->setValue(std::max(0, (Image1->width() - ImagePanel->viewport()->width()) / 2));
      v->setValue(std::max(0, (Image1->height() - ImagePanel->viewport()->height()) / 2));
      return;
    }
    h->setValue(IsLeftCorner(corner) ? 0 : h->maximum());
    v->setValue(IsTopCorner(corner) ? 0 : v->maximum());
  };
  scroll();
  // The scroll bars' ranges settle only once the scroll area has laid out
  // the new picture (a bar that appears takes room from the other
  // direction): scroll again then, so the stamp is not left under a bar.
  QTimer::singleShot(0, this, scroll);
}

void TMainForm::RepaintPicture() { Image1->repaint(); }

void TMainForm::BeginBusy() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  ++m_busyDepth;
}

void TMainForm::EndBusy() {
  if (m_busyDepth == 0) return;
  --m_busyDepth;
  QApplication::restoreOverrideCursor();
}

void TMainForm::SetNavButtons(bool top, bool prev, bool next, bool last) {
  TopBtn->setEnabled(top);
  PrevBtn->setEnabled(prev);
  NextBtn->setEnabled(next);
  LastBtn->setEnabled(last);
}

void TMainForm::SetPhotoCommandsEnabled(bool enabled) {
  for (QToolButton* b : {StampOneBtn, StampFolderBtn}) b->setEnabled(enabled);
  for (QPushButton* b : {Rot90Btn, Rot270Btn}) b->setEnabled(enabled);
}

void TMainForm::CommentSelChanged() { CommentSelClick(); }

void TMainForm::CommentListChanged() {
  if (m_pairList) m_pairList->Refill();
}

void TMainForm::ProcessEvents() { QCoreApplication::processEvents(); }

void TMainForm::BeginRotation() {
  Rot90Btn->setEnabled(false);
  Rot270Btn->setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  for (QLabel* panel : SB1) panel->hide();
  SB1Simple->show();
  statusBar()->repaint();
}

void TMainForm::RotationProgress(const std::string& bar) {
  SB1Simple->setText(QString::fromStdString(bar));
  SB1Simple->repaint();
}

void TMainForm::EndRotation() {
  SB1Simple->clear();
  SB1Simple->hide();
  for (QLabel* panel : SB1) panel->show();
  statusBar()->repaint();
  // Rotation ends on the default arrow, whatever cursor showed before.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  m_busyDepth = 0;
  Rot90Btn->setEnabled(true);
  Rot270Btn->setEnabled(true);
}

void TMainForm::ShowProgress(int maximum) {
  if (!m_progress) return;
  m_progress->ProgressBar1->setMaximum(maximum);
  m_progress->ProgressBar1->setValue(0);
  m_progress->show();
}

void TMainForm::Progress(const std::string& label, int position) {
  if (!m_progress) return;
  m_progress->ProcessFileLabel->setText(QString::fromStdString(label));
  m_progress->ProgressBar1->setValue(position);
  m_progress->ProcessFileLabel->repaint();
  m_progress->ProgressBar1->repaint();
}

void TMainForm::HideProgress() {
  if (m_progress) m_progress->hide();
}

}  // namespace tempoink
