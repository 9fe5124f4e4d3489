#pragma once
// The program's commands on the current photo, as plain logic over the
// settings and the document: loading, navigation, the stamp text, stamping,
// rotation, saving and the folder batch. The main window and the headless
// program both drive one of these; windows only read their controls into
// the settings, call a command and show what it reports through the view.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/comment_list.h"
#include "app/document_state.h"
#include "app/folder_list.h"
#include "app/save_ledger.h"
#include "app/session_view.h"
#include "app/settings.h"
#include "output/jpeg_save_metadata.h"
#include "platform/jpeg_codec.h"
#include "platform/ui_seam.h"

namespace tempoink {

// A save encoded and ready to be written under any name.
struct PreparedSave {
  bool encoded = false;
  bool stamped = false;  // the picture carries a stamp not saved yet
  bool bmp = false;
  int64_t bmpNeed = 0;  // free bytes an uncompressed save asks for
  std::vector<uint8_t> bmpBytes;
  std::optional<EncodedJpeg> jpeg;
  // The Exif header, the other segments and the trailer written around it.
  JpegSaveMetadata metadata;
  std::optional<TDateTime> fileTime;
  // Said on the status bar when the save is written (a lossless save that
  // fell back to the usual one, what could not be kept), sentences joined.
  std::string note;
};

class PhotoSession {
 public:
  using Clock = std::function<TDateTime()>;

  PhotoSession(AppSettings& settings, UiSeam& ui, SessionView& view, Clock clock);

  AppSettings& settings;
  UiSeam& ui;
  SessionView& view;
  Clock now;

  DocumentState doc;
  FolderList Flist;
  CommentList comments;
  // The open dialog's file name: the photo that navigation counts from; and
  // its initial folder, where the comment list's dialogs start too.
  std::string OpenDialogFileName;
  std::string OpenDialogInitialFolder;
  bool CancelFlag = false;
  // The desktop program keeps the decoded photo beside the stamped one, so a
  // stamp can be thrown away at once. A headless run stamps each photo once:
  // without the copy it needs half the memory, and a reload reads the file.
  bool KeepSourceCopy = true;
  // Whether pixels are decoded for a photo that will be saved losslessly:
  // a run without a view (the headless tool, "/A") decodes only the blocks
  // under the stamp, when it saves.
  bool DecodePixels = true;

  // The stamp's date-and-time text (single-byte) and its kept time pattern.
  std::string StampText;
  std::string TimePattern = "hh:mm";
  // The date and time pickers of the bottom panel (date source 3).
  TDateTime PickerDate = 0, PickerTime = 0;

  // -- loading ------------------------------------------------------------
  // Loads a JPEG or BMP; reports a failure itself. True when it loaded.
  bool LoadPhoto(const std::string& path);
  void ReloadPhoto();

  // -- opening and navigation ---------------------------------------------
  void OpenSelectedFile();
  void MoveToIndex(int k);
  // tag 0 first, 1 previous, 2 next, 3 last.
  void GoBack(int tag);
  void UpdateNavButtons();
  int CursorPosition() const;

  // -- leaving a stamped photo --------------------------------------------
  void AskSaveStamped();

  // -- the stamp text -----------------------------------------------------
  TDateTime GetStampDateTime();
  void MakeStampText();
  // The shooting-information line of the current photo (status panel 9), CP932.
  std::string ShootingInfoText;

  // -- stamping and rotation ----------------------------------------------
  // The comment the stamp would carry now (CP932), by the comment choice.
  std::string CurrentComment() const;
  // True when the photo was stamped (false: nothing loaded, or a comment
  // that the font cannot show).
  bool StampOneBtnClick();
  void RotateBtnClick(bool clockwise);

  // -- saving -------------------------------------------------------------
  // What the run has saved, so outputs and backups never replace each other.
  SaveLedger ledger;
  void SaveImage(const std::string& path);
  // The two halves of a save: encoding the working image (the slow part,
  // the same whatever the target) and writing it under a name (backup,
  // free space, the file, the messages; Stamped is cleared).
  PreparedSave PrepareSave();
  void CommitSave(const std::string& path, const PreparedSave& save);
  // "名前を指定して保存": asks for a name, then saves.
  void SaveAs();
  // "上書き保存": saves over the photo's own file.
  void SaveOver();
  // The save dialog's filter index (1 JPEG, 2 BMP) and default extension.
  int SaveDialogFilterIndex() const;
  std::string SaveDialogDefaultExt() const;
  std::string SaveDialogFolder() const;
  std::string ProposedSaveName(const std::string& folder) const;
  // The name under which the current photo is saved into folder without
  // asking (the batch, the headless tool): the proposal, made unique where it
  // would replace another photo of the run or its output. Records the name.
  std::string RunTargetName(const std::string& folder);
  // The folder batch.
  struct BatchResult {
    int total = 0;      // photos in the folder (0 when the run did not start)
    int processed = 0;  // stamped and saved
    int failed = 0;     // not loaded, not stamped or not saved
    bool cancelled = false;
    bool refused = false;               // the comments failed the font check: nothing done
    std::vector<std::string> notSaved;  // names of the photos counted in failed
  };
  BatchResult StampFolderBtnClick();
  // Photos the batch works on at once (1: one after the other).
  int BatchJobs = 1;

  // While a long command runs (rotation, the batch), the window lets
  // messages through; commands that arrive then must be refused.
  bool InLongCommand() const { return m_longCommand > 0; }
  // Whether the last SaveImage wrote nothing (refused or failed).
  bool LastSaveFailed() const { return m_lastSaveFailed; }
  // Whether a stamped photo has been saved in this run (an unattended run
  // succeeds by this).
  bool StampedPhotoSaved() const { return m_stampedPhotoSaved; }

 private:
  struct LongCommand {
    explicit LongCommand(PhotoSession& s) : session(s) { ++session.m_longCommand; }
    ~LongCommand() { --session.m_longCommand; }
    PhotoSession& session;
  };
  void showLoadFailure(const std::string& path);
  // A JPEG save that keeps the source's coefficients is asked for.
  bool losslessSave() const;
  enum class WriteResult { Written, NoSpace, Failed };
  WriteResult writePrepared(const std::string& path, const PreparedSave& save, const std::string& backup);
  // The backup the save to path makes, by the backup rule; empty for none.
  SaveLedger::Backup backupFor(const std::string& path) const;
  void notice(const std::string& text);
  struct BatchPhoto;
  bool commentsFitFont() const;
  // The batch's loops; each returns the index of the last photo processed.
  int runPlainBatch(const std::string& source, const std::string& destination, BatchResult& result);
  int runParallelBatch(const std::string& source, const std::string& destination, BatchResult& result);
  void commitBatchPhoto(int i, BatchPhoto& photo, const std::string& destination, BatchResult& result);
  // The Exif header and metadata of a JPEG save, with the orientation they
  // give set to `orientation` (0: as they are), for pixels that stand to
  // the stored ones as `pixelTransform` says.
  void keepMetadata(PreparedSave& save, int orientation, int pixelTransform) const;
  void ensurePixels();
  bool prepareLossless(PreparedSave& save);
  // The save dialog as saving under a name and the folder batch open it.
  FileDialogRequest saveDialogRequest() const;

  int m_longCommand = 0;
  bool m_lastSaveFailed = false;
  bool m_stampedPhotoSaved = false;
  // Notices of the batch, shown together at its end.
  std::vector<std::string> m_batchNotices;
  bool m_inBatch = false;
};

// The texts of the program's own messages.
namespace msg {
inline constexpr const char* kTitle = "Tempoink";
inline constexpr const char* kCannotRead = " を読み込めません";
inline constexpr const char* kSaveStamped = "スタンプした画像を保存しますか？";
inline constexpr const char* kCommentFont =
    "現在指定されているフォントではコメントを表示できません\r日本語フォントを指定してください";
inline constexpr const char* kNoMemoryToRotate = "メモリ不足のため回転できません";
inline constexpr const char* kWrongExtension = "拡張子が間違っています";
inline constexpr const char* kNoDiskSpace = "ディスク容量に余裕が有りません";
inline constexpr const char* kCannotSave = " を保存できませんでした";
inline constexpr const char* kBackupKept = " の元の画像を次の名前で残しました: ";
inline constexpr const char* kLosslessNotColour = "カラーのJPEGではないため通常の保存をしました";
inline constexpr const char* kLosslessGrey = "グレースケールのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessRgb = "RGBのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessCmyk = "CMYKのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessDamaged = "画像データが壊れているため通常の保存をしました";
inline constexpr const char* kLosslessNoOrientation = "回転情報を記録できないため通常の保存をしました";
inline constexpr const char* kLosslessTables = "量子化テーブルが使えないため通常の保存をしました";
inline constexpr const char* kThumbnailDropped = "回転したサムネイルがExifに収まらないためサムネイルを外しました";
inline constexpr const char* kMpfDropped = "マルチピクチャの索引が画像と合わないため索引を外しました";
inline constexpr const char* kSaveFilter = "JPEG File (*.jpg,*.jpeg)|*.jpg;*.jpeg|BMP File (*.bmp)|*.bmp";
}  // namespace msg

}  // namespace tempoink
