// The main window's construction and layout.
#include "gui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/desktop_setup.h"
#include "gui/icons.h"
#include "platform/ini_file.h"

namespace tempoink {
namespace {

// Pixel widths of the ten status panels by index; panel 9 takes its width as a minimum and
// stretches, and every other panel is fixed to its width (see buildStatusBar).
constexpr int kStatusWidths[10] = {60, 125, 35, 70, 30, 25, 40, 60, 40, 50};
// Fixed captions the panels start with; empty entries start blank.
constexpr const char* kStatusLabels[10] = {"", "", "WxH", "", "CQ", "", "形式", "", "DATA", ""};
constexpr int kShootingDataPanel = 9;

// An auto-raised button of fixed width, 28 pixels tall inside the 33-pixel tool bar; it belongs to
// no layout, so its position must be set by hand.
QToolButton* toolButton(QWidget* parent, int width, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setFixedSize(width, 28);
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

// A radio button at an absolute position in its parent, with no layout.
QRadioButton* radio(const char* text, QWidget* parent, int x, int y, int w, int h) {
  auto* r = new QRadioButton(QString::fromUtf8(text), parent);
  r->setGeometry(x, y, w, h);
  return r;
}

}  // namespace

// The menus, the tool bar, the left panel beside the image view, the bottom panel and the status
// bar are built first; FormCreate then runs with every control in place, and the timer starts only
// after it, so the first tick sees the state FormCreate set up.
TMainForm::TMainForm(MainFormEnv env) : m_env(std::move(env)) {
  setWindowTitle("Tempoink - ");
  setWindowIcon(icons::AppIcon());
  setFont(UiFont(12));

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  buildMenus();
  buildToolBar();
  outer->addWidget(ToolBar1);
  auto* middle = new QWidget(central);
  auto* middleLayout = new QHBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  middleLayout->setSpacing(0);
  buildLeftPanel(middle);
  middleLayout->addWidget(Panel2);
  ImagePanel = new QScrollArea(middle);
  ImagePanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The same teal palette is given to the scroll area, its viewport and the canvas, so the space
  // around a small picture shows teal rather than the style's window colour.
  QPalette teal = ImagePanel->palette();
  teal.setColor(QPalette::Window, QColor(0, 0x80, 0x80));
  ImagePanel->setPalette(teal);
  ImagePanel->setBackgroundRole(QPalette::Window);
  ImagePanel->setAutoFillBackground(true);
  ImagePanel->viewport()->setPalette(teal);
  ImagePanel->viewport()->setAutoFillBackground(true);
  ImageCanvas = new QWidget();
  ImageCanvas->setPalette(teal);
  ImageCanvas->setAutoFillBackground(true);
  Image1 = new QLabel(ImageCanvas);
  Image1->setGeometry(0, 0, 10, 10);
  ImagePanel->setWidget(ImageCanvas);
  // The canvas keeps the size it is given instead of following the view, so scroll bars appear
  // when it is larger than the view.
  ImagePanel->setWidgetResizable(false);
  ImageCanvas->resize(10, 10);
  // Stretch 1: the image view takes all the width left beside Panel2's fixed 81 pixels.
  middleLayout->addWidget(ImagePanel, 1);
  outer->addWidget(middle, 1);
  buildBottomPanel(central);
  outer->addWidget(CommentDatePanel);
  setCentralWidget(central);
  buildStatusBar();

  // A one-second tick that calls Timer1Timer.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  FormCreate();
  Timer1->start();
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::buildMenus() {
  QMenu* file = menuBar()->addMenu("ファイル(&F)");
  mmFileLoad = file->addAction("読み込み(&L)", this, [this] { mmFileLoadClick(); });
  mmFileReload = file->addAction("再読み込み(&R)", this, [this] { mmFileReloadClick(); });
  file->addSeparator();
  mmFileSave = file->addAction("上書き保存(&S)", this, [this] { mmFileSaveClick(); });
  mmFileSaveAs = file->addAction("名前を指定して保存(&A)", this, [this] { mmFileSaveAsClick(); });
  file->addSeparator();
  mmFileClose = file->addAction("閉じる(&X)", this, [this] { mmFileCloseClick(); });
  mmOption = menuBar()->addAction("オプション(&O)", this, [this] { mmOptionClick(); });
  QMenu* help = menuBar()->addMenu("ヘルプ(&H)");
  mmHelpHelp = help->addAction("ReadMe(&R)", this, [this] { mmHelpHelpClick(); });
  help->addSeparator();
  QMenu* about = help->addMenu("Tempoink について(&A)");
  // Created with empty text and no handler.
  mmHelpVersion = about->addAction("");
  QAction* info = about->addAction("デジカメ写真に日付を写し込むソフト");
  // Disabled, so it shows as a line of text that cannot be chosen.
  info->setEnabled(false);
  about->addSeparator();
  mmHelpWebroom = about->addAction("ホームページ(&W)", this, [this] { mmHelpWebroomClick(); });
}

void TMainForm::buildToolBar() {
  // The buttons are placed by hand (FormResize), so that the two spacers can
  // shrink with the window instead of holding it wide.
  ToolBar1 = new QWidget(this);
  // A fixed height of 33 pixels and a minimum width of 0, so the tool bar never holds the window
  // wide.
  ToolBar1->setFixedHeight(33);
  ToolBar1->setMinimumWidth(0);
  LoadBtn = toolButton(ToolBar1, 32, "ファイルの読み込み");
  LoadBtn->setIcon(icons::Open());
  SaveBtn = toolButton(ToolBar1, 32, "ファイルの保存");
  SaveBtn->setIcon(icons::Save());
  SaveOptBtn = toolButton(ToolBar1, 32, "オプションの設定");
  SaveOptBtn->setIcon(icons::Options());
  Space1 = new QWidget(ToolBar1);
  TopBtn = toolButton(ToolBar1, 30, "最初へ");
  TopBtn->setIcon(icons::First());
  PrevBtn = toolButton(ToolBar1, 30, "前へ");
  PrevBtn->setIcon(icons::Previous());
  StampOneBtn = toolButton(ToolBar1, 116, "１枚づつスタンプ");
  StampOneBtn->setText("１枚づつ(&E)");
  StampOneBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
  StampFolderBtn = toolButton(ToolBar1, 116, "フォルダ一括スタンプ");
  StampFolderBtn->setText("フォルダ一括(&B)");
  StampFolderBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
  NextBtn = toolButton(ToolBar1, 30, "次へ");
  NextBtn->setIcon(icons::Next());
  LastBtn = toolButton(ToolBar1, 30, "最後へ");
  LastBtn->setIcon(icons::Last());
  Space2 = new QWidget(ToolBar1);
  ExitBtn = toolButton(ToolBar1, 32, "閉じる");
  ExitBtn->setIcon(icons::Exit());
  // The four navigation buttons all go to GoBackCtrlClick with the button itself; the tag gives
  // each one its place, 0 to 3, in first, previous, next, last order.
  TopBtn->setProperty("tag", 0);
  PrevBtn->setProperty("tag", 1);
  NextBtn->setProperty("tag", 2);
  LastBtn->setProperty("tag", 3);
  // The navigation and stamp buttons start disabled.
  for (QToolButton* b : {TopBtn, PrevBtn, NextBtn, LastBtn, StampOneBtn, StampFolderBtn}) b->setEnabled(false);

  connect(LoadBtn, &QToolButton::clicked, this, [this] { mmFileLoadClick(); });
  // The Save button runs "save as", not the overwriting save of the menu.
  connect(SaveBtn, &QToolButton::clicked, this, [this] { mmFileSaveAsClick(); });
  connect(SaveOptBtn, &QToolButton::clicked, this, [this] { mmOptionClick(); });
  for (QToolButton* b : {TopBtn, PrevBtn, NextBtn, LastBtn})
    connect(b, &QToolButton::clicked, this, [this, b] { GoBackCtrlClick(b); });
  connect(StampOneBtn, &QToolButton::clicked, this, [this] { StampOneBtnClick(); });
  connect(StampFolderBtn, &QToolButton::clicked, this, [this] { StampFolderBtnClick(); });
  connect(ExitBtn, &QToolButton::clicked, this, [this] { ExitBtnClick(); });
  // The buttons follow the tool bar's real width whenever it changes, the
  // first layout after showing included.
  ToolBar1->installEventFilter(this);
}

void TMainForm::buildLeftPanel(QWidget* parent) {
  Panel2 = new QFrame(parent);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setFixedWidth(81);

  // The groups are 4 pixels wider than the first layout: 「フィット」 and
  // 「コメント(&C)」 need them in the Japanese faces of today's desktops.
  DspType = new QGroupBox("表示(&D)", Panel2);
  DspType->setGeometry(4, 8, 74, 86);
  DspTypeGroup = new QButtonGroup(this);
  const char* dspItems[] = {"1/1", "フィット", "1/2", "dummy"};
  // Button ids equal their indices 0–3, rows 17 pixels apart from y=16 (16, 33, 50, 67), so each
  // idClicked id is its choice's index.
  for (int i = 0; i < 4; ++i) DspTypeGroup->addButton(radio(dspItems[i], DspType, 6, 16 + 17 * i, 66, 16), i);
  PcntPanel = new QLabel(DspType);
  PcntPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PcntPanel->setAlignment(Qt::AlignCenter);
  // The label lies exactly over the fourth radio ("dummy", y=67) and is raised above it, so that
  // button stays hidden under the label.
  PcntPanel->setGeometry(4, 16 + 17 * 3, 66, 16);
  PcntPanel->setAutoFillBackground(true);
  PcntPanel->raise();
  // "n" covers the "2" of "1/2", so the third choice reads "1/n".
  Panel1 = new QLabel("n", Panel2);
  Panel1->setAutoFillBackground(true);
  {
    const QAbstractButton* half = DspTypeGroup->button(2);
    // Under the style set by SetUpDesktopApplication this is 13 + 4 = 17 pixels of mark and gap;
    // adding the advance of "1/" to the group's x (4) and the button's x (6) puts the label on the
    // "2". The y is 8 + 33 + (16 − 12) / 2 = 43.
    const int mark = half->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                     half->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    const QFontMetrics fm = half->fontMetrics();
    const int x = DspType->x() + half->x() + mark + fm.horizontalAdvance("1/");
    Panel1->setGeometry(x, DspType->y() + half->y() + (half->height() - 12) / 2,
                        std::max(10, fm.horizontalAdvance("2") + 1), 12);
  }
  // Any choice calls DspTypeClick; the id is not used.
  connect(DspTypeGroup, &QButtonGroup::idClicked, this, [this](int) { DspTypeClick(); });

  StampPosition = new QGroupBox("位置(&S)", Panel2);
  StampPosition->setGeometry(4, 98, 74, 64);
  StampPosition->setToolTip("スタンプ位置を選択");
  // The five position radios have no text, only tips, and sit as a 2×2 grid with Center in the
  // middle; they have no button group, so Qt's auto-exclusive radios keep one checked among them
  // because they share the group box as parent.
  UpLeft = radio("", StampPosition, 8, 18, 16, 16);
  UpLeft->setToolTip("左上");
  UpRight = radio("", StampPosition, 48, 18, 16, 16);
  UpRight->setToolTip("右上");
  BottomLeft = radio("", StampPosition, 8, 44, 16, 16);
  BottomLeft->setToolTip("左下");
  BottomRight = radio("", StampPosition, 48, 44, 16, 16);
  BottomRight->setToolTip("右下");
  Center = radio("", StampPosition, 28, 31, 16, 16);
  // Bottom right is the choice at start.
  BottomRight->setChecked(true);
  for (QRadioButton* b : {UpLeft, UpRight, BottomLeft, BottomRight, Center})
    connect(b, &QRadioButton::clicked, this, [this] { StampPositionClick(); });

  CommentSel = new QGroupBox("コメント(&C)", Panel2);
  CommentSel->setGeometry(4, 166, 74, 70);
  CommentSelGroup = new QButtonGroup(this);
  const char* commentItems[] = {"無し", "共通", "リスト"};
  // Ids 0–2 are the indices of none, common and list.
  for (int i = 0; i < 3; ++i) CommentSelGroup->addButton(radio(commentItems[i], CommentSel, 6, 16 + 17 * i, 66, 16), i);
  connect(CommentSelGroup, &QButtonGroup::idClicked, this, [this](int) { CommentSelClick(); });

  Rot270Btn = new QPushButton(Panel2);
  Rot270Btn->setGeometry(6, 240, 32, 24);
  Rot270Btn->setIcon(icons::RotateLeft());
  Rot270Btn->setToolTip("左へ９０度回転");
  Rot90Btn = new QPushButton(Panel2);
  Rot90Btn->setGeometry(42, 240, 32, 24);
  Rot90Btn->setIcon(icons::RotateRight());
  Rot90Btn->setToolTip("右へ９０度回転");
  // Both rotation buttons start disabled and share RotateBtnClick, which is told which one was
  // pressed.
  Rot270Btn->setEnabled(false);
  Rot90Btn->setEnabled(false);
  connect(Rot270Btn, &QPushButton::clicked, this, [this] { RotateBtnClick(Rot270Btn); });
  connect(Rot90Btn, &QPushButton::clicked, this, [this] { RotateBtnClick(Rot90Btn); });
  PairCommentBtn = new QPushButton("対応ｺﾒﾝﾄ", Panel2);
  PairCommentBtn->setGeometry(4, 266, 70, 24);
  // Hidden at start.
  PairCommentBtn->hide();
  connect(PairCommentBtn, &QPushButton::clicked, this, [this] { PairCommentBtnClick(); });

  // Alt+N, Alt+P, Alt+L and Alt+T come from the & in these texts; the buttons are given no
  // geometry here.
  HideNextBtn = new QPushButton("&N", Panel2);
  HidePrevBtn = new QPushButton("&P", Panel2);
  HideLastBtn = new QPushButton("&L", Panel2);
  HideTopBtn = new QPushButton("&T", Panel2);
  // They answer their keys only: Tab passes them by.
  for (QPushButton* b : {HideNextBtn, HidePrevBtn, HideLastBtn, HideTopBtn}) b->setFocusPolicy(Qt::NoFocus);
  connect(HideNextBtn, &QPushButton::clicked, this, [this] { HideNextBtnClick(); });
  connect(HidePrevBtn, &QPushButton::clicked, this, [this] { HidePrevBtnClick(); });
  connect(HideLastBtn, &QPushButton::clicked, this, [this] { HideLastBtnClick(); });
  connect(HideTopBtn, &QPushButton::clicked, this, [this] { HideTopBtnClick(); });
}

void TMainForm::buildBottomPanel(QWidget* parent) {
  CommentDatePanel = new QFrame(parent);
  CommentDatePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Height 0 at start: the panel takes no room in the window until its height changes.
  CommentDatePanel->setFixedHeight(0);
  auto* layout = new QHBoxLayout(CommentDatePanel);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  CommentPanel = new QFrame(CommentDatePanel);
  auto* commentLayout = new QHBoxLayout(CommentPanel);
  commentLayout->setContentsMargins(4, 0, 4, 0);
  commentLayout->addWidget(new QLabel("コメント", CommentPanel));
  CommentEdit = new QLineEdit(CommentPanel);
  // The comment line uses a 15-pixel face, larger than the window's 12.
  CommentEdit->setFont(UiFont(15));
  // Its width follows the panel's (less the label's room) but never holds
  // the panel, and so the window, wider than they are.
  CommentEdit->setMinimumWidth(0);
  CommentEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  commentLayout->addWidget(CommentEdit, 1);
  commentLayout->addStretch(0);
  CommentPanel->setMinimumWidth(0);
  // Ignored width: the layout gives the comment panel whatever is left beside the date panel's
  // fixed 223 pixels, whatever its contents ask for; its events also pass through the window's
  // eventFilter.
  CommentPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  CommentPanel->installEventFilter(this);
  layout->addWidget(CommentPanel, 1);
  DateTimePanel = new QFrame(CommentDatePanel);
  // Fixed to 223 pixels, which fits the date and time editors.
  DateTimePanel->setFixedWidth(223);
  auto* dateLayout = new QHBoxLayout(DateTimePanel);
  dateLayout->setContentsMargins(2, 0, 2, 0);
  DatePicker = new QDateEdit(DateTimePanel);
  DatePicker->setCalendarPopup(true);
  DatePicker->setDisplayFormat("yyyy/MM/dd");
  TimePicker = new QTimeEdit(DateTimePanel);
  TimePicker->setDisplayFormat("HH:mm:ss");
  dateLayout->addWidget(DatePicker);
  dateLayout->addWidget(TimePicker);
  layout->addWidget(DateTimePanel);
  // A change of either the date or the time calls DatePickerChange.
  connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
  connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { DatePickerChange(); });
  // Every edit of the comment is copied into the settings at once, converted with toStdString
  // (UTF-8).
  connect(CommentEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_settings.CommentComMessage = text.toStdString(); });
}

void TMainForm::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  // Panels are added in index order, so SB1[i] is panel i and kStatusWidths and kStatusLabels are
  // read at the same index.
  for (int i = 0; i < 10; ++i) {
    auto* panel = new QLabel(QString::fromUtf8(kStatusLabels[i]), bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i == kShootingDataPanel) {
      // The shooting line takes the rest of the bar; its tip holds it whole.
      panel->setMinimumWidth(kStatusWidths[i]);
      // An ignored width keeps a long shooting line from widening the bar and the window; its
      // minimum is kStatusWidths[9], 50 pixels.
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar->addWidget(panel, 1);
    } else {
      panel->setFixedWidth(kStatusWidths[i]);
      bar->addWidget(panel);
    }
    SB1.push_back(panel);
  }
  // A single stretching label, hidden at start, beside the ten panels.
  SB1Simple = new QLabel(bar);
  SB1Simple->hide();
  bar->addWidget(SB1Simple, 1);
}

}  // namespace tempoink
