// Saving the working image, and the folder batch.
#include <sys/stat.h>

#include <new>

#include "app/long_path_name.h"
#include "app/photo_session.h"
#include "output/output_names.h"
#include "output/save_file.h"
#include "platform/bmp_file.h"
#include "platform/file_identity.h"
#include "platform/jpeg_codec.h"
#include "stamp/stamp_layout.h"

namespace tempoink {
namespace {

SaveNameOptions nameOptions(const AppSettings& s) {
  return {s.FileSaveFileName, s.FileSaveFileExtention, s.FileYyyy, s.JpegQuality};
}

}  // namespace

int PhotoSession::SaveDialogFilterIndex() const { return settings.JpegQuality == 4 ? 2 : 1; }
std::string PhotoSession::SaveDialogDefaultExt() const { return settings.JpegQuality == 4 ? "bmp" : "jpg"; }

std::string PhotoSession::SaveDialogFolder() const {
  return settings.FileSaveDialogFolder == 1 ? settings.FileSaveFolder : settings.FileOpenFolder;
}

std::string PhotoSession::ProposedSaveName(const std::string& folder) const {
  return MakeSaveFileName(folder, doc.FileName, doc.IsBmp, doc.StampDate, nameOptions(settings));
}

std::string PhotoSession::RunTargetName(const std::string& folder) {
  const std::string photo = doc.FileName;
  const NameTaken taken = [this, &photo](const std::string& path) { return ledger.Taken(path, photo); };
  std::string name = MakeSaveFileName(folder, photo, doc.IsBmp, doc.StampDate, nameOptions(settings), taken);
  if (taken(folder + name)) name = MakeUniqueFileName(name, folder, taken);
  ledger.Named(folder + name, photo);
  return name;
}

SaveLedger::Backup PhotoSession::backupFor(const std::string& path) const {
  // The backup rule compares the folders as directories on disk, whatever
  // the spelling of their paths.
  if (settings.JpegQuality > 3 || settings.FileSaveFileName != 1) return {};
  if (!SameDirectory(FolderPart(path), settings.FileOpenFolder)) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return ledger.ChooseBackup(path);
}

PreparedSave PhotoSession::PrepareSave() const {
  PreparedSave save;
  save.stamped = doc.Stamped;
  if (settings.FileSaveFileDate == 1 && doc.StampDate != 0) save.fileTime = doc.StampDate;
  try {
    if (settings.JpegQuality == 4) {
      save.bmp = true;
      save.bmpNeed = static_cast<int64_t>(doc.WorkBitmap.Width()) * doc.WorkBitmap.Height() * 3 + 500;
      save.bmpBytes = EncodeBmp(doc.WorkBitmap);
    } else {
      save.jpeg = EncodeJpegBuffer(doc.WorkBitmap, JpegQualityFor(settings.JpegQuality, doc.SourceQuality).value_or(100));
      if (doc.CurrentDscData.Kind == kKindExif && settings.FileExifHeaderRestore) save.header = doc.ExifHeader;
      for (std::span<const uint8_t> segment : metadataToKeep(save.header.size()))
        save.metadata.emplace_back(segment.begin(), segment.end());
    }
    save.encoded = true;
  } catch (const std::exception&) {
    save.encoded = false;
  }
  return save;
}

PhotoSession::WriteResult PhotoSession::writePrepared(const std::string& path, const PreparedSave& save,
                                                      const std::string& backup) {
  auto written = [](bool ok) { return ok ? WriteResult::Written : WriteResult::Failed; };
  if (!save.encoded) return WriteResult::Failed;
  try {
    if (save.bmp) {
      if (!(save.bmpNeed < FreeSpace(FolderPart(path)))) {
        CancelFlag = true;
        ui.MessageBox(msg::kNoDiskSpace, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
        return WriteResult::NoSpace;
      }
      return written(WriteOutputFile(path, save.bmpBytes, save.fileTime, backup));
    }
    std::vector<std::span<const uint8_t>> metadata(save.metadata.begin(), save.metadata.end());
    return written(WriteJpegFile(path, save.header, save.jpeg->bytes(), metadata, save.fileTime, backup));
  } catch (const std::exception&) {
    return WriteResult::Failed;
  }
}

std::vector<std::span<const uint8_t>> PhotoSession::metadataToKeep(std::size_t headerSize) const {
  // A JPEG source's colour profile, XMP and IPTC, except what the kept Exif
  // header holds already (segments before the Exif segment).
  std::vector<std::span<const uint8_t>> keep;
  if (!settings.PhotoKeepMetadata || doc.IsBmp) return keep;
  for (const MetadataSegment& segment : doc.Metadata)
    if (segment.offset >= headerSize) keep.emplace_back(segment.bytes);
  return keep;
}

void PhotoSession::notice(const std::string& text) {
  if (m_inBatch)
    m_batchNotices.push_back(text);
  else
    ui.MessageBox(text, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
}

void PhotoSession::SaveImage(const std::string& path) {
  m_lastSaveFailed = false;
  if (!SaveExtensionFits(path, settings.JpegQuality)) {
    ui.MessageBox(msg::kWrongExtension, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
    m_lastSaveFailed = true;
    return;
  }
  view.BeginBusy();
  CommitSave(path, PrepareSave());
  view.EndBusy();
}

void PhotoSession::CommitSave(const std::string& path, const PreparedSave& save) {
  m_lastSaveFailed = false;
  // The original keeps its name until the new file is complete; the backup
  // is a second name for it, made just before the new file takes its place.
  const SaveLedger::Backup backup = backupFor(path);
  view.SetCaption(std::string("Tempoink - ") + path);
  const WriteResult result = writePrepared(path, save, backup.path);
  if (result == WriteResult::Written) {
    if (save.stamped) m_stampedPhotoSaved = true;
    if (!backup.path.empty()) {
      ledger.BackedUp(path, backup.path);
      if (backup.numbered) notice(path + msg::kBackupKept + NamePart(backup.path));
    }
  } else {
    m_lastSaveFailed = true;
    if (result == WriteResult::Failed)
      ui.MessageBox(path + msg::kCannotSave, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
  }
  doc.Stamped = false;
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
  const std::optional<FileDialogResult> chosen = ui.SaveFile(saveDialogRequest());
  if (!chosen) return;
  settings.FileSaveFolder = FolderPart(chosen->path);
  SaveImage(chosen->path);
}

void PhotoSession::SaveOver() {
  if (doc.Loaded) SaveImage(doc.FileName);
}

}  // namespace tempoink
