#pragma once
// The desktop program's presenter: the current photo, the folder it came
// from, navigation, the stamp text, the questions to the user, and what the
// view shows. Its commands are named for what they do; each runs the
// stamping job's steps (app/stamp_job.h) on the current photo and shows the
// result through the view and the message seam. The main window reads its
// controls into the settings, calls a command, and reads back what it shows
// through the accessors.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/comment_list.h"
#include "app/document_state.h"
#include "app/failure.h"
#include "app/folder_list.h"
#include "app/photo_load.h"
#include "app/save_ledger.h"
#include "app/session_view.h"
#include "app/settings.h"
#include "app/stamp_job.h"
#include "platform/ui_seam.h"

namespace tempoink {

class PhotoSession {
 public:
  using Clock = std::function<TDateTime()>;

  // The settings are the window's: it and its dialogs change them between
  // commands, and every command reads them as they then are.
  PhotoSession(AppSettings& settings, UiSeam& ui, SessionView& view, Clock clock, PixelUse pixels = {});
  ~PhotoSession();
  PhotoSession(const PhotoSession&) = delete;
  PhotoSession& operator=(const PhotoSession&) = delete;

  // -- what it shows ------------------------------------------------------
  const DocumentState& Document() const { return m_doc; }
  const FolderList& Folder() const { return m_folder; }
  // The comment list's rows (its window edits them).
  CommentList& Comments() { return m_comments; }
  const CommentList& Comments() const { return m_comments; }
  // The stamp's date-and-time text (single-byte).
  const std::string& StampText() const { return m_doc.StampText; }
  // The photo navigation counts from (the open dialog's file name), and the
  // folder the open dialog and the comment list's dialogs start in.
  const std::string& CursorFile() const { return m_cursor; }
  const std::string& DialogFolder() const { return m_dialogFolder; }
  // The cursor's place in the folder list (-1: not listed).
  int CursorPosition() const;
  // The current photo's camera date as the embedded-date source takes it
  // (the embedded date, else the name's, else the file time), before any
  // correction; 0 without a photo. And the zone the photo says it was taken
  // in. The options dialog works out a correction from them.
  TDateTime CameraDate() const;
  std::optional<int> ShootingZone() const { return m_doc.Loaded ? m_doc.ShootingZone : std::nullopt; }
  // The comment the stamp would carry now (UTF-8), by the comment choice.
  std::string CurrentComment() const;
  // The save dialog as saving under a name and the folder batch open it.
  int SaveDialogFilterIndex() const;
  std::string SaveDialogDefaultExt() const;
  std::string SaveDialogFolder() const;
  std::string ProposedSaveName(const std::string& folder) const;

  // While a long command runs (a turn, the batch), the window lets messages
  // through; commands that arrive then must be refused.
  bool InLongCommand() const { return m_longCommand > 0; }
  // Whether the last save wrote nothing (refused or failed).
  bool LastSaveFailed() const { return m_lastSaveFailed; }
  // Whether a stamped photo has been saved in this run (an unattended run
  // succeeds by this).
  bool StampedPhotoSaved() const { return m_stampedPhotoSaved; }
  // The folder batch's stop request (also made by a save short of space).
  bool CancelRequested() const { return m_cancel; }

  // -- opening and moving -------------------------------------------------
  // "読み込み": the open dialog in the folder opened last; a photo chosen
  // is opened, a cancelled dialog keeps the navigation's place.
  void OpenByDialog();
  // A dropped file, or the command line's photo: its folder is where the
  // dialogs start; the file is opened.
  void OpenFile(const std::string& path);
  // Opens the cursor's file: the save question, its folder's list, the
  // photo, the buttons and a fresh comment list.
  void OpenSelectedFile();
  void MoveToFirst();
  void MoveToPrevious();
  void MoveToNext();
  void MoveToLast();
  // Opens entry k of the folder list (the lists are kept).
  void MoveToIndex(int k);
  void UpdateNavButtons();

  // -- the current photo --------------------------------------------------
  // Loads a JPEG or BMP; reports a failure itself. True when it loaded.
  bool LoadPhoto(const std::string& path);
  // Throws the stamp away.
  void ReloadPhoto();
  // Asks whether a stamped photo should be saved before it is left.
  void AskSaveStamped();
  // The window closes: no photo is current any more.
  void Close() { m_doc.Loaded = false; }

  // -- the stamp text -----------------------------------------------------
  void MakeStampText();
  // The date and time pickers changed (date source "指定時刻").
  void SetPickers(TDateTime date, TDateTime time);
  // Font.ServiceSize changed: the print size's pixel height follows.
  void ServiceSizeChanged();

  // -- stamping and turning -----------------------------------------------
  // Stamps the current photo. A photo that carries the program's mark
  // (stamped by it before) is stamped only once the user agrees, unless the
  // settings stamp such photos anyway. True when it was stamped (false:
  // nothing loaded, the user said no, or a comment that the font cannot
  // draw).
  bool StampPhoto();
  void Turn(bool clockwise);

  // -- saving -------------------------------------------------------------
  void SaveImage(const std::string& path);
  // "名前を指定して保存": asks for a name, then saves.
  void SaveAs();
  // "上書き保存": saves over the photo's own file.
  void SaveOver();
  // "/A": opens the photo, stamps it and saves it over its own file, all by
  // the stamping job, without a question: the original is kept by the
  // backup rule with any naming but plain overwriting; a photo stamped
  // before is left as it is (unless [File] Restamp), a photo whose name does
  // not fit the output format is refused before it is stamped, and the
  // photo's folder is claimed from other runs. True when the stamped photo
  // was saved or the photo was left alone as stamped already. Off screen
  // (`onScreen` false: nobody sees the window) nothing is decoded that the
  // save does not need: a JPEG is coded again strip by strip from its file.
  bool StampAndSaveOver(const std::string& path, bool onScreen = true);

  // -- the folder batch ---------------------------------------------------
  struct BatchResult {
    int total = 0;      // photos in the folder (0 when the run did not start)
    int processed = 0;  // stamped and saved
    int failed = 0;     // not loaded, not stamped or not saved
    int skipped = 0;    // left alone: stamped before, or a second name of a photo
    bool cancelled = false;
    bool busy = false;     // another run holds the destination: nothing done
    bool refused = false;  // the comments failed the font check, or the dates cannot be corrected: nothing done
    std::vector<std::string> notSaved;  // names of the photos counted in failed
  };
  // Every photo of the cursor's folder stamped and saved into a folder the
  // save dialog chooses; a box at the end (or after a cancel) sums it up.
  BatchResult StampFolder();
  void RequestCancel() { m_cancel = true; }
  // Photos the batch works on at once (1: one after the other).
  void SetBatchJobs(int jobs) { m_batchJobs = jobs; }
  void SetPixelUse(PixelUse use) { m_pixels = use; }

 private:
  class FolderBatchView;
  friend class FolderBatchView;
  struct LongCommand {
    explicit LongCommand(PhotoSession& s) : session(s) { ++session.m_longCommand; }
    ~LongCommand() { --session.m_longCommand; }
    PhotoSession& session;
  };

  // A job over the settings, the comment list and the pickers as they are now.
  StampJob makeJob() const;
  // The correction of the camera's dates the settings ask for (none while
  // they ask for one that cannot be used), and whether it cannot: said to
  // the user, who is refused a stamp.
  DateCorrection correction() const;
  bool correctionRefused();
  bool losslessSave() const;
  void show(const Failure& failure);
  void showStampText();
  void showPhotoSize();
  void commitSave(const StampJob& job, const std::string& path, const Result<PreparedSave>& encoded);
  // Where saving over the current photo writes (said in the status bar when
  // it is not the photo itself).
  std::string saveOverTarget();
  FileDialogRequest saveDialogRequest() const;

  AppSettings& m_settings;
  UiSeam& m_ui;
  SessionView& m_view;
  Clock m_clock;
  PixelUse m_pixels;

  DocumentState m_doc;
  FolderList m_folder;
  CommentList m_comments;
  std::string m_cursor;
  std::string m_dialogFolder;
  std::string m_timePattern = "hh:mm";
  TDateTime m_pickerDate = 0, m_pickerTime = 0;
  // What the run has saved, so outputs and backups never replace each other.
  SaveLedger m_ledger;
  int m_batchJobs = 1;
  bool m_cancel = false;
  int m_longCommand = 0;
  bool m_lastSaveFailed = false;
  bool m_stampedPhotoSaved = false;
  // The user agreed to stamp the current photo although it is stamped.
  bool m_restampAgreed = false;
};

// The folder batch's closing box: done or cancelled; how many photos were
// saved, left alone and not saved, and how many a cancel left untouched; the
// names of those not saved; then further lines (backups kept under numbered
// names, photos left alone).
std::string BatchSummaryText(const PhotoSession::BatchResult& result, int notReached,
                             const std::vector<std::string>& notices);

}  // namespace tempoink
