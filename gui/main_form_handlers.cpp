// The main window's handlers: each reads its controls into the settings,
// runs a command of the session and shows what changed.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <thread>

#include "app/command_line.h"
#include "app/long_path_name.h"
#include "app/messages.h"
#include "gui/main_form.h"
#include "gui/option_dlg.h"
#include "gui/pair_list_form.h"
#include "gui/progress_dlg.h"
#include "gui/readme_form.h"
#include "gui/window_place.h"
#include "platform/ini_file.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"
#include "platform/version.h"

namespace tempoink {
namespace {

TDateTime fromQDate(const QDate& d) { return EncodeDateTime({d.year(), d.month(), d.day(), 0, 0, 0}).value_or(0); }
TDateTime fromQTime(const QTime& t) { return (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0; }

void checkChoice(QButtonGroup* group, int index) {
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
  if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

}  // namespace

void TMainForm::FormCreate() {
  m_settingsPath = m_env.settingsFile.empty() ? m_env.programFolder + kSettingsFileName : m_env.settingsFile;
  const std::string defaultFolder = m_env.defaultFolder.empty() ? m_env.programFolder : m_env.defaultFolder;
  mmHelpVersion->setText(QString("Tempoink  ver. ") + kVersion);
  for (QPushButton* b : {HideNextBtn, HidePrevBtn, HideLastBtn, HideTopBtn}) b->setGeometry(0, 0, 0, 0);
  setAcceptDrops(true);

  m_settings = ReadSettings(IniFile(m_settingsPath), defaultFolder, m_env.screen);
  {
    // A place saved on a larger screen (or another one, now gone) is brought
    // back onto a screen; the title bar is counted.
    const WindowBounds& saved = m_settings.Position;
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QRect frame(saved.Left, saved.Top, saved.Width, saved.Height + title);
    if (m_env.screenAreas) frame = KeptOnScreen(frame, m_env.screenAreas());
    move(frame.topLeft());
    resize(frame.width(), frame.height() - title);
  }
  checkChoice(DspTypeGroup, m_settings.DisplayType);
  checkChoice(CommentSelGroup, ChoiceIndex(m_settings.CommentSelect));
  CommentEdit->setText(QString::fromStdString(m_settings.CommentComMessage));

  UiSeam& ui = *m_env.ui;
  m_session = std::make_unique<PhotoSession>(m_settings, ui, static_cast<SessionView&>(*this), m_env.clock);
  // The folder batch uses every core.
  m_session->SetBatchJobs(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  m_lowColour = m_env.lowColourDisplay && m_env.lowColourDisplay();

  const DateTimeParts now = DecodeDateTime(m_env.clock());
  {
    const QSignalBlocker b1(DatePicker), b2(TimePicker);
    DatePicker->setDate(QDate(now.year, now.month, now.day));
    TimePicker->setTime(QTime(now.hour, now.minute, now.second));
  }
  m_session->MakeStampText();

  switch (m_settings.DateTimePosition) {
    case StampCorner::TopLeft:
      UpLeft->setChecked(true);
      break;
    case StampCorner::TopRight:
      UpRight->setChecked(true);
      break;
    case StampCorner::BottomLeft:
      BottomLeft->setChecked(true);
      break;
    case StampCorner::Centre:
      Center->setChecked(true);
      break;
    default:
      BottomRight->setChecked(true);
      break;
  }
  ApplySettingsToWindow();
}

void TMainForm::SetWindows(TProgressDlg* progress, TOptionDlg* options, TPairListForm* pairList, TReadMeForm* readMe) {
  m_progress = progress;
  m_options = options;
  m_pairList = pairList;
  m_readMe = readMe;
  if (m_progress) m_progress->onCancel = [this] { m_session->RequestCancel(); };
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainForm::FormActivate() {
  // The command line is handled once, at the first activation: activations
  // that follow (the focus coming back from the comment list or the read-me)
  // must not open the photo again and wipe the comment list.
  if (m_commandLineDone) return;
  m_commandLineDone = true;
  if (m_lowColour)
    m_env.ui->ShowMessage(
        "本ソフトは65536色以上の設定でご利用ください。\r２５６色で使用した場合正しい色で表示されません\r"
        "（その場合でも画像は正しい色で保存されます。）");
  const std::vector<std::string>& args = m_env.args;
  if (args.empty() || !QFileInfo(QString::fromStdString(args[0])).isFile()) return;
  const std::string name = LongPathName(args[0]);
  if (!IsUnattended(args)) {
    m_session->OpenFile(name);
    return;
  }
  // "/A": the photo opened, stamped and saved over itself by the stamping
  // job; then the window closes.
  m_settings.CommentSelect = ChoiceAt<CommentChoice>(CommentSelIndex());
  m_unattended = true;
  const bool saved = m_session->StampAndSaveOver(name, QGuiApplication::platformName() != "offscreen");
  repaint();
  close();
  // The run succeeds only when the stamped photo was saved (or it was left
  // alone as stamped before).
  if (m_env.quit) m_env.quit(saved ? 0 : 1);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (m_session->InLongCommand()) {
    // A turn or a batch is using the photo: ask the batch to stop after its
    // file and let the user close once it has.
    m_session->RequestCancel();
    event->ignore();
    return;
  }
  m_session->AskSaveStamped();
  m_session->Close();
  event->accept();
  // Closing the main window ends the program, whatever other window is open.
  for (QWidget* other : std::initializer_list<QWidget*>{m_pairList, m_readMe, m_options, m_progress})
    if (other) other->hide();
  if (m_env.closed) m_env.closed();
}

void TMainForm::placeWindow(QWidget* window, QPoint wanted) {
  if (m_env.screenAreas)
    MoveOnScreen(window, wanted, m_env.screenAreas(), FrameMargins(this));
  else
    window->move(wanted);
}

void TMainForm::readControlsIntoSettings() {
  m_settings.Position = {y(), x(), width(), height()};
  m_settings.DisplayType = DspTypeIndex();
  m_settings.CommentSelect = ChoiceAt<CommentChoice>(CommentSelIndex());
  m_settings.CommentComMessage = CommentEdit->text().toStdString();
}

void TMainForm::FormDestroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  readControlsIntoSettings();
  // Every key of the run in one write of the file: the comment list's size
  // first, then the main window's keys.
  IniFile ini(m_settingsPath);
  ini.HoldWrites();
  try {
    if (m_pairList) m_pairList->WriteSettingsTo(ini);
    WriteSettings(ini, m_settings);
    ini.SaveHeldWrites();
  } catch (const IniWriteError& e) {
    m_env.ui->MessageBox(SettingsWriteErrorText(e.path()), "Tempoink", MsgButtons::Ok, MsgIcon::Information);
  }
}

bool TMainForm::refused() const { return m_session->InLongCommand(); }

int TMainForm::CommentSelIndex() const { return CommentSelGroup->checkedId(); }
int TMainForm::DspTypeIndex() const { return DspTypeGroup->checkedId(); }

void TMainForm::mmFileLoadClick() {
  if (!refused()) m_session->OpenByDialog();
}

void TMainForm::OpenSelectedFile() { m_session->OpenSelectedFile(); }

void TMainForm::DropFile(const std::string& path) {
  if (!refused()) m_session->OpenFile(path);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  DropFile(urls.first().toLocalFile().toStdString());
}

void TMainForm::mmFileReloadClick() {
  if (!refused()) m_session->ReloadPhoto();
}
void TMainForm::mmFileSaveClick() {
  if (!refused()) m_session->SaveOver();
}
void TMainForm::mmFileSaveAsClick() {
  if (!refused()) m_session->SaveAs();
}
void TMainForm::mmFileCloseClick() { close(); }
void TMainForm::ExitBtnClick() { close(); }

void TMainForm::mmOptionClick() {
  if (refused() || !m_options) return;
  placeWindow(m_options, QCursor::pos());
  // The date page works out a correction from the current photo's date.
  m_options->SetCurrentPhotoDate(m_session->CameraDate(), m_session->ShootingZone());
  if (m_options->exec() == QDialog::Accepted) ApplySettingsToWindow();
  RepaintPicture();
}

void TMainForm::mmHelpHelpClick() {
  if (!m_readMe || m_readMe->isVisible()) return;
  const QPoint at = QCursor::pos();
  placeWindow(m_readMe, QPoint(at.x() + 10, at.y() - 40));
  m_readMe->show();
}

void TMainForm::mmHelpWebroomClick() {
  if (!m_env.ui->OpenUrl(kHomePage))
    m_env.ui->MessageBox(msg::kNoBrowser, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
}

void TMainForm::GoBackCtrlClick(QToolButton* sender) {
  if (refused()) return;
  // The sender's tag says which move.
  switch (sender->property("tag").toInt()) {
    case 0:
      m_session->MoveToFirst();
      break;
    case 1:
      m_session->MoveToPrevious();
      break;
    case 2:
      m_session->MoveToNext();
      break;
    case 3:
      m_session->MoveToLast();
      break;
    default:
      break;
  }
}
void TMainForm::HideNextBtnClick() { GoBackCtrlClick(NextBtn); }
void TMainForm::HidePrevBtnClick() { GoBackCtrlClick(PrevBtn); }
void TMainForm::HideLastBtnClick() { GoBackCtrlClick(LastBtn); }
void TMainForm::HideTopBtnClick() { GoBackCtrlClick(TopBtn); }

void TMainForm::StampOneBtnClick() {
  if (refused()) return;
  m_settings.CommentSelect = ChoiceAt<CommentChoice>(CommentSelIndex());
  m_session->StampPhoto();
}

void TMainForm::StampFolderBtnClick() {
  if (refused()) return;
  m_settings.CommentSelect = ChoiceAt<CommentChoice>(CommentSelIndex());
  int stoppedBy = 0;
  {
    // SIGTERM, SIGHUP or SIGINT (a shutdown, the session's end) stop the
    // batch as its cancel button does, after the photos under way; then the
    // program ends as they asked.
    StopSignals stopSignals;
    m_session->StampFolder();
    stoppedBy = StopSignals::Signal();
  }
  if (stoppedBy != 0) std::raise(stoppedBy);
}

void TMainForm::RotateBtnClick(QPushButton* sender) {
  if (refused() || !m_session->Document().Loaded) return;
  m_session->Turn(sender == Rot90Btn);
}

void TMainForm::DspTypeClick() {
  m_settings.DisplayType = DspTypeIndex();
  RefreshView();
}

void TMainForm::StampPositionClick() {
  const QRadioButton* buttons[] = {UpLeft, UpRight, BottomLeft, BottomRight, Center};
  for (int i = 0; i < 5; ++i)
    if (buttons[i]->isChecked()) {
      m_settings.DateTimePosition = ChoiceAt<StampCorner>(i);
      break;
    }
  ScrollToStampCorner();
}

void TMainForm::SlideBottomPanel() {
  const bool open = m_settings.CommentSelect == CommentChoice::Common || m_settings.DateTimeWhen == DateSource::Pickers;
  // The panel's height is fixed at each step, so its fixed height is its height.
  const int height = CommentDatePanel->maximumHeight();
  if (open && height == 0) {
    for (int h : {2, 10, 18, 26, 34}) {
      CommentDatePanel->setFixedHeight(h);
      centralWidget()->layout()->activate();
    }
  } else if (!open && height != 0) {
    for (int h : {32, 24, 16, 8, 0}) {
      CommentDatePanel->setFixedHeight(h);
      centralWidget()->layout()->activate();
    }
  }
}

void TMainForm::CommentSelClick() {
  m_settings.CommentSelect = ChoiceAt<CommentChoice>(CommentSelIndex());
  SlideBottomPanel();
  CommentPanel->setVisible(m_settings.CommentSelect == CommentChoice::Common);
  if (m_settings.CommentSelect == CommentChoice::Common) setCommentEditWidth(CommentPanel->width() - 70);
  PairCommentBtn->setVisible(m_settings.CommentSelect == CommentChoice::List && m_session->Document().Loaded);
  if (isVisible() && m_pairList && m_pairList->isVisible()) m_pairList->setVisible(PairCommentBtn->isVisible());
}

void TMainForm::PairCommentBtnClick() {
  if (!m_pairList) return;
  if (!m_pairList->isVisible()) {
    const QPoint at = QCursor::pos();
    placeWindow(m_pairList, QPoint(at.x() + 20, at.y() - PairCommentBtn->y()));
    m_pairList->show();
  } else {
    m_pairList->raise();
  }
}

void TMainForm::DatePickerChange() {
  m_session->SetPickers(fromQDate(DatePicker->date()), fromQTime(TimePicker->time()));
}

void TMainForm::Timer1Timer() {
  if (m_settings.DateTimeWhen == DateSource::Now) m_session->MakeStampText();
}

void TMainForm::ApplySettingsToWindow() {
  m_session->MakeStampText();
  DateTimePanel->setVisible(m_settings.DateTimeWhen == DateSource::Pickers);
  CommentPanel->setVisible(CommentSelIndex() == 1);
  setCommentEditWidth(CommentPanel->width() - 60);
  CommentSelClick();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TMainForm::FormResize() {
  layoutToolBar();
  setCommentEditWidth(CommentPanel->width() - 60);
  RefreshView();
  StampPositionClick();
}

void TMainForm::layoutToolBar() {
  const int fixed = 3 * LoadBtn->width() + 4 * TopBtn->width() + 2 * StampOneBtn->width() + ExitBtn->width();
  const int d = ToolBar1->width() - fixed;
  const int spacer = d < 5 ? 0 : d / 2;
  Space1->setFixedWidth(spacer);
  Space2->setFixedWidth(spacer);
  int x = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{LoadBtn, SaveBtn, SaveOptBtn, Space1, TopBtn, PrevBtn, StampOneBtn,
                                                    StampFolderBtn, NextBtn, LastBtn, Space2, ExitBtn}) {
    w->move(x, 2);
    w->resize(w->width(), 28);
    x += w->width();
  }
}

void TMainForm::setCommentEditWidth(int width) { CommentEdit->setMaximumWidth(std::max(0, width)); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The tool bar and the comment panel get their real sizes from the layout
  // only once the window is shown and after every change of its size.
  if (event->type() == QEvent::Resize) {
    if (watched == ToolBar1) layoutToolBar();
    if (watched == CommentPanel) setCommentEditWidth(CommentPanel->width() - 60);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::StatusNote(const std::string& text) {
  statusBar()->showMessage(QString::fromStdString(text), 8000);
  if (m_unattended && m_env.note) m_env.note(text);
}

void TMainForm::SaveReported(const std::string& text) { statusBar()->showMessage(QString::fromStdString(text), 10000); }

}  // namespace tempoink
