// The options dialog's clock correction, on the format page: the shift of a
// wrong camera clock (or the photo's true time, which sets it), the zone the
// photos are shown in, whether the saved Exif dates follow, and whether file
// names give dates. The current photo's corrected date is shown as the
// values are typed.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "gui/option_dlg.h"
#include "stamp/clock_shift.h"
#include "stamp/stamp_text.h"

namespace tempoink {
namespace {

// A labelled control on one row of the group.
template <typename Control>
Control* row(QWidget* box, const char* label, int labelWidth, Control* control, int y, int width, const char* tip) {
  auto* l = new QLabel(QString::fromUtf8(label), box);
  l->setGeometry(8, y + 1, labelWidth, 20);
  control->setGeometry(10 + labelWidth, y, width, 22);
  control->setToolTip(QString::fromUtf8(tip));
  return control;
}

QCheckBox* checkBox(QWidget* box, const char* text, int y, const char* tip) {
  auto* c = new QCheckBox(QString::fromUtf8(text), box);
  c->setGeometry(176, y + 1, 150, 20);
  c->setToolTip(QString::fromUtf8(tip));
  return c;
}

// The picker shows calendar parts as they are: no zone of the system's
// moves them (a day without 02:30 where the clocks change, for one).
QDateTime pickerValue(TDateTime value) {
  const DateTimeParts p = DecodeDateTime(value);
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), Qt::UTC);
}

TDateTime fromPicker(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  return EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}).value_or(0);
}

std::string shownDate(TDateTime value) {
  std::string pattern;
  return ComposeStampText(1, 1, true, value, pattern);
}

}  // namespace

void TOptionDlg::buildDateCorrection() {
  DateCorrectBox = new QGroupBox("日時の補正", StampFormatPage);
  DateCorrectBox->setGeometry(14, 204, 330, 128);
  QWidget* box = DateCorrectBox;
  ShiftEdit = row(box, "時刻のずれ", 64, new QLineEdit(box), 14, 92,
                  "カメラの時計のずれを直します\n例: +9:00（9時間進める）、-1 2:30（1日と2時間30分戻す）、"
                  "+0:00:30（30秒進める）");
  ShiftEdit->setPlaceholderText("+9:00");
  ShiftExifBox = checkBox(box, "Exifの日時も直す", 14, "保存する写真のExif・XMPの撮影日時を補正後の日時にします");
  CorrectTimeEdit = row(box, "この写真の正しい日時", 124, new QDateTimeEdit(box), 38, 160,
                        "表示中の写真の本当の撮影日時を入れると、時刻のずれが決まります");
  CorrectTimeEdit->setTimeSpec(Qt::UTC);
  CorrectTimeEdit->setDisplayFormat("yyyy/MM/dd HH:mm:ss");
  CorrectTimeEdit->setDateTimeRange(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC));
  ZoneEdit = row(box, "タイムゾーン", 76, new QLineEdit(box), 62, 64,
                 "撮影地の時差を記録した写真を、この時差の時刻で表します（例: +09:00）\n空欄なら撮影地の時刻のまま");
  ZoneEdit->setPlaceholderText("+09:00");
  NameDateBox = checkBox(box, "ファイル名の日時", 62, "埋込日付の無い写真は、ファイル名に日時があればそれを使います");
  CorrectedDateLabel = new QLabel(box);
  // Two lines: a refusal's reason may need them.
  CorrectedDateLabel->setGeometry(8, 86, 316, 38);
  CorrectedDateLabel->setWordWrap(true);
  CorrectedDateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(ShiftEdit, &QLineEdit::textEdited, this, [this] { UpdateCorrectedDate(); });
  connect(ZoneEdit, &QLineEdit::textEdited, this, [this] { UpdateCorrectedDate(); });
  connect(CorrectTimeEdit, &QDateTimeEdit::dateTimeChanged, this, [this] { CorrectTimeEditChange(); });
}

void TOptionDlg::SetCurrentPhotoDate(TDateTime cameraDate, std::optional<int> photoZoneMinutes) {
  m_photoDate = cameraDate;
  m_photoZone = photoZoneMinutes;
  UpdateCorrectedDate();
}

void TOptionDlg::fillDateCorrection() {
  ShiftEdit->setText(QString::fromStdString(m_settings.DateTimeShift));
  ZoneEdit->setText(QString::fromStdString(m_settings.DateTimeZone));
  ShiftExifBox->setChecked(m_settings.DateTimeShiftExif);
  NameDateBox->setChecked(m_settings.DateTimeNameDate);
  UpdateCorrectedDate();
}

void TOptionDlg::UpdateCorrectedDate() {
  const ClockShiftParse shift = ParseClockShift(ShiftEdit->text().toStdString());
  const ZoneParse zone = ParseZone(ZoneEdit->text().toStdString());
  const bool valid = shift.seconds && zone.reason.empty();
  const bool photo = m_photoDate != 0;
  CorrectTimeEdit->setEnabled(photo && valid);
  if (!valid) {
    const std::string reason = shift.seconds ? "タイムゾーン: " + zone.reason : "時刻のずれ: " + shift.reason;
    CorrectedDateLabel->setStyleSheet("color: #c00000;");
    CorrectedDateLabel->setText(QString::fromStdString(reason));
    CorrectedDateLabel->setToolTip({});
    return;
  }
  CorrectedDateLabel->setStyleSheet({});
  if (!photo) {
    CorrectedDateLabel->setText("写真を開くと補正後の日時を表示します");
    CorrectedDateLabel->setToolTip({});
    return;
  }
  const TDateTime corrected = CorrectDateTime(m_photoDate, DateCorrection{*shift.seconds, zone.minutes}, m_photoZone);
  CorrectedDateLabel->setText(QString::fromStdString("この写真の補正後の日時: " + shownDate(corrected)));
  CorrectedDateLabel->setToolTip(QString::fromStdString("カメラの日時: " + shownDate(m_photoDate)));
  // The picker follows without taking its change for the user's.
  const QSignalBlocker block(CorrectTimeEdit);
  CorrectTimeEdit->setDateTime(pickerValue(corrected));
}

void TOptionDlg::CorrectTimeEditChange() {
  if (m_photoDate == 0) return;
  const DateCorrectionParse parsed =
      ParseDateCorrection(ShiftEdit->text().toStdString(), ZoneEdit->text().toStdString());
  if (!parsed.correction) return;
  const TDateTime truth = fromPicker(CorrectTimeEdit->dateTime());
  if (truth == 0) return;
  const int64_t shift = ShiftForTrueTime(m_photoDate, truth, *parsed.correction, m_photoZone);
  ShiftEdit->setText(QString::fromStdString(FormatClockShift(shift)));
  UpdateCorrectedDate();
}

bool TOptionDlg::CheckDateCorrection() {
  const ClockShiftParse shift = ParseClockShift(ShiftEdit->text().toStdString());
  const ZoneParse zone = ParseZone(ZoneEdit->text().toStdString());
  if (shift.seconds && zone.reason.empty()) return true;
  const DateCorrectionParse parsed =
      ParseDateCorrection(ShiftEdit->text().toStdString(), ZoneEdit->text().toStdString());
  m_ui.MessageBox(parsed.reason, "Tempoink", MsgButtons::Ok, MsgIcon::Information);
  // The value in force stays; a stored value that is itself refused goes.
  auto keep = [](const std::string& stored, bool valid) { return valid ? stored : std::string(); };
  if (!shift.seconds)
    ShiftEdit->setText(QString::fromStdString(
        keep(m_settings.DateTimeShift, ParseClockShift(m_settings.DateTimeShift).seconds.has_value())));
  if (!zone.reason.empty())
    ZoneEdit->setText(
        QString::fromStdString(keep(m_settings.DateTimeZone, ParseZone(m_settings.DateTimeZone).reason.empty())));
  UpdateCorrectedDate();
  return false;
}

void TOptionDlg::writeDateCorrection() {
  // Each text in its plain form; one that is refused leaves the setting as it was.
  const ClockShiftParse shift = ParseClockShift(ShiftEdit->text().toStdString());
  if (shift.seconds) m_settings.DateTimeShift = FormatClockShift(*shift.seconds);
  const ZoneParse zone = ParseZone(ZoneEdit->text().toStdString());
  if (zone.reason.empty()) m_settings.DateTimeZone = zone.minutes ? FormatZone(*zone.minutes) : std::string();
  m_settings.DateTimeShiftExif = ShiftExifBox->isChecked();
  m_settings.DateTimeNameDate = NameDateBox->isChecked();
}

}  // namespace tempoink
