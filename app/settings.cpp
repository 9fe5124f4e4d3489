#include "app/settings.h"

#include <sys/stat.h>

#include "platform/ini_file.h"
#include "platform/sjis.h"

namespace tempoink {
namespace {

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folders are stored in code page 932 like every text of the file. A folder
// whose name CP932 cannot spell is stored as it is named (UTF-8), and read
// back so when that spelling is the one that exists.
std::string readFolder(const IniFile& ini, const char* key, const std::string& def) {
  const std::string raw = ini.ReadString("File", key, def);
  if (raw == def) return def;
  const std::string converted = SjisToUtf8(raw);
  if (!isFolder(converted) && isFolder(raw)) return raw;
  return converted;
}

std::string folderForFile(const std::string& folder) {
  bool lossless = true;
  std::string sjis = Utf8ToSjis(folder, &lossless);
  return lossless ? sjis : folder;
}

}  // namespace

int ClampTextColorSlot(int32_t slot) {
  if ((slot >= 0 && slot < kSlotNone) || slot == kSlotCustom1 || slot == kSlotCustom2) return slot;
  return kSlotWhite;
}

int ClampFillColorSlot(int32_t slot) { return slot >= 0 && slot < kPaletteSize ? slot : kSlotNone; }

int32_t ClampChoice(int32_t value, int32_t lastChoice) {
  if (value < -1) return -1;
  return value > lastChoice ? lastChoice : value;
}

std::string SettingsWriteErrorText(const std::string& path) { return path + " に書き込めません"; }

AppSettings ReadSettings(const IniFile& ini, const std::string& programFolder, ScreenSize screen) {
  AppSettings s;
  // Top and Left come first, so their centring defaults use the designed
  // 640 x 480 whatever size the file stores.
  s.Position.Top = ini.ReadInteger("Position", "Top", (screen.Height - 480) / 2);
  s.Position.Left = ini.ReadInteger("Position", "Left", (screen.Width - 640) / 2);
  s.Position.Width = ini.ReadInteger("Position", "Width", 640);
  s.Position.Height = ini.ReadInteger("Position", "Height", 480);
  s.DisplayType = ClampChoice(ini.ReadInteger("Display", "Type", 0), 3);
  s.OptionLastPage = ini.ReadInteger("Option", "LastPage", 0);
  s.Font.Charset = ini.ReadInteger("Font", "Charset", 0);
  s.Font.Name = ini.ReadString("Font", "Name", "Arial Black");
  s.Font.Style = ini.ReadInteger("Font", "Style", 0);
  s.Font.Size = ini.ReadInteger("Font", "Size", 12);
  // The custom colours go into their slots before the text colour is looked up.
  s.FontCustom1 = static_cast<ColorRef>(ini.ReadInteger("Font", "Custom1", 6262783));
  s.Palette.colors[kSlotCustom1] = s.FontCustom1;
  s.FontCustom2 = static_cast<ColorRef>(ini.ReadInteger("Font", "Custom2", 15708111));
  s.Palette.colors[kSlotCustom2] = s.FontCustom2;
  s.FontSizeSelect = ini.ReadInteger("Font", "SizeSelect", 0);
  s.FontServiceSize = ini.ReadInteger("Font", "ServiceSize", 8);
  s.FontColor = ClampTextColorSlot(ini.ReadInteger("Font", "FontColor", kSlotWhite));
  s.Font.Color = s.Palette[s.FontColor];
  s.FontBackGroundColor = ClampFillColorSlot(ini.ReadInteger("Font", "BackGroundColor", kSlotNone));
  s.FontAroundColor = ClampFillColorSlot(ini.ReadInteger("Font", "AroundColor", 4));
  s.FontStyle2Page = ini.ReadInteger("Font", "Style2Page", 0);
  s.FontEmboss = ini.ReadInteger("Font", "Emboss", 5);
  s.FileOpenFolder = readFolder(ini, "OpenFolder", programFolder);
  s.FileSaveFolder = readFolder(ini, "SaveFolder", programFolder);
  s.FileSaveFileName = ini.ReadInteger("File", "SaveFileName", 1);
  s.FileSaveFileExtention = ini.ReadInteger("File", "SaveFileExtention", 0);
  s.FileSaveFileDate = ini.ReadInteger("File", "SaveFileDate", 0);
  s.FileSaveDialogFolder = ini.ReadInteger("File", "SaveDialogFolder", 0);
  s.FileExifHeaderRestore = ini.ReadBool("File", "ExifHeaderRestore", true);
  s.FileYyyy = ini.ReadBool("File", "yyyy", false);
  s.JpegQuality = ini.ReadInteger("JPEG", "Quality", 0);
  s.DateTimeWhen = ini.ReadInteger("DateTime", "When", 2);
  s.DateTimeDateFormat = ini.ReadInteger("DateTime", "DateFormat", 1);
  s.DateTimeTimeFormat = ini.ReadInteger("DateTime", "TimeFormat", 1);
  s.DateTimeSecond = ini.ReadBool("DateTime", "Second", false);
  s.DateTimePosition = ini.ReadInteger("DateTime", "Position", 3);
  s.DateTimeMaginUnit = ini.ReadInteger("DateTime", "MaginUnit", 0);
  s.DateTimeLrChar = ini.ReadInteger("DateTime", "LR_Char", 2);
  s.DateTimeLrMm = ini.ReadInteger("DateTime", "LR_mm", 10);
  s.DateTimeTbChar = ini.ReadInteger("DateTime", "TB_Char", 2);
  s.DateTimeTbMm = ini.ReadInteger("DateTime", "TB_mm", 10);
  s.BasicInfoSfz = ini.ReadInteger("BasicInfo", "SFZ", 0);
  s.CommentSelect = ClampChoice(ini.ReadInteger("Comment", "Select", 0), 2);
  s.CommentComMessage = ini.ReadString("Comment", "ComMessage", "");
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
  ini.WriteInteger("Font", "Style2Page", s.FontStyle2Page);
  ini.WriteInteger("Font", "Emboss", s.FontEmboss);
  ini.WriteString("File", "OpenFolder", folderForFile(s.FileOpenFolder));
  ini.WriteString("File", "SaveFolder", folderForFile(s.FileSaveFolder));
  ini.WriteInteger("File", "SaveFileName", s.FileSaveFileName);
  ini.WriteInteger("File", "SaveFileExtention", s.FileSaveFileExtention);
  ini.WriteInteger("File", "SaveFileDate", s.FileSaveFileDate);
  ini.WriteInteger("File", "SaveDialogFolder", s.FileSaveDialogFolder);
  ini.WriteBool("File", "ExifHeaderRestore", s.FileExifHeaderRestore);
  ini.WriteBool("File", "yyyy", s.FileYyyy);
  ini.WriteInteger("JPEG", "Quality", s.JpegQuality);
  ini.WriteInteger("DateTime", "When", s.DateTimeWhen);
  ini.WriteInteger("DateTime", "DateFormat", s.DateTimeDateFormat);
  ini.WriteInteger("DateTime", "TimeFormat", s.DateTimeTimeFormat);
  ini.WriteBool("DateTime", "Second", s.DateTimeSecond);
  ini.WriteInteger("DateTime", "Position", s.DateTimePosition);
  ini.WriteInteger("DateTime", "MaginUnit", s.DateTimeMaginUnit);
  ini.WriteInteger("DateTime", "LR_Char", s.DateTimeLrChar);
  ini.WriteInteger("DateTime", "LR_mm", s.DateTimeLrMm);
  ini.WriteInteger("DateTime", "TB_Char", s.DateTimeTbChar);
  ini.WriteInteger("DateTime", "TB_mm", s.DateTimeTbMm);
  ini.WriteInteger("BasicInfo", "SFZ", s.BasicInfoSfz);
  ini.WriteInteger("Comment", "Select", s.CommentSelect);
  ini.WriteString("Comment", "ComMessage", s.CommentComMessage);
}

PairListSize ReadPairListSize(const IniFile& ini) {
  return {ini.ReadInteger("PairList", "Width", 400), ini.ReadInteger("PairList", "Height", 300)};
}

void WritePairListSize(IniFile& ini, const PairListSize& size) {
  ini.WriteInteger("PairList", "Width", size.Width);
  ini.WriteInteger("PairList", "Height", size.Height);
}

}  // namespace tempoink
