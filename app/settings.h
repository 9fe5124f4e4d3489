#pragma once
// Every value that survives from one run to the next, and the INI file
// ("Tempoink.ini" beside the program) that holds them. The file keeps the
// choices as integers; here they are the enums of app/choices.h. Texts are
// UTF-8 (the file's own encoding is platform/ini_file.h's business).

#include <cstdint>
#include <string>

#include "app/choices.h"
#include "stamp/stamp_font.h"

namespace tempoink {

class IniFile;

inline constexpr const char* kSettingsFileName = "Tempoink.ini";

// The largest stamp sizes a settings file may ask for: 1000 points, and
// 1000 half millimetres (half a metre) on a service-size print.
inline constexpr int32_t kMaxFontSize = 1000;
inline constexpr int32_t kMaxServiceSize = 1000;

struct WindowBounds {
  int32_t Top = 0, Left = 0, Width = 640, Height = 480;
};

struct AppSettings {
  WindowBounds Position;
  int32_t DisplayType = 0;  // Display.Type: 0 1/1, 1 fit, 2 reduced, 3 dummy
  int32_t OptionLastPage = 0;
  StampFont Font;
  ColorRef FontCustom1 = 6262783;
  ColorRef FontCustom2 = 15708111;
  int32_t FontSizeSelect = 1;   // 0 Font.Size in points, 1 Font.ServiceSize on a print
  int32_t FontServiceSize = 8;  // half millimetres
  int32_t FontColor = kSlotWhite;
  int32_t FontBackGroundColor = kSlotNone;
  int32_t FontAroundColor = 4;
  StampLook FontStyle2Page = StampLook::Coloured;  // coloured, embossed or film
  int32_t FontEmboss = 5;
  // [Font] FilmDateOrder: the film look's date, 0 "'98 12 24", 1 "12 24 '98",
  // 2 "24 12 '98". FilmColor: the film look's LED colour, a palette slot of
  // a real colour (amber by default). Shadow: a drop shadow under the
  // coloured look.
  int32_t FontFilmDateOrder = 0;
  int32_t FontFilmColor = kSlotAmber;
  bool FontShadow = false;
  std::string FileOpenFolder;  // native paths
  std::string FileSaveFolder;
  SaveNaming FileSaveFileName = SaveNaming::KeepWithBackup;
  int32_t FileSaveFileExtention = 0;
  int32_t FileSaveFileDate = 0;  // 0 leave, 1 the stamp date, 2 the source file's own time
  int32_t FileSaveDialogFolder = 0;
  bool FileExifHeaderRestore = true;
  bool FileYyyy = false;
  // [File] Restamp: photos that carry the program's mark (stamped by it
  // before) are stamped again; otherwise a run leaves them as they are.
  bool FileRestamp = false;
  OutputQuality JpegQuality = OutputQuality::Auto;
  DateSource DateTimeWhen = DateSource::Embedded;
  int32_t DateTimeDateFormat = 1;
  int32_t DateTimeTimeFormat = 1;
  bool DateTimeSecond = false;
  StampCorner DateTimePosition = StampCorner::BottomRight;
  int32_t DateTimeMaginUnit = 0;
  int32_t DateTimeLrChar = 2;
  int32_t DateTimeLrMm = 10;
  int32_t DateTimeTbChar = 2;
  int32_t DateTimeTbMm = 10;
  int32_t BasicInfoSfz = 0;
  CommentChoice CommentSelect = CommentChoice::None;
  std::string CommentComMessage;  // UTF-8
  // [Comment] Fields: "{file}", "{n}", "{date:%Y}" ... in a comment are
  // replaced photo by photo.
  bool CommentFields = false;
  // [Photo] Orientation: turn a photo upright by its Exif Orientation tag.
  bool PhotoOrientation = true;
  // [Photo] KeepMetadata: carry the colour profile, XMP and IPTC over.
  bool PhotoKeepMetadata = true;
  // [JPEG] Lossless: a JPEG saved from a JPEG source re-encodes only the
  // blocks under the stamp.
  bool JpegLossless = false;
  // [DateTime] Shift: how wrong the camera's clock was, "[+|-][D ]H:MM[:SS]"
  // (empty: none), applied to the camera's dates. UTF-8; a valid value is
  // kept in its plain form ("+9:00"), one that is not as written, so the
  // run can refuse it with its reason instead of stamping uncorrected dates.
  std::string DateTimeShift;
  // [DateTime] ShiftExif: the saved Exif and XMP dates carry the corrected time.
  bool DateTimeShiftExif = false;
  // [DateTime] NameDate: a photo without an embedded date takes the date its
  // file name carries before the file time.
  bool DateTimeNameDate = true;
  // [DateTime] Zone: the UTC offset ("+09:00") a photo that says its own zone
  // is shown in; empty: as taken. Kept like Shift.
  std::string DateTimeZone;

  StampPalette Palette;
};

struct PairListSize {
  int32_t Width = 400, Height = 300;
};

struct ScreenSize {
  int32_t Width = 1024, Height = 768;
};

// Reads every key of the main window, in its order; missing keys and values
// that are no numbers give the defaults. Values outside a key's range follow
// the rule of their control (choice groups, margin boxes, the emboss bar) or
// take the key's default, so what is written back is sane.
// `programFolder` ends in a separator.
AppSettings ReadSettings(const IniFile& ini, const std::string& programFolder, ScreenSize screen);

// Writes every key back in the writing order. Throws IniWriteError at the
// first key that cannot be written; the later keys are not written.
void WriteSettings(IniFile& ini, const AppSettings& s);

PairListSize ReadPairListSize(const IniFile& ini);
void WritePairListSize(IniFile& ini, const PairListSize& size);

// Slot for the text colour: a real colour (0..15, 17, 18, 20) or 19
// "自動"; anything else is white.
int ClampTextColorSlot(int32_t slot);
// Slot for the background or outline: 0..20 (16 none, 19 "自動"); anything
// else is none.
int ClampFillColorSlot(int32_t slot);
// Slot for the film look's LEDs: a real colour; anything else is amber.
int ClampFilmColorSlot(int32_t slot);
// A choice-group value below -1 becomes -1, above the last choice the last.
int32_t ClampChoice(int32_t value, int32_t lastChoice);

// "%s に書き込めません" with the path.
std::string SettingsWriteErrorText(const std::string& path);

}  // namespace tempoink
