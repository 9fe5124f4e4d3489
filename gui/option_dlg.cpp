// The options dialog's frame and its format, file, quality and margin pages.
#include "gui/option_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/messages.h"
#include "gui/backdrop.h"
#include "gui/desktop_setup.h"
#include "gui/margin_spin.h"
#include "stamp/stamp_face.h"

namespace tempoink {
namespace {

// Room below the designed pages for the added rows of settings: the clock
// correction on the format page, the photo settings on the file page.
constexpr int kExtraHeight = 106;

// Creates a label with a fixed geometry as a child of parent, which then owns it. Callers keep the
// pointer only when they change the label later, as the margin page does when it enables or
// disables its two captions.
QLabel* label(const char* text, QWidget* parent, int x, int y, int w, int h) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, h);
  return l;
}

}  // namespace

// Every page is built before the buttons and signals are connected, so no handler ever sees a
// half-built control. The font list is filled last because BuildFontList clears and refills
// FontNameList, which buildStylePage creates.
TOptionDlg::TOptionDlg(AppSettings& settings, PhotoSession& session, UiSeam& ui, QWidget* parent)
    : QDialog(parent), m_session(session), m_settings(settings), m_ui(ui), m_backdrop(MakeBackdrop()) {
  setWindowTitle("Tempoink オプションの設定");
  setModal(true);
  // Taller than designed by the added rows.
  setFixedSize(358, 289 + kExtraHeight);
  setFont(UiFont(12));
  // The tab book fills the whole dialog. OK and Cancel sit over its lower part at y = 254 +
  // kExtraHeight = 360, inside a dialog 395 pixels high.
  OptionBook = new QTabWidget(this);
  OptionBook->setGeometry(0, 0, 358, 289 + kExtraHeight);
  OptionBook->setUsesScrollButtons(false);
  OptionBook->setStyleSheet("QTabBar::tab { padding: 3px 5px; }");
  StampFormatPage = new QWidget;
  StampStylePage = new QWidget;
  SaveFilePage = new QWidget;
  SaveQualityPage = new QWidget;
  TabSheet1 = new QWidget;
  // The tab order fixes the indices FormShow restores from OptionLastPage: 0 format, 1 style, 2
  // file, 3 quality, 4 margins. The range check there (0 to 4) relies on exactly these five tabs.
  OptionBook->addTab(StampFormatPage, "ﾌｫｰﾏｯﾄ");
  OptionBook->addTab(StampStylePage, "ｽﾀｲﾙ");
  OptionBook->addTab(SaveFilePage, "保存ﾌｧｲﾙ");
  OptionBook->addTab(SaveQualityPage, "保存品質");
  OptionBook->addTab(TabSheet1, "ｽﾀﾝﾌﾟ位置ﾏｰｼﾞﾝ");
  // Each builder registers its radio groups in m_groups through radioGroup. FormShow, OkBtnClick
  // and the click handlers later find a group by its box with Group.
  buildFormatPage();
  buildStylePage();
  buildFilePage();
  buildQualityPage();
  buildMarginPage();

  OkBtn = new QPushButton("OK", this);
  OkBtn->setGeometry(59, 254 + kExtraHeight, 75, 25);
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("キャンセル", this);
  CancelBtn->setGeometry(200, 254 + kExtraHeight, 89, 25);
  // OK runs the clock-correction check first. If it refuses, nothing is written and the dialog
  // stays open. Otherwise OkBtnClick copies every control into the settings before accept closes
  // the dialog.
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    if (!CheckDateCorrection()) return;
    OkBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Any tab change closes the colour grid through StampStylePageHide. The grid therefore never
  // stays open, with the other colour buttons disabled, while another page is shown.
  connect(OptionBook, &QTabWidget::currentChanged, this, [this](int) { StampStylePageHide(); });
  BuildFontList(SystemFaces());
}

// Lays the items out as radio buttons inside box, left to right and then top to bottom. It returns
// the exclusive group, in which each button's id is its item position. Example: four items in a
// 91-high box with one column give rows = 4 and rowHeight = (91 - 14 - 2) / 4 = 18, so the buttons
// sit at y = 15, 33, 51 and 69.
QButtonGroup* TOptionDlg::radioGroup(QGroupBox* box, const std::vector<const char*>& items, int columns) {
  // Items share the area under the caption evenly, row by row, as the
  // platform's radio groups laid them out.
  auto* group = new QButtonGroup(box);
  const int count = static_cast<int>(items.size());
  // Ceiling division: 3 items in 2 columns need 2 rows.
  const int rows = (count + columns - 1) / columns;
  // Several columns share the width inside the frame so that none is cut.
  const int top = 14, rowHeight = (box->height() - top - 2) / rows;
  // Groups with several columns start 4 pixels in instead of 8. Example: the 97-wide extension box
  // with 2 columns gives columnWidth = (97 - 4 - 2) / 2 = 45.
  const int left = columns > 1 ? 4 : 8;
  const int columnWidth = (box->width() - left - 2) / columns;
  for (int i = 0; i < count; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(items[static_cast<std::size_t>(i)]), box);
    const int row = i / columns, column = i % columns;
    // Each 16-high button is centred vertically in its row by the (rowHeight - 16) / 2 offset.
    r->setGeometry(left + column * columnWidth, top + row * rowHeight + (rowHeight - 16) / 2, columnWidth, 16);
    // The id equals the item's position, so checkedId maps straight back to the index that Index
    // returns and the settings store.
    group->addButton(r, i);
  }
  // Recorded so that Group can find the group from its box. The box is the group's parent and owns
  // it.
  m_groups.emplace_back(box, group);
  return group;
}

// Searches m_groups linearly and returns nullptr for a box never passed to radioGroup. Callers
// here dereference the result, so they must pass only registered boxes.
QButtonGroup* TOptionDlg::Group(QGroupBox* box) const {
  for (const auto& [b, g] : m_groups)
    if (b == box) return g;
  return nullptr;
}

// checkedId gives -1 when no button is checked, and OkBtnClick stores that -1 as it is.
int TOptionDlg::Index(const QButtonGroup* group) { return group->checkedId(); }

// Exclusivity is switched off only to clear every button, because an exclusive group will not let
// its checked button be unchecked. It is restored before the target is checked, which keeps the
// one-of-many rule. With three buttons, index 5 checks button 2 and index -1 leaves none checked.
void TOptionDlg::Select(QButtonGroup* group, int index) {
  const int last = static_cast<int>(group->buttons().size()) - 1;
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
  if (index < 0) return;
  group->button(index > last ? last : index)->setChecked(true);
}

// The When group's four choices go through ChoiceIndex and ChoiceAt<DateSource>. The other three
// groups here store their button ids directly.
void TOptionDlg::buildFormatPage() {
  QWidget* p = StampFormatPage;
  When = new QGroupBox("スタンプ時刻", p);
  When->setGeometry(26, 14, 145, 91);
  When->setToolTip("スタンプする時刻を選択");
  radioGroup(When, {"現在時", "ファイル日付", "JPEG埋込日付", "自由設定"});
  TimeFormat = new QGroupBox("時刻フォーマット", p);
  TimeFormat->setGeometry(184, 16, 145, 89);
  TimeFormat->setToolTip("時刻のフォーマットを選択");
  // These texts with seconds are only the first labels. UpdateTimeFormatItems rewrites items 1 and
  // 2 to match SecUmu whenever it toggles and at each showing.
  radioGroup(TimeFormat, {"無し", "23:59:59", "11:59:59pm"});
  // The seconds box has no text of its own; the "秒" label placed just below it names it.
  SecUmu = new QCheckBox(p);
  SecUmu->setGeometry(300, 41, 15, 17);
  SecUmu->setToolTip("秒を付加");
  label("秒", p, 296, 60, 18, 18);
  // Toggling only relabels the choices. SecUmu's state is read back in OkBtnClick.
  connect(SecUmu, &QCheckBox::toggled, this, [this] { UpdateTimeFormatItems(); });
  DateFormat = new QGroupBox("日付フォーマット", p);
  DateFormat->setGeometry(24, 120, 145, 81);
  DateFormat->setToolTip("日付のフォーマットを選択");
  radioGroup(DateFormat, {"無し", "1998/01/01", "1, Jan. '98"});
  BasicInfo = new QGroupBox("基本撮影情報", p);
  BasicInfo->setGeometry(184, 120, 145, 81);
  radioGroup(BasicInfo, {"無し", "取得データを表示"});
  // The clock-correction controls go below these groups, in the kExtraHeight added to the page.
  buildDateCorrection();
}

void TOptionDlg::buildFilePage() {
  QWidget* p = SaveFilePage;
  // The page's groups are 4 pixels wider than the first layout, for the
  // longest choice in Noto Sans CJK JP.
  SaveFileName = new QGroupBox("保存ファイル名", p);
  SaveFileName->setGeometry(14, 8, 317, 84);
  QButtonGroup* names =
      radioGroup(SaveFileName, {"変更しない（同一フォルダ保存時上書き）",
                                "変更しない（同一フォルダ保存時バックアップ作成）", "yymmdd-hhmmss に変更"});
  // Picking a name rule enables the extension group only for the renaming choice (id 2).
  connect(names, &QButtonGroup::idClicked, this, [this](int) { SaveFileNameClick(); });
  yyyyBox = new QCheckBox(p);
  yyyyBox->setGeometry(200, 62, 17, 17);
  label("yyyy", p, 192, 76, 33, 13);
  // The yyyy box only relabels the third name choice; its state is saved on OK as FileYyyy.
  connect(yyyyBox, &QCheckBox::toggled, this, [this] { yyyyBoxClick(); });
  SaveFileExtention = new QGroupBox("拡張子", p);
  SaveFileExtention->setGeometry(234, 59, 97, 33);
  // Two columns put .jpg and .jpeg side by side in the 33-high box.
  radioGroup(SaveFileExtention, {".jpg", ".jpeg"}, 2);
  SaveFileDate = new QGroupBox("保存ファイルの日付", p);
  // A third row for the source's own file time.
  SaveFileDate->setGeometry(14, 96, 317, 66);
  radioGroup(SaveFileDate,
             {"変更しない（新規ファイル時は現在時）", "スタンプ日付に合わせる", "元のファイルの日時に合わせる"});
  SaveDialogFolder = new QGroupBox("保存時に開くフォルダ", p);
  SaveDialogFolder->setGeometry(14, 166, 317, 52);
  radioGroup(SaveDialogFolder, {"読み込みフォルダにリンク", "最後に保存したフォルダ"});
  // These four boxes are plain flags read back in OkBtnClick. They are stacked 20 pixels apart,
  // down into the added height.
  ExifSaveBox = new QCheckBox("Exif(DCF)ファイルの場合ヘッダ部分を保存する", p);
  ExifSaveBox->setGeometry(24, 226, 310, 17);
  OrientationBox = new QCheckBox("Exif の回転情報に従う", p);
  OrientationBox->setGeometry(24, 246, 300, 17);
  KeepMetadataBox = new QCheckBox("カラープロファイル・XMP・IPTC を残す", p);
  KeepMetadataBox->setGeometry(24, 266, 300, 17);
  RestampBox = new QCheckBox(msg::kRestampBox, p);
  RestampBox->setGeometry(24, 286, 300, 17);
  RestampBox->setToolTip("オフのとき、一括スタンプと自動実行（/A）はスタンプ済みの画像をそのままにします");
}

void TOptionDlg::buildQualityPage() {
  SaveQuality = new QGroupBox("JPEG保存品質", SaveQualityPage);
  SaveQuality->setGeometry(26, 28, 231, 149);
  SaveQuality->setToolTip("JPEG保存時の品質を選択");
  // The five choices map through ChoiceIndex and ChoiceAt<OutputQuality>, so their order here must
  // match that enum's choice order.
  radioGroup(SaveQuality, {"自動（通常の設定）", "標準", "高品質", "最高品質", "BMP(非圧縮)"});
  LosslessBox = new QCheckBox("スタンプ部分のみ再圧縮（無劣化）", SaveQualityPage);
  LosslessBox->setGeometry(26, 188, 300, 17);
}

void TOptionDlg::buildMarginPage() {
  QWidget* p = TabSheet1;
  MarginUnit = new QGroupBox("マージンの単位", p);
  MarginUnit->setGeometry(32, 8, 300, 81);
  // Unit ids: 0 ignores the spin values, while 1 (characters) and 2 (millimetres) each select
  // their own pair of stored margins for the spins to edit.
  QButtonGroup* units = radioGroup(MarginUnit, {"標準（設定値は無視されます）", "文字(文字の高さの1/2の倍数）",
                                                "サービスサイズにしたときの長さ（mm）"});
  // Switching the unit reloads both spins from the values stored for that unit.
  connect(units, &QButtonGroup::idClicked, this, [this](int) { UpdateMarginControls(); });
  LRLabel = label("右または左の端から内側へ", p, 32, 112, 150, 12);
  TBLabel = label("上または下の端から内側へ", p, 32, 144, 150, 12);
  QFont spinFont = font();
  spinFont.setPixelSize(15);
  LRSpin = new MarginSpin(p);
  LRSpin->setGeometry(184, 106, 41, 24);
  LRSpin->setFont(spinFont);
  TBSpin = new MarginSpin(p);
  TBSpin->setGeometry(184, 140, 41, 24);
  TBSpin->setFont(spinFont);
  // The callbacks write the shown value into the current unit's settings field as soon as it
  // changes, not only on OK.
  LRSpin->onChange = [this] { LRSpinChange(); };
  TBSpin->onChange = [this] { TBSpinChange(); };
  label("※設定値は目安です。", p, 32, 184, 160, 14);
  label("画面上のｽﾀﾝﾌﾟ位置を見ながら調整してください。", p, 44, 200, 300, 14);
}

// Fills every control from m_settings, page by page. m_filling is true during the fill, so
// handlers that test it (EmbossBarChange, the shadow box) neither redraw nor write settings
// midway. It is dropped only around the calls that must run in full.
void TOptionDlg::FormShow() {
  m_filling = true;
  // A stored page outside 0 to 4 falls back to the first tab; for example, 7 shows page 0.
  OptionBook->setCurrentIndex(
      m_settings.OptionLastPage >= 0 && m_settings.OptionLastPage < 5 ? m_settings.OptionLastPage : 0);
  // When goes through ChoiceIndex because its setting is an enum; the other groups take the stored
  // number as the button id.
  Select(Group(When), ChoiceIndex(m_settings.DateTimeWhen));
  Select(Group(DateFormat), m_settings.DateTimeDateFormat);
  Select(Group(TimeFormat), m_settings.DateTimeTimeFormat);
  SecUmu->setChecked(m_settings.DateTimeSecond);
  Select(Group(BasicInfo), m_settings.BasicInfoSfz);
  // Relabels only after SecUmu is set, because setChecked emits toggled only when the state
  // actually changes.
  UpdateTimeFormatItems();
  fillDateCorrection();
  // The style page.
  const QSignalBlocker block(Style2Book);
  // The blocker from the line above keeps Style2BookChange from firing here and lasts to the end
  // of FormShow. Without it, that handler would rewrite FontStyle2Page and draw the sample before
  // the font and colours are loaded.
  Style2Book->setCurrentIndex(ChoiceIndex(m_settings.FontStyle2Page));
  EditedFont = m_settings.Font;
  // The selection is cleared first, so a stored face that is not in the list leaves no entry
  // selected and the placeholder shows instead. The loop matches names case-insensitively and
  // stops at the first match.
  FontNameList->setCurrentIndex(-1);
  for (int i = 0; i < FontNameList->count(); ++i)
    if (FontNameList->itemText(i).compare(QString::fromStdString(EditedFont.Name), Qt::CaseInsensitive) == 0) {
      FontNameList->setCurrentIndex(i);
      break;
    }
  // A face the list does not hold shows by its name, marked when no face
  // of that name is installed (the stamp is then drawn in a substitute).
  FontNameList->setPlaceholderText(
      QString::fromStdString(FaceBoxText(EditedFont.Name, StampFaceInstalled(EditedFont.Name))));
  // Only 0 to 3 name one of the four FontStyle entries; any other value leaves the combo without a
  // selection.
  FontStyle->setCurrentIndex(EditedFont.Style >= 0 && EditedFont.Style <= 3 ? EditedFont.Style : -1);
  FontSizeEdit->setText(QString::number(EditedFont.Size));
  Select(Group(FontSizeSel), m_settings.FontSizeSelect);
  m_filling = false;
  // FontSizeSelClick takes the size from the edit (or 30 for the print-size choice) into
  // EditedFont, enables the matching boxes and redraws the face label.
  FontSizeSelClick();
  m_filling = true;
  WorkServiceSize = m_settings.FontServiceSize;
  ShowServiceSize();
  WorkFontSlot = m_settings.FontColor;
  WorkBackSlot = m_settings.FontBackGroundColor;
  WorkAroundSlot = m_settings.FontAroundColor;
  // While the dialog is open, the two custom colours live in their palette slots, where cells,
  // swatches and the sample read them. OkBtnClick copies them back out.
  m_settings.Palette.colors[kSlotCustom1] = m_settings.FontCustom1;
  m_settings.Palette.colors[kSlotCustom2] = m_settings.FontCustom2;
  // ColorCells holds the standard slots 0 to 15 first, so the cells at indices 16 and 17 are the
  // two custom ones. They are repainted here with the values just loaded.
  paintCell(ColorCells[16], kSlotCustom1);
  paintCell(ColorCells[17], kSlotCustom2);
  // A text slot of kSlotNone leaves the text swatch as it was.
  if (WorkFontSlot != kSlotNone) paintSwatch(BodyColorPanel, WorkFontSlot);
  paintSwatch(BackColorPanel, WorkBackSlot);
  paintSwatch(AroundColorPanel, WorkAroundSlot);
  fillLookSettings();
  m_filling = false;
  // With m_filling false, EmbossBarChange runs if the value changes; it writes the same value back
  // and redraws. The DrawSample below covers the case where the value did not change.
  EmbossBar->setValue(m_settings.FontEmboss);
  m_filling = true;
  // A single draw, made once the font, colours and look settings are all loaded.
  DrawSample();
  // The file, quality and margin pages.
  Select(Group(SaveFileName), ChoiceIndex(m_settings.FileSaveFileName));
  Select(Group(SaveFileExtention), m_settings.FileSaveFileExtention);
  Select(Group(SaveFileDate), m_settings.FileSaveFileDate);
  Select(Group(SaveDialogFolder), m_settings.FileSaveDialogFolder);
  // Runs after the name group is selected, so the extension group is enabled only for the renaming
  // choice. yyyyBoxClick below likewise relabels once yyyyBox is set.
  SaveFileNameClick();
  ExifSaveBox->setChecked(m_settings.FileExifHeaderRestore);
  OrientationBox->setChecked(m_settings.PhotoOrientation);
  KeepMetadataBox->setChecked(m_settings.PhotoKeepMetadata);
  LosslessBox->setChecked(m_settings.JpegLossless);
  RestampBox->setChecked(m_settings.FileRestamp);
  yyyyBox->setChecked(m_settings.FileYyyy);
  yyyyBoxClick();
  Select(Group(SaveQuality), ChoiceIndex(m_settings.JpegQuality));
  Select(Group(MarginUnit), m_settings.DateTimeMaginUnit);
  m_filling = false;
  // Loads the spins from the selected unit's stored margins and enables them for units 1 and 2.
  UpdateMarginControls();
}

void TOptionDlg::showEvent(QShowEvent* event) {
  // The base class shows the dialog first; then every showing reloads the controls from the
  // current settings.
  QDialog::showEvent(event);
  FormShow();
}

void TOptionDlg::hideEvent(QHideEvent* event) {
  // The colour grid is closed before hiding, so on the next showing it is shut and all colour
  // buttons are enabled.
  StampStylePageHide();
  QDialog::hideEvent(event);
}

void TOptionDlg::UpdateTimeFormatItems() {
  // The buttons come back in the order they were added: items 1 and 2 are the 24-hour and 12-hour
  // formats, and item 0 ("無し") keeps its text.
  const QList<QAbstractButton*> items = Group(TimeFormat)->buttons();
  const bool seconds = SecUmu->isChecked();
  items[1]->setText(seconds ? "23:59:59" : "23:59");
  items[2]->setText(seconds ? "11:59:59pm" : "11:59pm");
}

// With no name choice selected, Index gives -1 and the extension group is disabled.
void TOptionDlg::SaveFileNameClick() { SaveFileExtention->setEnabled(Index(Group(SaveFileName)) == 2); }

void TOptionDlg::yyyyBoxClick() {
  Group(SaveFileName)->button(2)->setText(yyyyBox->isChecked() ? "yyyymmdd-hhmmss に変更" : "yymmdd-hhmmss に変更");
}

// Units 1 and 2 each keep their own left/right and top/bottom values. Unit 0, or no selection,
// disables the spins and their captions and shows 0 in both.
void TOptionDlg::UpdateMarginControls() {
  const int unit = Index(Group(MarginUnit));
  const bool on = unit == 1 || unit == 2;
  for (QWidget* w : std::initializer_list<QWidget*>{LRSpin, TBSpin, LRLabel, TBLabel}) w->setEnabled(on);
  // Each box writes its own value of the current unit back as it changes.
  const int lr = unit == 1 ? m_settings.DateTimeLrChar : unit == 2 ? m_settings.DateTimeLrMm : 0;
  const int tb = unit == 1 ? m_settings.DateTimeTbChar : unit == 2 ? m_settings.DateTimeTbMm : 0;
  LRSpin->SetValue(lr);
  TBSpin->SetValue(tb);
}

// Writes only to the current unit's field, so changes made under unit 0 are dropped.
void TOptionDlg::LRSpinChange() {
  const int unit = Index(Group(MarginUnit));
  if (unit == 1) m_settings.DateTimeLrChar = LRSpin->Value();
  if (unit == 2) m_settings.DateTimeLrMm = LRSpin->Value();
}

// The top/bottom counterpart of LRSpinChange, following the same unit rule.
void TOptionDlg::TBSpinChange() {
  const int unit = Index(Group(MarginUnit));
  if (unit == 1) m_settings.DateTimeTbChar = TBSpin->Value();
  if (unit == 2) m_settings.DateTimeTbMm = TBSpin->Value();
}

// Reads every control back into m_settings; it runs only after CheckDateCorrection has accepted.
// An unselected group stores -1.
void TOptionDlg::OkBtnClick() {
  m_settings.OptionLastPage = OptionBook->currentIndex();
  m_settings.DateTimeWhen = ChoiceAt<DateSource>(Index(Group(When)));
  m_settings.DateTimeDateFormat = Index(Group(DateFormat));
  m_settings.DateTimeTimeFormat = Index(Group(TimeFormat));
  m_settings.DateTimeSecond = SecUmu->isChecked();
  m_settings.BasicInfoSfz = Index(Group(BasicInfo));
  writeDateCorrection();
  // The style page.
  m_settings.FontStyle2Page = ChoiceAt<StampLook>(Style2Book->currentIndex());
  m_settings.Font = EditedFont;
  m_settings.FontSizeSelect = Index(Group(FontSizeSel));
  m_settings.FontServiceSize = WorkServiceSize;
  // The session is told only after the new print size is stored.
  m_session.ServiceSizeChanged();
  m_settings.FontColor = WorkFontSlot;
  m_settings.FontBackGroundColor = WorkBackSlot;
  m_settings.FontAroundColor = WorkAroundSlot;
  // The custom colours are copied back from the palette slots, where the cells edited them.
  m_settings.FontCustom1 = m_settings.Palette[kSlotCustom1];
  m_settings.FontCustom2 = m_settings.Palette[kSlotCustom2];
  m_settings.FontEmboss = EmbossBar->value();
  writeLookSettings();
  // The file, quality and margin pages.
  m_settings.FileSaveFileName = ChoiceAt<SaveNaming>(Index(Group(SaveFileName)));
  m_settings.FileSaveFileExtention = Index(Group(SaveFileExtention));
  m_settings.FileSaveFileDate = Index(Group(SaveFileDate));
  m_settings.FileSaveDialogFolder = Index(Group(SaveDialogFolder));
  m_settings.FileExifHeaderRestore = ExifSaveBox->isChecked();
  m_settings.PhotoOrientation = OrientationBox->isChecked();
  m_settings.PhotoKeepMetadata = KeepMetadataBox->isChecked();
  m_settings.JpegLossless = LosslessBox->isChecked();
  m_settings.FileRestamp = RestampBox->isChecked();
  m_settings.FileYyyy = yyyyBox->isChecked();
  m_settings.JpegQuality = ChoiceAt<OutputQuality>(Index(Group(SaveQuality)));
  m_settings.DateTimeMaginUnit = Index(Group(MarginUnit));
  const int unit = m_settings.DateTimeMaginUnit;
  // Written again here, though the spins already wrote them as they changed, so the stored pair
  // always matches what the spins show at OK.
  if (unit == 1) m_settings.DateTimeLrChar = LRSpin->Value(), m_settings.DateTimeTbChar = TBSpin->Value();
  if (unit == 2) m_settings.DateTimeLrMm = LRSpin->Value(), m_settings.DateTimeTbMm = TBSpin->Value();
}

}  // namespace tempoink
