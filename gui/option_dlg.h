#pragma once
// The options dialog: stamp time and formats, the stamp style (font, size,
// colours, emboss, with a live sample), the saved file's name, date and
// header, the saving quality and the stamp margins. It fills its controls
// from the settings at each showing and writes them back on OK.

#include <QColor>
#include <QDialog>
#include <optional>
#include <vector>

#include "app/font_list.h"
#include "app/photo_session.h"
#include "platform/bitmap.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace tempoink {

class MarginSpin;

class TOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // The dialog edits the window's settings; the session hears of a new
  // print size.
  TOptionDlg(AppSettings& settings, PhotoSession& session, UiSeam& ui, QWidget* parent = nullptr);

  // The faces offered: the system's by default.
  static std::vector<InstalledFace> SystemFaces();
  void BuildFontList(const std::vector<InstalledFace>& faces);

  void FormShow();
  void OkBtnClick();
  void UpdateTimeFormatItems();
  void SaveFileNameClick();
  void yyyyBoxClick();
  void UpdateMarginControls();
  void LRSpinChange();
  void TBSpinChange();

  // The clock correction on the format page. The main window gives the
  // current photo's date as the camera wrote it (before any correction; 0
  // without a photo) and the zone it was taken in, if the photo says.
  void SetCurrentPhotoDate(TDateTime cameraDate, std::optional<int> photoZoneMinutes);
  // The shift or zone text was edited: the corrected date follows, or the
  // reason the text is refused is shown in its place.
  void UpdateCorrectedDate();
  // The photo's true time was set: the shift that gives it.
  void CorrectTimeEditChange();
  // On OK: a refused shift or zone is said with its reason and the field
  // takes the value it had back; false then, and the dialog stays open.
  bool CheckDateCorrection();

  // The style page.
  void FontNameListChange();
  void FontStyleChange();
  void FontSizeSelClick();
  void FontSizeSpinUpClick();
  void FontSizeSpinDownClick();
  void ServiceSizeSpinUpClick();
  void ServiceSizeSpinDownClick();
  void ShowServiceSize();
  void FtBtnClick();
  void BgBtnClick();
  void ArBtnClick();
  void Col0Click(int slot);
  void TpPanelClick();
  // "自動": for the text, chosen by the photo; for the background and the
  // outline, against the text. Not a colour for the film look's LEDs.
  void AutoPanelClick();
  // The film look's LED colour, picked from the grid.
  void FilmColorBtnClick();
  // A press on custom cell 17 or 18 with the right button (true) or the left.
  void CustomColorMouseDown(int slot, bool rightButton);
  void StampStylePageHide();
  void Style2BookChange();
  void EmbossBarChange();
  void DrawSample();

  // The controls, by their names.
  QTabWidget* OptionBook;
  QWidget *StampFormatPage, *StampStylePage, *SaveFilePage, *SaveQualityPage, *TabSheet1;
  QPushButton *OkBtn, *CancelBtn;
  QGroupBox *When, *DateFormat, *TimeFormat, *BasicInfo, *SaveFileName, *SaveFileExtention, *SaveFileDate,
      *SaveDialogFolder, *SaveQuality, *MarginUnit, *FontSizeSel;
  QCheckBox *SecUmu, *yyyyBox, *ExifSaveBox;
  // [DateTime] Shift, ShiftExif, Zone and NameDate, on the format page.
  QGroupBox* DateCorrectBox;
  QLineEdit *ShiftEdit, *ZoneEdit;
  QCheckBox *ShiftExifBox, *NameDateBox;
  QDateTimeEdit* CorrectTimeEdit;
  QLabel* CorrectedDateLabel;
  // [Photo] Orientation and KeepMetadata, on the file page.
  QCheckBox *OrientationBox, *KeepMetadataBox;
  // Photos stamped before are stamped again ([File] Restamp).
  QCheckBox* RestampBox;
  // [JPEG] Lossless, on the quality page.
  QCheckBox* LosslessBox;
  QLabel *LRLabel, *TBLabel;
  MarginSpin *LRSpin, *TBSpin;
  QComboBox *FontNameList, *FontStyle;
  std::vector<int> CharSetList;
  QLabel* FontLabel;
  QLineEdit *FontSizeEdit, *ServiceSizeEdit;
  QToolButton *FontSizeSpinUp, *FontSizeSpinDown, *ServiceSizeSpinUp, *ServiceSizeSpinDown;
  QTabWidget* Style2Book;
  QPushButton *FtBtn, *BgBtn, *ArBtn;
  QLabel *BodyColorPanel, *BackColorPanel, *AroundColorPanel;
  QSlider* EmbossBar;
  // The film look's page: its LED colour and its date order; the coloured
  // look's shadow; fields in comments.
  QPushButton* FilmColorBtn;
  QLabel* FilmColorPanel;
  QComboBox* FilmDateOrder;
  // Shown only without the seven-segment face: its digits are then drawn in
  // the chosen font.
  QLabel* FilmFaceNote;
  QCheckBox *ShadowBox, *CommentFieldsBox;
  QWidget* ColorGrid;
  std::vector<QLabel*> ColorCells;  // slots 0..15, then 17, 18 and 20
  QLabel *TpPanel, *AutoPanel;
  QLabel* SampleImage;

  // The group's selected index (-1 for none), and selecting one (the last
  // for an index beyond it, none for a negative one).
  static int Index(const QButtonGroup* group);
  static void Select(QButtonGroup* group, int index);
  QButtonGroup* Group(QGroupBox* box) const;

  // The edited font and the working values of the style page.
  StampFont EditedFont;
  int ColorTarget = 0;
  int WorkFontSlot = kSlotWhite, WorkBackSlot = kSlotNone, WorkAroundSlot = 4;
  int WorkServiceSize = 8;
  int WorkFilmSlot = kSlotAmber;
  Bitmap SampleBitmap;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void alignSizeUnits(QButtonGroup* choices, int leftLimit, int rightLimit);
  void showEditedFont();
  void buildFormatPage();
  void buildDateCorrection();
  void fillDateCorrection();
  void writeDateCorrection();
  void buildStylePage();
  void buildFilePage();
  void buildQualityPage();
  void buildMarginPage();
  void closeGrid();
  // A grid cell that the keyboard reaches and chooses.
  void pickable(QLabel* cell);
  // The keyboard into the open grid, at the cell of `slot`.
  void focusGrid(int slot);
  void fillLookSettings();
  void writeLookSettings();
  void paintSwatch(QLabel* swatch, int slot);
  void paintCell(QLabel* cell, int slot);
  QButtonGroup* radioGroup(QGroupBox* box, const std::vector<const char*>& items, int columns = 1);

  PhotoSession& m_session;
  AppSettings& m_settings;
  UiSeam& m_ui;
  Bitmap m_backdrop;
  std::vector<std::pair<QGroupBox*, QButtonGroup*>> m_groups;
  bool m_filling = false;
  TDateTime m_photoDate = 0;
  std::optional<int> m_photoZone;
};

// The ground the font sample is shown on: one the letters' colour stands
// out from.
QColor SampleGround(const QColor& letters);

}  // namespace tempoink
