#pragma once
// The main window: tool bar, left panel of choices, the image view, the
// sliding bottom panel and the status bar. Its handlers read their controls
// into the settings, run a command of the photo session and show the result.

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/photo_session.h"
#include "app/session_view.h"
#include "app/settings.h"

class QAction;
class QButtonGroup;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimeEdit;
class QTimer;
class QToolButton;

namespace tempoink {

class TPairListForm;
class TProgressDlg;
class TOptionDlg;
class TReadMeForm;

// What the main window takes from its surroundings; tests put their own in.
struct MainFormEnv {
  std::string programFolder;  // with its trailing separator
  // The settings file and the folder the dialogs start in when nothing is
  // stored; beside the program (programFolder) when empty.
  std::string settingsFile;
  std::string defaultFolder;
  UiSeam* ui = nullptr;
  PhotoSession::Clock clock;
  std::vector<std::string> args;  // the command line, without the program
  std::function<bool()> lowColourDisplay;
  ScreenSize screen;
  // The screens' free areas, the primary's first: windows are kept inside
  // them. Windows go where they are put when it is not given.
  std::function<std::vector<QRect>()> screenAreas;
  // Ends the program after an unattended run, with its exit status.
  std::function<void(int status)> quit;
  // The main window has closed: the run ends.
  std::function<void()> closed;
  // Where the notes of an unattended run go besides the status bar, which
  // nobody watches (standard error).
  std::function<void(const std::string& text)> note;
};

class TMainForm : public QMainWindow, private SessionView {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormEnv env);
  ~TMainForm() override;

  // The other windows, created after this one (they may not be touched by
  // FormCreate).
  void SetWindows(TProgressDlg* progress, TOptionDlg* options, TPairListForm* pairList, TReadMeForm* readMe);

  PhotoSession& Session() { return *m_session; }
  AppSettings& Settings() { return m_settings; }
  const std::string& SettingsPath() const { return m_settingsPath; }

  // Handlers, named as their events.
  void FormActivate();
  void FormDestroy();
  void mmFileLoadClick();
  void mmFileReloadClick();
  void mmFileSaveClick();
  void mmFileSaveAsClick();
  void mmFileCloseClick();
  void ExitBtnClick();
  void mmOptionClick();
  void mmHelpHelpClick();
  void mmHelpWebroomClick();
  // The maker's home page.
  static constexpr const char* kHomePage = "https://tempoink.example.jp/";
  void GoBackCtrlClick(QToolButton* sender);
  void HideNextBtnClick();
  void HidePrevBtnClick();
  void HideLastBtnClick();
  void HideTopBtnClick();
  void StampOneBtnClick();
  void StampFolderBtnClick();
  void RotateBtnClick(QPushButton* sender);
  void DspTypeClick();
  void StampPositionClick();
  void CommentSelClick();
  void PairCommentBtnClick();
  void DatePickerChange();
  void Timer1Timer();
  void FormResize();
  void ApplySettingsToWindow();
  void SlideBottomPanel();
  void OpenSelectedFile();
  // A file dropped on the window (the first of several).
  void DropFile(const std::string& path);

  // The controls, by their names.
  QToolButton *LoadBtn, *SaveBtn, *SaveOptBtn, *TopBtn, *PrevBtn, *StampOneBtn, *StampFolderBtn, *NextBtn, *LastBtn,
      *ExitBtn;
  QWidget *ToolBar1, *Space1, *Space2;
  QFrame* Panel2;
  QGroupBox* DspType;
  QButtonGroup* DspTypeGroup;
  QLabel* PcntPanel;
  QLabel* Panel1;
  QGroupBox* StampPosition;
  QRadioButton *UpLeft, *UpRight, *BottomLeft, *BottomRight, *Center;
  QGroupBox* CommentSel;
  QButtonGroup* CommentSelGroup;
  QPushButton *Rot270Btn, *Rot90Btn, *PairCommentBtn;
  QPushButton *HideNextBtn, *HidePrevBtn, *HideLastBtn, *HideTopBtn;
  QScrollArea* ImagePanel;
  QWidget* ImageCanvas;
  QLabel* Image1;
  QFrame *CommentDatePanel, *DateTimePanel, *CommentPanel;
  QDateEdit* DatePicker;
  QTimeEdit* TimePicker;
  QLineEdit* CommentEdit;
  std::vector<QLabel*> SB1;  // the ten status panels
  QLabel* SB1Simple;         // the single text of the rotation
  QTimer* Timer1;
  QAction *mmFileLoad, *mmFileReload, *mmFileSave, *mmFileSaveAs, *mmFileClose, *mmOption, *mmHelpHelp, *mmHelpVersion,
      *mmHelpWebroom;

  // The comment choice's selected index (-1 for none).
  int CommentSelIndex() const;
  int DspTypeIndex() const;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // SessionView
  void SetCaption(const std::string& text) override;
  void SetStatusPanel(int index, const std::string& text) override;
  void ClearPicture() override;
  void RefreshView() override;
  void ScrollToStampCorner() override;
  void RepaintPicture() override;
  void BeginBusy() override;
  void EndBusy() override;
  void SetNavButtons(bool top, bool prev, bool next, bool last) override;
  void SetPhotoCommandsEnabled(bool enabled) override;
  void CommentSelChanged() override;
  void CommentListChanged() override;
  void ProcessEvents() override;
  void StatusNote(const std::string& text) override;
  void SaveReported(const std::string& text) override;
  void BeginRotation() override;
  void RotationProgress(const std::string& bar) override;
  void EndRotation() override;
  void ShowProgress(int maximum) override;
  void Progress(const std::string& label, int position) override;
  void HideProgress() override;

  void FormCreate();
  void buildMenus();
  void buildToolBar();
  void buildLeftPanel(QWidget* parent);
  void buildBottomPanel(QWidget* parent);
  void buildStatusBar();
  void readControlsIntoSettings();
  // Moves a window to `wanted`, kept on a screen.
  void placeWindow(QWidget* window, QPoint wanted);
  void layoutToolBar();
  void setCommentEditWidth(int width);
  bool refused() const;

  MainFormEnv m_env;
  std::string m_settingsPath;
  AppSettings m_settings;
  std::unique_ptr<PhotoSession> m_session;
  bool m_lowColour = false;
  bool m_commandLineDone = false;
  bool m_unattended = false;  // the "/A" run is under way
  bool m_destroyed = false;
  int m_busyDepth = 0;
  QPointer<TProgressDlg> m_progress;
  QPointer<TOptionDlg> m_options;
  QPointer<TPairListForm> m_pairList;
  QPointer<TReadMeForm> m_readMe;
};

}  // namespace tempoink
