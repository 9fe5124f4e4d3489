// The options dialog's style page: face, style, size, colours, emboss and
// the live sample.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "gui/option_dlg.h"
#include "stamp/film_look.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_face.h"

namespace tempoink {
namespace {

// The sample is always drawn at size 18, whatever the edited size, so it fits the 102 × 38 sample
// image.
constexpr int kSampleSize = 18;
// Cells are 23 pixels wide with a 1-pixel gap at this pitch, so the 96-wide grid holds four
// columns.
constexpr int kCellPitch = 24;
// ShadowBox and FilmFaceNote size their widths from this as well.
constexpr int kBookWidth = 165;

// A typed size can make the face label larger than the page. showEditedFont caps its pixel size
// here.
constexpr int kMaxLabelPixels = 200;

// A 15 × 12 arrow button. Two of them placed 13 pixels apart beside an edit make a spin pair.
QToolButton* arrow(QWidget* parent, Qt::ArrowType type, int x, int y) {
  auto* b = new QToolButton(parent);
  b->setArrowType(type);
  b->setGeometry(x, y, 15, 12);
  return b;
}

}  // namespace

// Picks the ground by the letters' lightness. Lightness 128 or more (white is 255) gets the dark
// grey 0x40; anything darker (black is 0) gets the pale grey 0xF0.
QColor SampleGround(const QColor& letters) {
  return letters.lightness() >= 128 ? QColor(0x40, 0x40, 0x40) : QColor(0xF0, 0xF0, 0xF0);
}

void TOptionDlg::pickable(QLabel* cell) {
  // Reached with Tab, chosen with Space or Enter; the focus is a frame in
  // the highlight colour.
  cell->setFocusPolicy(Qt::StrongFocus);
  // The frame style is saved in a property so that eventFilter can restore it on focus-out, after
  // it has drawn the 2-pixel focus box.
  cell->setProperty("frameStyle", cell->frameStyle());
}

// Starts from TpPanel for kSlotNone, AutoPanel for kSlotAuto, or otherwise the first cell. The
// loop then prefers the cell whose slot property matches. Cells skip kSlotNone and kSlotAuto, so
// the two panels are never overridden, and a slot with no cell goes to the first cell.
void TOptionDlg::focusGrid(int slot) {
  // The keyboard goes to the colour in use, else to the first.
  QWidget* target = slot == kSlotNone   ? static_cast<QWidget*>(TpPanel)
                    : slot == kSlotAuto ? static_cast<QWidget*>(AutoPanel)
                                        : ColorCells.front();
  for (QLabel* cell : ColorCells)
    if (cell->property("slot").toInt() == slot) target = cell;
  target->setFocus(Qt::OtherFocusReason);
}

// Returns every family in Qt's font database, each flagged as scalable or not and as covering
// Japanese or not; the whole list goes to MakeFontList.
std::vector<InstalledFace> TOptionDlg::SystemFaces() {
  std::vector<InstalledFace> faces;
  for (const QString& family : QFontDatabase::families()) {
    // Scalable outline faces only; a face counts as Japanese when it covers
    // the Japanese writing system.
    const bool scalable = QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family);
    const bool japanese = QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
    faces.push_back({family.toStdString(), scalable, japanese});
  }
  return faces;
}

// FontNameList and CharSetList are kept parallel: entry i's charset is at CharSetList[i], which
// FontNameListChange reads by the combo's index. Both are cleared first, so the method can be
// called again with another face list.
void TOptionDlg::BuildFontList(const std::vector<InstalledFace>& faces) {
  FontNameList->clear();
  CharSetList.clear();
  for (const FontEntry& e : MakeFontList(faces)) {
    FontNameList->addItem(QString::fromStdString(e.name));
    CharSetList.push_back(e.charset);
  }
}

void TOptionDlg::buildStylePage() {
  QWidget* p = StampStylePage;
  // Filtering the page itself lets a press on its empty area close the colour grid.
  p->installEventFilter(this);
  QFont small = font();
  small.setPixelSize(12);
  FontNameList = new QComboBox(p);
  FontNameList->setGeometry(16, 8, 129, 20);
  FontNameList->setFont(small);
  // The connection uses activated rather than currentIndexChanged, so only the user's picks update
  // EditedFont; FormShow's setCurrentIndex does not.
  connect(FontNameList, &QComboBox::activated, this, [this](int) { FontNameListChange(); });
  FontStyle = new QComboBox(p);
  FontStyle->setGeometry(144, 8, 89, 20);
  FontStyle->setFont(small);
  // FormShow selects the entry whose index equals EditedFont.Style, so the entries follow style
  // values 0 to 3 in this order.
  FontStyle->addItems({"標準", "ボールド", "イタリック", "ボールドイタリック"});
  connect(FontStyle, &QComboBox::activated, this, [this](int) { FontStyleChange(); });
  // The style book is wide enough for its three looks, and ends above the
  // size choices.
  Style2Book = new QTabWidget(p);
  Style2Book->setGeometry(12, 34, kBookWidth, 104);
  Style2Book->setUsesScrollButtons(false);
  Style2Book->setStyleSheet("QTabBar::tab { padding: 2px 3px; }");
  auto* colorSheet = new QWidget;
  auto* embossSheet = new QWidget;
  auto* filmSheet = new QWidget;
  Style2Book->addTab(colorSheet, "色つき");
  Style2Book->addTab(embossSheet, "エンボス");
  Style2Book->addTab(filmSheet, "フィルム");
  // Placed 6 pixels right of the style book; showEditedFont sets its font and size.
  FontLabel = new QLabel(" Tempoink  ", p);
  FontLabel->move(Style2Book->geometry().right() + 6, 44);
  // Changing the look tab writes FontStyle2Page at once and redraws the sample.
  connect(Style2Book, &QTabWidget::currentChanged, this, [this](int) { Style2BookChange(); });
  QFont buttonFont = font();
  buttonFont.setPixelSize(13);
  // Makes a flat 60 × 22 button at x = 32 on the given sheet.
  auto colourButton = [&](const char* text, int y, QWidget* sheet) {
    auto* b = new QPushButton(QString::fromUtf8(text), sheet);
    b->setGeometry(32, y, 60, 22);
    b->setFlat(true);
    b->setFont(buttonFont);
    return b;
  };
  FtBtn = colourButton("ﾌｫﾝﾄ色", 4, colorSheet);
  BgBtn = colourButton("背景色", 30, colorSheet);
  ArBtn = colourButton("縁取色", 56, colorSheet);
  connect(FtBtn, &QPushButton::clicked, this, [this] { FtBtnClick(); });
  connect(BgBtn, &QPushButton::clicked, this, [this] { BgBtnClick(); });
  connect(ArBtn, &QPushButton::clicked, this, [this] { ArBtnClick(); });
  // Makes a boxed 16 × 16 swatch at x = 8. Auto-fill lets the palette's Window colour paint it.
  auto swatch = [&](int y, QWidget* sheet) {
    auto* l = new QLabel(sheet);
    l->setGeometry(8, y, 16, 16);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    return l;
  };
  BodyColorPanel = swatch(8, colorSheet);
  BackColorPanel = swatch(32, colorSheet);
  AroundColorPanel = swatch(56, colorSheet);
  // A swatch does what the button beside it does.
  for (QLabel* panel : {BodyColorPanel, BackColorPanel, AroundColorPanel}) {
    panel->installEventFilter(this);
    panel->setCursor(Qt::PointingHandCursor);
  }
  ShadowBox = new QCheckBox("影", colorSheet);
  // kBookWidth - 104 = 61 pixels wide, enough to stay inside the book.
  ShadowBox->setGeometry(100, 6, kBookWidth - 104, 18);
  ShadowBox->setToolTip("文字の右下に影をつける");
  // Guarded by m_filling, so FormShow's setChecked does not redraw in the middle of the fill.
  connect(ShadowBox, &QCheckBox::toggled, this, [this] {
    if (!m_filling) DrawSample();
  });
  auto* strength = new QLabel("強さ", embossSheet);
  strength->move(40, 8);
  EmbossBar = new QSlider(Qt::Horizontal, embossSheet);
  EmbossBar->setGeometry(8, 26, 81, 24);
  // The range is 1 to 9, with single and page steps of 1, so each key press or click on the track
  // moves exactly one step.
  EmbossBar->setRange(1, 9);
  EmbossBar->setSingleStep(1);
  EmbossBar->setPageStep(1);
  EmbossBar->setTickPosition(QSlider::TicksBelow);
  EmbossBar->setTickInterval(1);
  (new QLabel("1", embossSheet))->move(14, 56);
  (new QLabel("9", embossSheet))->move(78, 56);
  // EmbossBarChange writes FontEmboss at once and redraws.
  connect(EmbossBar, &QSlider::valueChanged, this, [this](int) { EmbossBarChange(); });

  // The film look: the LEDs' colour and the order the date back printed.
  FilmColorBtn = colourButton("LED色", 4, filmSheet);
  FilmColorBtn->setToolTip("フィルムの日付の色");
  connect(FilmColorBtn, &QPushButton::clicked, this, [this] { FilmColorBtnClick(); });
  FilmColorPanel = swatch(8, filmSheet);
  FilmColorPanel->installEventFilter(this);
  FilmColorPanel->setCursor(Qt::PointingHandCursor);
  (new QLabel("日付の順", filmSheet))->move(8, 34);
  FilmDateOrder = new QComboBox(filmSheet);
  FilmDateOrder->setGeometry(8, 50, 100, 22);
  FilmDateOrder->addItems({"'98 12 24", "12 24 '98", "24 12 '98"});
  FilmDateOrder->setToolTip("フィルムカメラの日付の並び");
  FilmFaceNote = new QLabel("DSEG7 なし", filmSheet);
  FilmFaceNote->setGeometry(96, 8, kBookWidth - 100, 16);
  FilmFaceNote->setStyleSheet("color: #c00000");
  FilmFaceNote->setToolTip(QString::fromStdString(SevenSegmentFaceNote()));
  // The warning shows only when the seven-segment family is not installed.
  FilmFaceNote->setVisible(!FaceInstalled(kSevenSegmentFamily));

  // The grid stays hidden until a colour button opens it. It is a child of the page at x = 240, to
  // the right of the style book.
  ColorGrid = new QWidget(p);
  ColorGrid->setGeometry(240, 8, 96, 144);
  ColorGrid->hide();
  // Slots 0 to 15 fill rows 0 to 3, four per row; slot 5, for example, lands at row 1, column 1.
  // Amber goes to row 5, column 2. Any other slot of 16 or more goes to row 4, column s − 15 (slot
  // 17 lands in column 2), beside TpPanel.
  for (int slot = 0; slot < kPaletteSize; ++slot) {
    if (slot == kSlotNone || slot == kSlotAuto) continue;
    auto* cell = new QLabel(ColorGrid);
    // Rows of four standard colours; then "透明" and the custom colours;
    // then "自動" and amber.
    const int row = slot < 16 ? slot / 4 : slot == kSlotAmber ? 5 : 4;
    const int column = slot < 16 ? slot % 4 : slot == kSlotAmber ? 2 : slot - 15;
    cell->setGeometry(column * kCellPitch, row * kCellPitch, 23, 23);
    cell->setAutoFillBackground(true);
    // The slot property identifies a cell in eventFilter, focusGrid and the focus-out repaint.
    cell->setProperty("slot", slot);
    cell->installEventFilter(this);
    pickable(cell);
    if (slot == kSlotCustom1) cell->setToolTip("カスタム１　右クリックで色設定");
    if (slot == kSlotCustom2) cell->setToolTip("カスタム２　右クリックで色設定");
    if (slot == kSlotAmber) cell->setToolTip("琥珀（フィルムの日付の色）");
    ColorCells.push_back(cell);
    paintCell(cell, slot);
  }
  // TpPanel is 47 wide and covers two cell columns of row 4. AutoPanel does the same in row 5,
  // beside the amber cell.
  TpPanel = new QLabel("透明", ColorGrid);
  TpPanel->setGeometry(0, 4 * kCellPitch, 47, 23);
  TpPanel->setAlignment(Qt::AlignCenter);
  TpPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  TpPanel->installEventFilter(this);
  pickable(TpPanel);
  AutoPanel = new QLabel("自動", ColorGrid);
  AutoPanel->setGeometry(0, 5 * kCellPitch, 47, 23);
  AutoPanel->setAlignment(Qt::AlignCenter);
  AutoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  AutoPanel->setToolTip("写真の明るさに合わせて白か黒");
  AutoPanel->installEventFilter(this);
  pickable(AutoPanel);

  // A plain flag, saved on OK through writeLookSettings.
  CommentFieldsBox = new QCheckBox("コメントの {file} {n} などを写真ごとに置き換える", p);
  CommentFieldsBox->setGeometry(14, 228, 330, 18);
  CommentFieldsBox->setToolTip(
      "{file} ファイル名　{n} 通し番号（{n:3} で 001）　{make} {model} {lens} カメラとレンズ\n"
      "{iso} {f} {exposure} {focal} 撮影データ　{gps} 撮影地　{date:%Y/%m/%d} スタンプの日付");

  (new QLabel("スタンプサンプル", p))->move(22, 160);
  auto* samplePanel = new QLabel(p);
  samplePanel->setGeometry(14, 177, 104, 40);
  samplePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SampleImage = new QLabel(samplePanel);
  SampleImage->setGeometry(1, 1, 102, 38);
  SampleImage->setToolTip("スタンプされる文字のサンプル");

  FontSizeSel = new QGroupBox("フォントのサイズ", p);
  FontSizeSel->setGeometry(136, 140, 209, 81);
  QButtonGroup* sizes =
      radioGroup(FontSizeSel, {"フォントサイズ                   ﾎﾟｲﾝﾄ", "サービス版で高さ約　　　　　　mm"});
  // Choosing a size kind reapplies the size to EditedFont.
  connect(sizes, &QButtonGroup::idClicked, this, [this](int) { FontSizeSelClick(); });
  QFont editFont = font();
  editFont.setPixelSize(16);
  FontSizeEdit = new QLineEdit(p);
  FontSizeEdit->setGeometry(266, 156, 28, 24);
  FontSizeEdit->setFont(editFont);
  FontSizeSpinUp = arrow(p, Qt::UpArrow, 292, 156);
  FontSizeSpinDown = arrow(p, Qt::DownArrow, 292, 169);
  ServiceSizeEdit = new QLineEdit(p);
  ServiceSizeEdit->setGeometry(266, 188, 28, 24);
  ServiceSizeEdit->setFont(editFont);
  // Read-only: only the arrows change the print size, in half-millimetre steps.
  ServiceSizeEdit->setReadOnly(true);
  ServiceSizeSpinUp = arrow(p, Qt::UpArrow, 292, 188);
  ServiceSizeSpinDown = arrow(p, Qt::DownArrow, 292, 201);
  connect(FontSizeSpinUp, &QToolButton::clicked, this, [this] { FontSizeSpinUpClick(); });
  connect(FontSizeSpinDown, &QToolButton::clicked, this, [this] { FontSizeSpinDownClick(); });
  connect(ServiceSizeSpinUp, &QToolButton::clicked, this, [this] { ServiceSizeSpinUpClick(); });
  connect(ServiceSizeSpinDown, &QToolButton::clicked, this, [this] { ServiceSizeSpinDownClick(); });
  // Raised so that the edits and arrows lying over the group box's radio buttons receive the
  // clicks.
  for (QWidget* w : std::initializer_list<QWidget*>{FontSizeEdit, FontSizeSpinUp, FontSizeSpinDown, ServiceSizeEdit,
                                                    ServiceSizeSpinUp, ServiceSizeSpinDown})
    w->raise();
  // The choices may reach left as far as the sample beside them.
  alignSizeUnits(Group(FontSizeSel), samplePanel->geometry().right() + 3, p->width() - 4);
}

void TOptionDlg::alignSizeUnits(QButtonGroup* choices, int leftLimit, int rightLimit) {
  // The size boxes lie over the blanks of the two choices. Each choice is
  // placed so that its unit ("ﾎﾟｲﾝﾄ", "mm") begins just right of the boxes'
  // arrows, whatever the face's widths, and the group reaches as far as its
  // texts need, within the page.
  const int unitStart = FontSizeSpinUp->geometry().right() + 4;
  const int mark = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                   style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
  QRect box = FontSizeSel->geometry();
  std::vector<int> starts;
  int left = box.left(), right = box.right();
  for (QAbstractButton* choice : choices->buttons()) {
    const QString text = choice->text();
    qsizetype blank = text.size();
    while (blank > 0 && !text[blank - 1].isSpace()) --blank;
    const QFontMetrics fm = choice->fontMetrics();
    // The page x at which the radio button must begin for its unit to start at unitStart. Example:
    // a 180-pixel prefix and a 20-pixel indicator with spacing give 310 - 180 - 20 = 110.
    const int start = unitStart - fm.horizontalAdvance(text.left(blank)) - mark;
    starts.push_back(start);
    left = std::min(left, start - 2);
    right = std::max(right, unitStart + fm.horizontalAdvance(text.mid(blank)) + 4);
  }
  // The group grows to cover every choice's start (minus 2) and unit end (plus 4), clamped to the
  // limits, and never shrinks below its built geometry.
  box.setLeft(std::max(left, leftLimit));
  box.setRight(std::min(right, rightLimit));
  FontSizeSel->setGeometry(box);
  const QList<QAbstractButton*> buttons = choices->buttons();
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    QAbstractButton* choice = buttons[i];
    // Converted to the box's coordinates and kept at least 2 pixels in. The width then runs to 2
    // pixels short of the box's right edge.
    const int x = std::max(2, starts[static_cast<std::size_t>(i)] - box.left());
    choice->setGeometry(x, choice->y(), box.width() - x - 2, choice->height());
  }
}

void TOptionDlg::showEditedFont() {
  // The label shows " Tempoink  " in the edited font, as large as it is, up
  // to the free part of the page beside the style book.
  QFont f = MakeQFont(DrawnStampFont(EditedFont));
  // A typed size may be anything; beyond the free area nothing more shows.
  if (f.pixelSize() > kMaxLabelPixels) f.setPixelSize(kMaxLabelPixels);
  FontLabel->setFont(f);
  QPalette palette = FontLabel->palette();
  const QColor colour = ToQColor(EditedFont.Color);
  palette.setColor(QPalette::WindowText, colour);
  // On a ground it stands out from: white letters on a dark grey, dark ones
  // on a pale grey.
  palette.setColor(QPalette::Window, SampleGround(colour));
  FontLabel->setPalette(palette);
  FontLabel->setAutoFillBackground(true);
  const QSize wanted = FontLabel->sizeHint();
  const QWidget* page = FontLabel->parentWidget();
  // The label keeps its natural size but is cut at the page's right edge and at the top of the
  // size group.
  FontLabel->resize(std::min(wanted.width(), page->width() - FontLabel->x()),
                    std::min(wanted.height(), FontSizeSel->y() - FontLabel->y()));
}

void TOptionDlg::paintCell(QLabel* cell, int slot) {
  QPalette palette = cell->palette();
  // The cell shows the current palette value of its slot, so it must be repainted after the
  // palette changes.
  palette.setColor(QPalette::Window, ToQColor(m_settings.Palette[slot]));
  cell->setPalette(palette);
  cell->update();
}

void TOptionDlg::paintSwatch(QLabel* swatch, int slot) {
  QPalette palette = swatch->palette();
  // Slots with no colour of their own (transparent, automatic, or outside the palette) show the
  // button ground with a letter: "自" for automatic and "T" otherwise.
  if (slot == kSlotNone || slot == kSlotAuto || slot < 0 || slot >= kPaletteSize) {
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    swatch->setText(slot == kSlotAuto ? "自" : "T");
  } else {
    palette.setColor(QPalette::Window, ToQColor(m_settings.Palette[slot]));
    swatch->setText(QString());
  }
  swatch->setPalette(palette);
}

void TOptionDlg::FontNameListChange() {
  const int i = FontNameList->currentIndex();
  // Index -1 (no entry selected) changes nothing.
  if (i < 0) return;
  EditedFont.Name = FontNameList->itemText(i).toStdString();
  // The charset is stored only as Shift-JIS or 0, whatever else the list gave.
  EditedFont.Charset = CharSetList[static_cast<std::size_t>(i)] == kShiftJisCharset ? kShiftJisCharset : 0;
  EditedFont.Height = 0;
  DrawSample();
}

void TOptionDlg::FontStyleChange() {
  // An index of -1 (typed text) sets every style bit, as the original did.
  EditedFont.Style = FontStyle->currentIndex() & 0x0F;
  DrawSample();
}

// Choice 0 takes the typed size. Text that is not an integer reports an error and returns before
// the enabled states change. Choice 1 fixes the size at 30. With no choice selected, the size is
// kept and the print-size boxes are enabled.
void TOptionDlg::FontSizeSelClick() {
  const int choice = Index(Group(FontSizeSel));
  if (choice == 0) {
    bool ok = false;
    const int size = FontSizeEdit->text().trimmed().toInt(&ok);
    if (!ok) {
      m_ui.ShowError(QString("'%1' は整数ではありません.").arg(FontSizeEdit->text()).toStdString());
      return;
    }
    EditedFont.Size = size;
    EditedFont.Height = 0;
  } else if (choice == 1) {
    EditedFont.Size = 30;
    EditedFont.Height = 0;
  }
  const bool points = choice == 0;
  FontSizeEdit->setEnabled(points);
  FontSizeSpinUp->setEnabled(points);
  FontSizeSpinDown->setEnabled(points);
  ServiceSizeEdit->setEnabled(!points);
  ServiceSizeSpinUp->setEnabled(!points);
  ServiceSizeSpinDown->setEnabled(!points);
  showEditedFont();
}

void TOptionDlg::FontSizeSpinUpClick() {
  // The arrows keep the size within 8 to 99 only when stepping. A typed 150 stays at 150 on up and
  // becomes 149 on down.
  if (EditedFont.Size < 99) ++EditedFont.Size;
  EditedFont.Height = 0;
  FontSizeEdit->setText(QString::number(EditedFont.Size));
  showEditedFont();
}

void TOptionDlg::FontSizeSpinDownClick() {
  if (EditedFont.Size > 8) --EditedFont.Size;
  EditedFont.Height = 0;
  FontSizeEdit->setText(QString::number(EditedFont.Size));
  showEditedFont();
}

void TOptionDlg::ShowServiceSize() {
  // WorkServiceSize counts half millimetres: 8 shows "4" and 9 shows "4.5". The arrows keep it
  // between 5 and 20, that is 2.5 to 10 mm.
  ServiceSizeEdit->setText(QString::number(WorkServiceSize / 2) + (WorkServiceSize % 2 ? ".5" : ""));
}

void TOptionDlg::ServiceSizeSpinUpClick() {
  if (WorkServiceSize < 20) ++WorkServiceSize;
  ShowServiceSize();
}

void TOptionDlg::ServiceSizeSpinDownClick() {
  if (WorkServiceSize > 5) --WorkServiceSize;
  ShowServiceSize();
}

// Opens the grid for the text colour. "透明" is greyed because TpPanelClick ignores target 0. The
// other colour buttons stay disabled until closeGrid, and the keyboard starts at the colour in
// use.
void TOptionDlg::FtBtnClick() {
  ColorGrid->show();
  ColorGrid->raise();
  TpPanel->setStyleSheet("color: gray");
  ColorTarget = 0;
  BgBtn->setEnabled(false);
  ArBtn->setEnabled(false);
  FilmColorBtn->setEnabled(false);
  focusGrid(WorkFontSlot);
}

// Opens the grid for the background (target 1), where both "透明" and "自動" apply.
void TOptionDlg::BgBtnClick() {
  ColorGrid->show();
  ColorGrid->raise();
  ColorTarget = 1;
  FtBtn->setEnabled(false);
  ArBtn->setEnabled(false);
  FilmColorBtn->setEnabled(false);
  focusGrid(WorkBackSlot);
}

// Opens the grid for the outline (target 2), with the same choices as the background.
void TOptionDlg::ArBtnClick() {
  ColorGrid->show();
  ColorGrid->raise();
  ColorTarget = 2;
  FtBtn->setEnabled(false);
  BgBtn->setEnabled(false);
  FilmColorBtn->setEnabled(false);
  focusGrid(WorkAroundSlot);
}

void TOptionDlg::FilmColorBtnClick() {
  ColorGrid->show();
  ColorGrid->raise();
  // The LEDs shine in a real colour: neither "透明" nor "自動".
  TpPanel->setStyleSheet("color: gray");
  AutoPanel->setStyleSheet("color: gray");
  // For target 3, TpPanelClick and AutoPanelClick only close the grid.
  ColorTarget = 3;
  FtBtn->setEnabled(false);
  BgBtn->setEnabled(false);
  ArBtn->setEnabled(false);
  focusGrid(WorkFilmSlot);
}

void TOptionDlg::closeGrid() {
  // Checked before hiding, because hiding the grid moves the focus away from its cells.
  const bool keyboardInGrid = ColorGrid->isAncestorOf(QApplication::focusWidget());
  ColorGrid->hide();
  FtBtn->setEnabled(true);
  BgBtn->setEnabled(true);
  ArBtn->setEnabled(true);
  FilmColorBtn->setEnabled(true);
  // The keyboard goes back to the button that opened the grid.
  QPushButton* opener[] = {FtBtn, BgBtn, ArBtn, FilmColorBtn};
  // ColorTarget 0 to 3 indexes opener in the same order as the buttons that set it.
  if (keyboardInGrid && ColorTarget >= 0 && ColorTarget <= 3) opener[ColorTarget]->setFocus(Qt::OtherFocusReason);
  TpPanel->setStyleSheet("color: black");
  AutoPanel->setStyleSheet("color: black");
}

// Applies the picked slot to the grid's current target, closes the grid and redraws. Only the text
// target also copies the colour value into EditedFont.Color, which the face label shows.
void TOptionDlg::Col0Click(int slot) {
  if (ColorTarget == 0) {
    WorkFontSlot = slot;
    paintSwatch(BodyColorPanel, slot);
    EditedFont.Color = m_settings.Palette[slot];
  } else if (ColorTarget == 1) {
    WorkBackSlot = slot;
    paintSwatch(BackColorPanel, slot);
  } else if (ColorTarget == 2) {
    WorkAroundSlot = slot;
    paintSwatch(AroundColorPanel, slot);
  } else {
    WorkFilmSlot = slot;
    paintSwatch(FilmColorPanel, slot);
  }
  closeGrid();
  DrawSample();
}

// Target 3 (the film LEDs) takes no automatic colour; for it the grid just closes.
void TOptionDlg::AutoPanelClick() {
  if (ColorTarget == 0) {
    WorkFontSlot = kSlotAuto;
    paintSwatch(BodyColorPanel, kSlotAuto);
    EditedFont.Color = m_settings.Palette[kSlotAuto];
  } else if (ColorTarget == 1) {
    WorkBackSlot = kSlotAuto;
    paintSwatch(BackColorPanel, kSlotAuto);
  } else if (ColorTarget == 2) {
    WorkAroundSlot = kSlotAuto;
    paintSwatch(AroundColorPanel, kSlotAuto);
  }
  closeGrid();
  DrawSample();
}

// Transparency applies only to the background and the outline; any other target just closes the
// grid.
void TOptionDlg::TpPanelClick() {
  if (ColorTarget == 1) {
    WorkBackSlot = kSlotNone;
    paintSwatch(BackColorPanel, kSlotNone);
  } else if (ColorTarget == 2) {
    WorkAroundSlot = kSlotNone;
    paintSwatch(AroundColorPanel, kSlotNone);
  }
  closeGrid();
  DrawSample();
}

// A left press picks the cell like any other. A right press opens the picker on the current value;
// a cancelled picker leaves everything as it was. A chosen colour goes straight into the palette
// slot and becomes FontCustom1 or 2 on OK.
void TOptionDlg::CustomColorMouseDown(int slot, bool rightButton) {
  if (!rightButton) {
    Col0Click(slot);
    return;
  }
  const std::optional<uint32_t> chosen = m_ui.PickColor(m_settings.Palette[slot]);
  if (!chosen) return;
  m_settings.Palette.colors[static_cast<std::size_t>(slot)] = *chosen;
  paintCell(ColorCells[slot == kSlotCustom1 ? 16 : 17], slot);
}

void TOptionDlg::StampStylePageHide() { closeGrid(); }

void TOptionDlg::fillLookSettings() {
  // The stored film colour passes through ClampFilmColorSlot. The date order is clamped to the
  // combo's three entries, so 5 shows entry 2.
  WorkFilmSlot = ClampFilmColorSlot(m_settings.FontFilmColor);
  paintSwatch(FilmColorPanel, WorkFilmSlot);
  FilmDateOrder->setCurrentIndex(std::clamp(m_settings.FontFilmDateOrder, 0, 2));
  ShadowBox->setChecked(m_settings.FontShadow);
  CommentFieldsBox->setChecked(m_settings.CommentFields);
}

void TOptionDlg::writeLookSettings() {
  // The counterpart of fillLookSettings, called from OkBtnClick.
  m_settings.FontFilmColor = WorkFilmSlot;
  m_settings.FontFilmDateOrder = FilmDateOrder->currentIndex();
  m_settings.FontShadow = ShadowBox->isChecked();
  m_settings.CommentFields = CommentFieldsBox->isChecked();
}

void TOptionDlg::Style2BookChange() {
  // Writes the look at once, so DrawSample, which reads it from m_settings, shows the new tab.
  m_settings.FontStyle2Page = ChoiceAt<StampLook>(Style2Book->currentIndex());
  DrawSample();
}

void TOptionDlg::EmbossBarChange() {
  // Skipped during FormShow's fill, which sets the value with m_filling true.
  if (m_filling) return;
  m_settings.FontEmboss = EmbossBar->value();
  DrawSample();
}

// Draws " 0123 " onto a copy of the backdrop at the fixed sample size. Look, emboss and palette
// come from m_settings, which the handlers keep current; the colour slots come from the working
// values. It ends by refreshing the face label.
void TOptionDlg::DrawSample() {
  StampPlan plan;
  // As the stamp draws it: in the face that stands in for a missing one.
  plan.font = DrawnStampFont(EditedFont);
  plan.font.Size = kSampleSize;
  plan.font.Height = 0;
  // Each draw starts from a fresh copy of the backdrop, so earlier samples do not pile up.
  SampleBitmap = m_backdrop;
  plan.text = " 0123 ";
  if (plan.font.Style & kStyleItalic) plan.text += ' ';
  plan.backSlot = WorkBackSlot;
  plan.aroundSlot = WorkAroundSlot;
  plan.x = 2;
  plan.y = 1;
  plan.style.look = m_settings.FontStyle2Page;
  plan.style.emboss = m_settings.FontEmboss;
  plan.style.palette = m_settings.Palette;
  plan.style.autoColor = WorkFontSlot == kSlotAuto;
  plan.style.shadow = ShadowBox->isChecked();
  plan.style.filmColor = m_settings.Palette[WorkFilmSlot];
  DrawStampPlan(plan, SampleBitmap);
  SampleImage->setPixmap(QPixmap::fromImage(SampleBitmap.ToQImage()));
  showEditedFont();
}

// Serves the focus frame of pickable labels, the grid's keys, and mouse presses on the page, the
// swatches and the cells. It returns true where it consumes the event.
bool TOptionDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QLabel*>(watched);
  // On focus-in the text takes the highlight colour in a 2-pixel box. On focus-out the default
  // palette returns, a grid cell gets its colour repainted (the reset dropped it), and the frame
  // style saved by pickable is restored. It returns false so the focus change itself proceeds.
  if (label && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    if (event->type() == QEvent::FocusIn) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
      label->setPalette(palette);
      label->setFrameStyle(QFrame::Box | QFrame::Plain);
      label->setLineWidth(2);
    } else {
      label->setPalette(QPalette());
      if (const int slot = label->property("slot").toInt(); label->property("slot").isValid()) paintCell(label, slot);
      label->setFrameStyle(label->property("frameStyle").toInt());
      label->setLineWidth(1);
    }
    return false;
  }
  // Only pickable labels have a focus policy here, so this covers the grid's cells and the two
  // panels.
  if (label && event->type() == QEvent::KeyPress && label->focusPolicy() != Qt::NoFocus) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      closeGrid();
      return true;
    }
    const bool choose = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // The menu key (or F2) sets a custom colour, as the right button does.
    const bool set = key == Qt::Key_Menu || key == Qt::Key_F2;
    // Keys other than choose or set go to the default handling.
    if (!choose && !set) return QDialog::eventFilter(watched, event);
    if (watched == TpPanel && choose) TpPanelClick();
    if (watched == AutoPanel && choose) AutoPanelClick();
    if (const QVariant slot = label->property("slot"); slot.isValid()) {
      const int s = slot.toInt();
      // On a custom cell, Space or Enter picks it, while the menu key or F2 opens the picker, just
      // as the right button does.
      if (s == kSlotCustom1 || s == kSlotCustom2)
        CustomColorMouseDown(s, set);
      else if (choose)
        Col0Click(s);
    }
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A press on the page's empty area closes the grid. Returning false lets the page handle the
    // press as well.
    if (watched == StampStylePage) {
      StampStylePageHide();
      return false;
    }
    // The swatches beside the colour buttons.
    const std::pair<QLabel*, QPushButton*> swatches[] = {
        {BodyColorPanel, FtBtn}, {BackColorPanel, BgBtn}, {AroundColorPanel, ArBtn}, {FilmColorPanel, FilmColorBtn}};
    for (const auto& [swatch, button] : swatches)
      if (watched == swatch) {
        // Only a left press acts, and only while its button is enabled. A swatch's press is
        // consumed either way.
        if (mouse->button() == Qt::LeftButton && button->isEnabled()) button->click();
        return true;
      }
    if (watched == TpPanel) {
      TpPanelClick();
      return true;
    }
    if (watched == AutoPanel) {
      AutoPanelClick();
      return true;
    }
    // Any other watched object with a slot property is a grid cell.
    const QVariant slot = watched->property("slot");
    if (slot.isValid()) {
      const int s = slot.toInt();
      if (s == kSlotCustom1 || s == kSlotCustom2)
        CustomColorMouseDown(s, mouse->button() == Qt::RightButton);
      else if (mouse->button() == Qt::LeftButton)
        Col0Click(s);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tempoink
