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

PhotoSession::WriteResult PhotoSession::saveBytes(const std::string& path, const std::string& backup) {
  const std::optional<TDateTime> fileTime =
      settings.FileSaveFileDate == 1 && doc.StampDate != 0 ? std::optional<TDateTime>(doc.StampDate) : std::nullopt;
  auto written = [](bool ok) { return ok ? WriteResult::Written : WriteResult::Failed; };
  try {
    if (settings.JpegQuality == 4) {
      const int64_t need = static_cast<int64_t>(doc.WorkBitmap.Width()) * doc.WorkBitmap.Height() * 3 + 500;
      if (!(need < FreeSpace(FolderPart(path)))) {
        CancelFlag = true;
        ui.MessageBox(msg::kNoDiskSpace, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
        return WriteResult::NoSpace;
      }
      return written(WriteOutputFile(path, EncodeBmp(doc.WorkBitmap), fileTime, backup));
    }
    const EncodedJpeg encoded =
        EncodeJpegBuffer(doc.WorkBitmap, JpegQualityFor(settings.JpegQuality, doc.SourceQuality).value_or(100));
    const bool withHeader =
        doc.CurrentDscData.Kind == kKindExif && settings.FileExifHeaderRestore && !doc.ExifHeader.empty();
    const std::span<const uint8_t> header = withHeader ? std::span<const uint8_t>(doc.ExifHeader) : std::span<const uint8_t>();
    return written(WriteJpegFile(path, header, encoded.bytes(), metadataToKeep(header.size()), fileTime, backup));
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
  // The original keeps its name until the new file is complete; the backup
  // is a second name for it, made just before the new file takes its place.
  const SaveLedger::Backup backup = backupFor(path);
  view.SetCaption(std::string("Tempoink - ") + path);
  const WriteResult result = saveBytes(path, backup.path);
  if (result == WriteResult::Written) {
    if (doc.Stamped) m_stampedPhotoSaved = true;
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
  view.EndBusy();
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

PhotoSession::BatchResult PhotoSession::StampFolderBtnClick() {
  // Every comment the run could stamp must fit the font.
  bool commentsFit = true;
  if (settings.CommentSelect == 1) commentsFit = CanShowComment(settings.CommentComMessage, settings.Font.Charset);
  if (settings.CommentSelect == 2)
    for (const std::string& c : comments.Comments()) commentsFit = commentsFit && CanShowComment(c, settings.Font.Charset);
  if (!commentsFit) {
    ui.MessageBox(msg::kCommentFont, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
    view.RepaintPicture();
    BatchResult refused;
    refused.refused = true;
    return refused;
  }

  const std::optional<FileDialogResult> chosen = ui.SaveFile(saveDialogRequest());
  if (!chosen) return {};
  const std::string destination = FolderPart(chosen->path);
  settings.FileSaveFolder = destination;

  const std::string source = FolderPart(OpenDialogFileName);
  Flist.Read(source);
  const int n = Flist.Count();
  BatchResult result;
  // Files named like photos that are not regular files count as not saved.
  for (const std::string& name : Flist.Irregular()) {
    ++result.failed;
    result.notSaved.push_back(name);
  }
  if (n == 0) return result;

  LongCommand running(*this);
  std::vector<std::string> sources;
  for (const std::string& name : Flist.Items()) sources.push_back(source + name);
  ledger.BeginRun(sources);
  m_inBatch = true;
  m_batchNotices.clear();
  view.ShowProgress(3 * n);
  CancelFlag = false;
  result.total = n;
  int last = 0;
  for (int i = 0; i < n; ++i) {
    view.ProcessEvents();
    if (CancelFlag) {
      result.cancelled = true;
      continue;
    }
    const std::string name = Flist[i];
    view.Progress("Load from " + name, 3 * i + 1);
    last = i;
    auto notSaved = [&] {
      ++result.failed;
      result.notSaved.push_back(name);
    };
    // A file that did not load is neither stamped nor saved: the photo
    // loaded before it must not be saved under its name.
    if (!LoadPhoto(source + name)) {
      notSaved();
      continue;
    }
    view.ProcessEvents();
    view.Progress("Stamping " + name, 3 * i + 2);
    if (!StampOneBtnClick()) {
      notSaved();
      continue;
    }
    view.ProcessEvents();
    view.RepaintPicture();
    const std::string out = RunTargetName(destination);
    view.Progress("Save to " + out, 3 * i + 3);
    SaveImage(destination + out);
    if (m_lastSaveFailed)
      notSaved();
    else
      ++result.processed;
    view.ProcessEvents();
  }
  ledger.EndRun();
  m_inBatch = false;
  view.HideProgress();
  OpenDialogFileName = source + Flist[last];
  UpdateNavButtons();
  view.RepaintPicture();
  if (!m_batchNotices.empty()) {
    std::string text;
    for (const std::string& line : m_batchNotices) text += (text.empty() ? "" : "\r") + line;
    ui.MessageBox(text, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
  }
  return result;
}

}  // namespace tempoink
