// Saving the current photo.
#include "app/messages.h"
#include "app/photo_session.h"
#include "app/photo_stamp.h"
#include "app/run_folders.h"
#include "platform/file_identity.h"
#include "platform/path_text.h"

namespace tempoink {

int PhotoSession::SaveDialogFilterIndex() const { return IsBmpOutput(m_settings.JpegQuality) ? 2 : 1; }
std::string PhotoSession::SaveDialogDefaultExt() const { return IsBmpOutput(m_settings.JpegQuality) ? "bmp" : "jpg"; }

std::string PhotoSession::SaveDialogFolder() const {
  return m_settings.FileSaveDialogFolder == 1 ? m_settings.FileSaveFolder : m_settings.FileOpenFolder;
}

std::string PhotoSession::ProposedSaveName(const std::string& folder) const {
  return tempoink::ProposedSaveName(m_doc, folder, m_settings);
}

void PhotoSession::SaveImage(const std::string& chosen) {
  m_lastSaveFailed = false;
  // A HEIF photo named like a JPEG, chosen as its own output, is not
  // replaced either: its output goes beside it.
  const std::optional<FileId> source = m_doc.IsHeif ? IdentityOf(m_doc.FileName) : std::nullopt;
  const std::string path = source && IdentityOf(chosen) == source ? saveOverTarget() : chosen;
  if (const std::optional<Failure> wrong = WrongExtension(path, m_settings.JpegQuality)) {
    // Nothing is written, and the stamp stays to be saved.
    show(*wrong);
    m_lastSaveFailed = true;
    return;
  }
  m_view.BeginBusy();
  const StampJob job = makeJob();
  commitSave(job, path, job.Encode(m_doc));
  m_view.EndBusy();
}

void PhotoSession::commitSave(const StampJob& job, const std::string& path, const Result<PreparedSave>& encoded) {
  m_lastSaveFailed = false;
  m_view.SetCaption(std::string("Tempoink - ") + path);
  const Result<SaveReport> saved = job.Commit(path, encoded, m_settings.FileOpenFolder, m_ledger);
  if (saved) {
    // Said only of a save that was made.
    if (!encoded->note.empty()) m_view.StatusNote(encoded->note);
    if (saved->stamped) m_stampedPhotoSaved = true;
    // The photo's file is now the one written: a later save over it checks
    // against that.
    if (saved->replacedSource && saved->written) m_doc.SourceSnapshot = saved->written;
    for (const std::string& notice : saved->notices) m_view.StatusNote(notice);
    // Where and under which name it went, the original's backup, and what
    // the notes said.
    std::string report = msg::kSaved + saved->path;
    if (!saved->backup.empty()) report += msg::kSavedBackup + saved->backup + "）";
    if (!encoded->note.empty()) report += "　" + encoded->note;
    for (const std::string& notice : saved->notices) report += "　" + notice;
    m_view.SaveReported(report);
  } else {
    m_lastSaveFailed = true;
    // A running folder batch stops after a photo that found no room.
    if (saved.failure().kind == FailureKind::NoDiskSpace) m_cancel = true;
    show(saved.failure());
  }
  m_doc.Stamped = false;
}

FileDialogRequest PhotoSession::saveDialogRequest() const {
  FileDialogRequest request;
  request.initialFolder = SaveDialogFolder();
  request.fileName = ProposedSaveName(request.initialFolder);
  request.filter = msg::kSaveFilter;
  request.filterIndex = SaveDialogFilterIndex();
  request.defaultExt = SaveDialogDefaultExt();
  return request;
}

void PhotoSession::SaveAs() {
  const std::optional<FileDialogResult> chosen = m_ui.SaveFile(saveDialogRequest());
  if (!chosen) return;
  m_settings.FileSaveFolder = FolderPart(chosen->path);
  SaveImage(chosen->path);
}

std::string PhotoSession::saveOverTarget() {
  if (!m_doc.IsHeif) return m_doc.FileName;
  // A HEIF photo is never saved over: its JPEG (or BMP) goes beside it,
  // under the name proposed, which no file there has yet.
  const std::string folder = FolderPart(m_doc.FileName);
  const std::string target = folder + ProposedSaveName(folder);
  m_view.StatusNote(m_doc.FileName +
                    (IsBmpOutput(m_settings.JpegQuality) ? msg::kHeifSavedBesideBmp : msg::kHeifSavedBeside) +
                    NamePart(target));
  return target;
}

void PhotoSession::SaveOver() {
  if (m_doc.Loaded) SaveImage(m_doc.IsHeif ? saveOverTarget() : m_doc.FileName);
}

bool PhotoSession::StampAndSaveOver(const std::string& path, bool onScreen) {
  // Unattended and saving losslessly, nothing needs the whole picture: only
  // the blocks under the stamp are decoded. Off screen no copy is kept and
  // the usual save streams too.
  if (losslessSave()) m_pixels.decodePixels = false;
  if (!onScreen) m_pixels = PixelUse{false, false};
  // A correction of the dates that cannot be used stamps nothing.
  if (correctionRefused()) return false;
  // No other run writes into the photo's folder meanwhile.
  Result<FolderClaim> claim = ClaimRunFolders({FolderPart(path)});
  if (!claim) {
    show(claim.failure());
    return false;
  }
  for (const std::string& notice : claim->notices) m_view.StatusNote(notice);
  OpenFile(path);
  // The loader has said why a photo did not load; nothing more is to say.
  if (!m_doc.Loaded || m_doc.FileName != path) return false;
  // A photo stamped here before is left as it is, unless asked otherwise.
  if (m_doc.SourceMarked && !m_settings.FileRestamp) {
    m_view.StatusNote(m_doc.FileName + msg::kSkippedStamped);
    return true;
  }
  // A photo whose own name does not fit the output format cannot be saved
  // over itself: refused before anything is stamped, so nothing is asked.
  // (A HEIF photo's output goes beside it, under a name that fits.)
  const std::string target = saveOverTarget();
  if (const std::optional<Failure> wrong = WrongExtension(target, m_settings.JpegQuality)) {
    show(*wrong);
    return false;
  }
  JobContext unattended = makeJob().Context();
  // Whatever the naming, the photo replaced keeps its original (but for
  // plain overwriting).
  unattended.keepReplacedOriginal = true;
  const StampJob job(std::move(unattended));
  std::vector<Failure> notices;
  Result<StampPlan> stamped = job.Stamp(m_doc, m_folder.IndexOf(NamePart(m_doc.FileName)), notices);
  for (const Failure& notice : notices) show(notice);
  // A photo that cannot carry its stamp is not written at all (it would be
  // encoded again, unstamped, over itself).
  if (!stamped) {
    show(stamped.failure());
    return false;
  }
  // The size the stamp was drawn at; the face stays the one chosen.
  KeepStampSize(m_settings.Font, stamped->font);
  if (const std::string note = StampLookNote(m_settings); !note.empty()) m_view.StatusNote(note);
  showPhotoSize();
  m_view.RefreshView();
  m_view.RepaintPicture();
  m_view.BeginBusy();
  commitSave(job, target, job.Encode(m_doc));
  m_view.EndBusy();
  return !m_lastSaveFailed && m_stampedPhotoSaved;
}

}  // namespace tempoink
