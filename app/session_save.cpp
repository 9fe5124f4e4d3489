// Saving the current photo.
#include "app/messages.h"
#include "app/photo_session.h"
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

void PhotoSession::SaveImage(const std::string& path) {
  m_lastSaveFailed = false;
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
    // Where and under which name it went, the original's backup, and a save
    // done another way than asked.
    std::string note = msg::kSaved + saved->path;
    if (!saved->backup.empty()) note += msg::kSavedBackup + saved->backup + "）";
    if (encoded && !encoded->note.empty()) note += "　" + encoded->note;
    m_view.StatusNote(note);
    if (saved->stamped) m_stampedPhotoSaved = true;
    for (const std::string& notice : saved->notices)
      m_ui.MessageBox(notice, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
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

void PhotoSession::SaveOver() {
  if (m_doc.Loaded) SaveImage(m_doc.FileName);
}

bool PhotoSession::StampAndSaveOver(const std::string& path) {
  // Unattended and saving losslessly, nothing needs the whole picture: only
  // the blocks under the stamp are decoded.
  if (losslessSave()) m_pixels.decodePixels = false;
  OpenFile(path);
  // A photo that did not load meets the save's own refusal of the empty name.
  if (!m_doc.Loaded) {
    SaveImage(m_doc.FileName);
    return false;
  }
  const StampJob job = makeJob();
  std::vector<Failure> notices;
  Result<StampPlan> stamped = job.Stamp(m_doc, m_folder.IndexOf(NamePart(m_doc.FileName)), notices);
  for (const Failure& notice : notices) show(notice);
  // A photo that cannot carry its stamp is not written at all (it would be
  // encoded again, unstamped, over itself).
  if (!stamped) {
    show(stamped.failure());
    return false;
  }
  m_settings.Font = stamped->font;
  showPhotoSize();
  m_view.RefreshView();
  m_view.RepaintPicture();
  SaveImage(m_doc.FileName);
  return m_stampedPhotoSaved;
}

}  // namespace tempoink
