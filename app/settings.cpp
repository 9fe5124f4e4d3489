#include "app/settings.h"

#include "platform/file_identity.h"
#include "platform/ini_file.h"
#include "platform/sjis.h"
#include "stamp/clock_shift.h"

namespace tempoink {
namespace {

// Folders are native names, UTF-8 on this system, kept in the file as text.
// A name that is not UTF-8 (a disk written in code page 932) is kept as the
// characters code page 932 reads in it, and an older file may hold a name's
// own bytes; whichever spelling names an existing folder is taken.
std::string readFolder(const IniFile& ini, const char* key, const std::string& def) {
  const std::string text = ini.ReadString("File", key, def);
  if (text == def || IsFolder(text)) return text;
  bool lossless = true;
  const std::string sjis = Utf8ToSjis(text, &lossless);
  if (lossless && IsFolder(sjis)) return sjis;
  const std::string stored = ini.ReadStoredBytes("File", key, def);
  if (IsFolder(stored)) return stored;
  return text;
}

std::string folderForFile(const std::string& folder) {
  if (IsValidUtf8(folder)) return folder;
  bool clean = true;
  const std::string text = SjisToUtf8(folder, &clean);
  return clean ? text : ToValidUtf8(folder);
}

}  // namespace

int ClampTextColorSlot(int32_t slot) { return IsPlainColorSlot(slot) || slot == kSlotAuto ? slot : kSlotWhite; }

int ClampFilmColorSlot(int32_t slot) { return IsPlainColorSlot(slot) ? slot : kSlotAmber; }

int ClampFillColorSlot(int32_t slot) { return slot >= 0 && slot < kPaletteSize ? slot : kSlotNone; }

int32_t ClampChoice(int32_t value, int32_t lastChoice) {
  if (value < -1) return -1;
  return value > lastChoice ? lastChoice : value;
}

std::string SettingsWriteErrorText(const std::string& path) { return path + " に書き込めません"; }

namespace {

// A value outside the range its key can hold takes the key's default: the
// keys that decide what happens to the user's files must never fall back to
// a riskier choice (a JPEG.Quality of 5 is automatic quality, not the last
// item; a SaveFileName of -1 keeps the backup), and no arithmetic on a
// setting can overflow.
int32_t inRange(int32_t value, int32_t low, int32_t high, int32_t def) {
  return value >= low && value <= high ? value : def;
}

int32_t clamped(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Window places and sizes are used as stored, within what a screen can be.
constexpr int32_t kMaxWindowCoordinate = 32767;

// The shift and zone texts: a valid value in its plain form, any other as
// written (UTF-8), so that it is refused with its reason where it is used.
std::string readShift(const IniFile& ini) {
  const std::string text = ini.ReadString("DateTime", "Shift", "");
  const ClockShiftParse shift = ParseClockShift(text);
  return shift.seconds ? FormatClockShift(*shift.seconds) : text;
}

std::string readZone(const IniFile& ini) {
  const std::string text = ini.ReadString("DateTime", "Zone", "");
  const ZoneParse zone = ParseZone(text);
  if (zone.minutes) return FormatZone(*zone.minutes);
  return zone.reason.empty() ? std::string() : text;
}

}  // namespace

AppSettings ReadSettings(const IniFile& ini, const std::string& programFolder, ScreenSize screen) {
  AppSettings s;
  auto integer = [&](const char* section, const char* key, int32_t low, int32_t high, int32_t def) {
    return inRange(ini.ReadInteger(section, key, def), low, high, def);
  };
  // Top and Left come first, so their centring defaults use the designed
  // 640 x 480 whatever size the file stores.
  s.Position.Top = integer("Position", "Top", -kMaxWindowCoordinate, kMaxWindowCoordinate, (screen.Height - 480) / 2);
  s.Position.Left = integer("Position", "Left", -kMaxWindowCoordinate, kMaxWindowCoordinate, (screen.Width - 640) / 2);
  s.Position.Width = integer("Position", "Width", 0, kMaxWindowCoordinate, 640);
  s.Position.Height = integer("Position", "Height", 0, kMaxWindowCoordinate, 480);
  s.DisplayType = ClampChoice(ini.ReadInteger("Display", "Type", 0), 3);
  s.OptionLastPage = integer("Option", "LastPage", 0, 4, 0);
  s.Font.Charset = integer("Font", "Charset", 0, 255, 0);
  s.Font.Name = ini.ReadString("Font", "Name", "Arial Black");
  s.Font.Style = integer("Font", "Style", 0, 15, 0);
  s.Font.Size = integer("Font", "Size", 1, kMaxFontSize, 12);
  // The custom colours go into their slots before the text colour is looked up.
  s.FontCustom1 = static_cast<ColorRef>(integer("Font", "Custom1", 0, 0xFFFFFF, 6262783));
  s.Palette.colors[kSlotCustom1] = s.FontCustom1;
  s.FontCustom2 = static_cast<ColorRef>(integer("Font", "Custom2", 0, 0xFFFFFF, 15708111));
  s.Palette.colors[kSlotCustom2] = s.FontCustom2;
  // A stamp sized for the print by default: a few points are a few dots on
  // today's photos.
  s.FontSizeSelect = ClampChoice(ini.ReadInteger("Font", "SizeSelect", 1), 1);
  s.FontServiceSize = integer("Font", "ServiceSize", 1, kMaxServiceSize, 8);
  s.FontColor = ClampTextColorSlot(ini.ReadInteger("Font", "FontColor", kSlotWhite));
  s.Font.Color = s.Palette[s.FontColor];
  s.FontBackGroundColor = ClampFillColorSlot(ini.ReadInteger("Font", "BackGroundColor", kSlotNone));
  s.FontAroundColor = ClampFillColorSlot(ini.ReadInteger("Font", "AroundColor", 4));
  s.FontStyle2Page = ChoiceAt<StampLook>(integer("Font", "Style2Page", 0, 2, 0));
  // The emboss bar holds 1..9.
  s.FontEmboss = clamped(ini.ReadInteger("Font", "Emboss", 5), 1, 9);
  s.FontFilmDateOrder = integer("Font", "FilmDateOrder", 0, 2, 0);
  s.FontFilmColor = ClampFilmColorSlot(ini.ReadInteger("Font", "FilmColor", kSlotAmber));
  s.FontShadow = ini.ReadBool("Font", "Shadow", false);
  s.FileOpenFolder = readFolder(ini, "OpenFolder", programFolder);
  s.FileSaveFolder = readFolder(ini, "SaveFolder", programFolder);
  s.FileSaveFileName = ChoiceAt<SaveNaming>(integer("File", "SaveFileName", 0, 2, 1));
  s.FileSaveFileExtention = integer("File", "SaveFileExtention", 0, 1, 0);
  s.FileSaveFileDate = integer("File", "SaveFileDate", 0, 2, 0);
  s.FileSaveDialogFolder = integer("File", "SaveDialogFolder", 0, 1, 0);
  s.FileExifHeaderRestore = ini.ReadBool("File", "ExifHeaderRestore", true);
  s.FileYyyy = ini.ReadBool("File", "yyyy", false);
  s.FileRestamp = ini.ReadBool("File", "Restamp", false);
  s.JpegQuality = ChoiceAt<OutputQuality>(integer("JPEG", "Quality", 0, 4, 0));
  // Any other date source behaves as the current time.
  s.DateTimeWhen = ChoiceAt<DateSource>(inRange(ini.ReadInteger("DateTime", "When", 2), 0, 3, 0));
  s.DateTimeDateFormat = ClampChoice(ini.ReadInteger("DateTime", "DateFormat", 1), 2);
  s.DateTimeTimeFormat = ClampChoice(ini.ReadInteger("DateTime", "TimeFormat", 1), 2);
  s.DateTimeSecond = ini.ReadBool("DateTime", "Second", false);
  // A position no button stands for leaves the designed default checked.
  s.DateTimePosition = ChoiceAt<StampCorner>(integer("DateTime", "Position", 0, 4, 3));
  s.DateTimeMaginUnit = ClampChoice(ini.ReadInteger("DateTime", "MaginUnit", 0), 2);
  // The margin boxes hold 0..50.
  s.DateTimeLrChar = clamped(ini.ReadInteger("DateTime", "LR_Char", 2), 0, 50);
  s.DateTimeLrMm = clamped(ini.ReadInteger("DateTime", "LR_mm", 10), 0, 50);
  s.DateTimeTbChar = clamped(ini.ReadInteger("DateTime", "TB_Char", 2), 0, 50);
  s.DateTimeTbMm = clamped(ini.ReadInteger("DateTime", "TB_mm", 10), 0, 50);
  s.BasicInfoSfz = ClampChoice(ini.ReadInteger("BasicInfo", "SFZ", 0), 1);
  s.CommentSelect = ChoiceAt<CommentChoice>(ClampChoice(ini.ReadInteger("Comment", "Select", 0), 2));
  s.CommentComMessage = ini.ReadString("Comment", "ComMessage", "");
  s.CommentFields = ini.ReadBool("Comment", "Fields", false);
  s.PhotoOrientation = ini.ReadBool("Photo", "Orientation", true);
  s.PhotoKeepMetadata = ini.ReadBool("Photo", "KeepMetadata", true);
  s.JpegLossless = ini.ReadBool("JPEG", "Lossless", false);
  s.DateTimeShift = readShift(ini);
  s.DateTimeShiftExif = ini.ReadBool("DateTime", "ShiftExif", false);
  s.DateTimeNameDate = ini.ReadBool("DateTime", "NameDate", true);
  s.DateTimeZone = readZone(ini);
  return s;
}

void WriteSettings(IniFile& ini, const AppSettings& s) {
  ini.WriteInteger("Position", "Top", s.Position.Top);
  ini.WriteInteger("Position", "Left", s.Position.Left);
  ini.WriteInteger("Position", "Width", s.Position.Width);
  ini.WriteInteger("Position", "Height", s.Position.Height);
  ini.WriteInteger("Display", "Type", s.DisplayType);
  ini.WriteInteger("Option", "LastPage", s.OptionLastPage);
  ini.WriteInteger("Font", "Charset", s.Font.Charset);
  ini.WriteString("Font", "Name", s.Font.Name);
  ini.WriteInteger("Font", "Style", s.Font.Style);
  ini.WriteInteger("Font", "Size", s.Font.Size);
  ini.WriteInteger("Font", "SizeSelect", s.FontSizeSelect);
  ini.WriteInteger("Font", "ServiceSize", s.FontServiceSize);
  ini.WriteInteger("Font", "FontColor", s.FontColor);
  ini.WriteInteger("Font", "BackGroundColor", s.FontBackGroundColor);
  ini.WriteInteger("Font", "AroundColor", s.FontAroundColor);
  ini.WriteInteger("Font", "Custom1", static_cast<int32_t>(s.FontCustom1));
  ini.WriteInteger("Font", "Custom2", static_cast<int32_t>(s.FontCustom2));
  ini.WriteInteger("Font", "Style2Page", ChoiceIndex(s.FontStyle2Page));
  ini.WriteInteger("Font", "Emboss", s.FontEmboss);
  ini.WriteInteger("Font", "FilmDateOrder", s.FontFilmDateOrder);
  ini.WriteInteger("Font", "FilmColor", s.FontFilmColor);
  ini.WriteBool("Font", "Shadow", s.FontShadow);
  ini.WriteString("File", "OpenFolder", folderForFile(s.FileOpenFolder));
  ini.WriteString("File", "SaveFolder", folderForFile(s.FileSaveFolder));
  ini.WriteInteger("File", "SaveFileName", ChoiceIndex(s.FileSaveFileName));
  ini.WriteInteger("File", "SaveFileExtention", s.FileSaveFileExtention);
  ini.WriteInteger("File", "SaveFileDate", s.FileSaveFileDate);
  ini.WriteInteger("File", "SaveDialogFolder", s.FileSaveDialogFolder);
  ini.WriteBool("File", "ExifHeaderRestore", s.FileExifHeaderRestore);
  ini.WriteBool("File", "yyyy", s.FileYyyy);
  ini.WriteBool("File", "Restamp", s.FileRestamp);
  ini.WriteInteger("JPEG", "Quality", ChoiceIndex(s.JpegQuality));
  ini.WriteInteger("DateTime", "When", ChoiceIndex(s.DateTimeWhen));
  ini.WriteInteger("DateTime", "DateFormat", s.DateTimeDateFormat);
  ini.WriteInteger("DateTime", "TimeFormat", s.DateTimeTimeFormat);
  ini.WriteBool("DateTime", "Second", s.DateTimeSecond);
  ini.WriteInteger("DateTime", "Position", ChoiceIndex(s.DateTimePosition));
  ini.WriteInteger("DateTime", "MaginUnit", s.DateTimeMaginUnit);
  ini.WriteInteger("DateTime", "LR_Char", s.DateTimeLrChar);
  ini.WriteInteger("DateTime", "LR_mm", s.DateTimeLrMm);
  ini.WriteInteger("DateTime", "TB_Char", s.DateTimeTbChar);
  ini.WriteInteger("DateTime", "TB_mm", s.DateTimeTbMm);
  ini.WriteInteger("BasicInfo", "SFZ", s.BasicInfoSfz);
  ini.WriteInteger("Comment", "Select", ChoiceIndex(s.CommentSelect));
  ini.WriteString("Comment", "ComMessage", s.CommentComMessage);
  ini.WriteBool("Comment", "Fields", s.CommentFields);
  ini.WriteBool("Photo", "Orientation", s.PhotoOrientation);
  ini.WriteBool("Photo", "KeepMetadata", s.PhotoKeepMetadata);
  ini.WriteBool("JPEG", "Lossless", s.JpegLossless);
  ini.WriteString("DateTime", "Shift", s.DateTimeShift);
  ini.WriteBool("DateTime", "ShiftExif", s.DateTimeShiftExif);
  ini.WriteBool("DateTime", "NameDate", s.DateTimeNameDate);
  ini.WriteString("DateTime", "Zone", s.DateTimeZone);
}

PairListSize ReadPairListSize(const IniFile& ini) {
  return {inRange(ini.ReadInteger("PairList", "Width", 400), 0, kMaxWindowCoordinate, 400),
          inRange(ini.ReadInteger("PairList", "Height", 300), 0, kMaxWindowCoordinate, 300)};
}

void WritePairListSize(IniFile& ini, const PairListSize& size) {
  ini.WriteInteger("PairList", "Width", size.Width);
  ini.WriteInteger("PairList", "Height", size.Height);
}

}  // namespace tempoink
