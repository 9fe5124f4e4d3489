/*
 * A top-level window that shows the read-me text in a read-only, unwrapped memo above a bar of
 * three panels, the middle one closing the window. Each time the window becomes active,
 * FormActivate reads the file up to kMaxText bytes, decodes it, and replaces the memo's text only
 * when it differs, scrolling back to the top. Presses on the bar or its panels reach eventFilter,
 * which maps them into bar coordinates so RSB1MouseDown can tell whether they fell on the middle
 * panel. RSB1Resize widens the left panel on every resize to keep the middle one about centred.
 */
#include "gui/readme_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <optional>

#include "gui/desktop_setup.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"

namespace tempoink {

// Turns CR, LF and CR LF alike into one CR LF; for example "a\rb\n\r\nc" becomes
// "a\r\nb\r\n\r\nc".
std::string NormaliseLineBreaks(const std::string& bytes) {
  std::string out;
  // Room for about one added byte in sixteen, so that most texts need no reallocation.
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      // The LF of a CR LF pair is skipped so the pair makes one break, not two.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

TReadMeForm::TReadMeForm(std::string readmeFile, UiSeam* ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_readmeFile(std::move(readmeFile)), m_ui(ui) {
  setWindowTitle("Tempoink Read Me");
  resize(500, 460);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(FixedUiFont(13));
  layout->addWidget(Memo1, 1);
  RSB1 = new QWidget(this);
  RSB1->setFixedHeight(25);
  auto* bar = new QHBoxLayout(RSB1);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  Panel0 = new QLabel(RSB1);
  Panel0->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1 = new QLabel("閉じる", RSB1);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFixedWidth(100);
  Panel1->setCursor(Qt::PointingHandCursor);
  Panel2 = new QLabel(RSB1);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addWidget(Panel0);
  bar->addWidget(Panel1);
  bar->addWidget(Panel2, 1);
  layout->addWidget(RSB1);
  // The filter goes on the bar and on each panel, since a press is delivered to the panel under
  // it, not to the bar.
  RSB1->installEventFilter(this);
  Panel0->installEventFilter(this);
  Panel1->installEventFilter(this);
  Panel2->installEventFilter(this);
  // Called once here so the panel widths are right before the first resize event.
  RSB1Resize();
}

void TReadMeForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only gaining activation reloads; losing it does nothing.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TReadMeForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RSB1Resize();
}

void TReadMeForm::RSB1Resize() {
  // The frame is the window manager's left and right borders; before the window is shown it is 0
  // and 8 is assumed. Example: width 500, no frame: outer 508, and with the 100-wide middle panel
  // the left panel gets (508 - 100 - 8) / 2 = 200.
  const int frame = frameGeometry().width() - geometry().width();
  const int outer = width() + (frame > 0 ? frame : 8);
  Panel0->setFixedWidth(std::max(0, (outer - Panel1->width() - 8) / 2));
}

void TReadMeForm::RSB1MouseDown(int x) {
  const int left = Panel0->width();
  // hide(), not close: the form lives on and reloads the file when next activated.
  if (x >= left && x < left + Panel1->width()) hide();
}

bool TReadMeForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* w = static_cast<QWidget*>(watched);
    // The press is mapped from the panel that got it into RSB1's coordinates, so one test on x
    // serves every panel; every press on the bar is consumed.
    const QPoint at = w->mapTo(RSB1, static_cast<QMouseEvent*>(event)->position().toPoint());
    RSB1MouseDown(at.x());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TReadMeForm::FormActivate() {
  const std::string& path = m_readmeFile;
  ReadProblem problem = ReadProblem::None;
  const std::optional<std::string> read = ReadRegularFile(path, static_cast<std::size_t>(kMaxText), &problem);
  if (problem == ReadProblem::TooLarge) {
    // Without a UiSeam the error is not shown; the memo keeps whatever it held.
    if (m_ui) m_ui->ShowError("文字列の大きさが メモ の制限を越えました.");
    return;
  }
  if (!read) {
    if (m_ui) m_ui->ShowError("ファイル " + path + " は開けません.");
    return;
  }
  const std::string& bytes = *read;
  // Code page 932, or UTF-8 after a byte-order mark. The memo shows line
  // breaks as LF; compare in its own form.
  QString text = QString::fromStdString(NormaliseLineBreaks(DecodeTextFile(bytes).text));
  // The memo hands its text back with LF breaks, so the new text is brought to that form before
  // comparing; an unchanged file keeps the reader's scroll position.
  text.replace("\r\n", "\n");
  if (text == Memo1->toPlainText()) return;
  Memo1->setPlainText(text);
  Memo1->verticalScrollBar()->setValue(0);
}

}  // namespace tempoink
