// Saving the working image, and the folder batch.
#include <new>

#include "app/long_path_name.h"
#include "app/photo_session.h"
#include "output/output_names.h"
#include "output/save_file.h"
#include "platform/bmp_file.h"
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

bool PhotoSession::saveBytes(const std::string& path) {
  const std::optional<TDateTime> fileTime =
      settings.FileSaveFileDate == 1 && doc.StampDate != 0 ? std::optional<TDateTime>(doc.StampDate) : std::nullopt;
  try {
    if (settings.JpegQuality == 4) {
      const int64_t need = static_cast<int64_t>(doc.WorkBitmap.Width()) * doc.WorkBitmap.Height() * 3 + 500;
      if (!(need < FreeSpace(FolderPart(path)))) {
        CancelFlag = true;
        ui.MessageBox(msg::kNoDiskSpace, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
        return true;  // refused, not failed: no second message
      }
      return WriteOutputFile(path, EncodeBmp(doc.WorkBitmap), fileTime);
    }
    const EncodedJpeg encoded =
        EncodeJpegBuffer(doc.WorkBitmap, JpegQualityFor(settings.JpegQuality, doc.SourceQuality).value_or(100));
    if (doc.CurrentDscData.Kind == kKindExif && settings.FileExifHeaderRestore && !doc.ExifHeader.empty())
      return WriteJpegWithExifHeader(path, doc.ExifHeader, encoded.bytes(), fileTime);
    return WriteOutputFile(path, encoded.bytes(), fileTime);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

void PhotoSession::SaveImage(const std::string& path) {
  m_lastSaveFailed = false;
  if (!SaveExtensionFits(path, settings.JpegQuality)) {
    ui.MessageBox(msg::kWrongExtension, msg::kTitle, MsgButtons::Ok, MsgIcon::Information);
    m_lastSaveFailed = true;
    return;
  }
  view.BeginBusy();
  if (FolderPart(path) == settings.FileOpenFolder && settings.JpegQuality <= 3 && settings.FileSaveFileName == 1)
    MakeBackup(path);
  view.SetCaption(std::string("Tempoink - ") + path);
  if (!saveBytes(path)) {
    m_lastSaveFailed = true;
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
    return {};
  }

  const std::optional<FileDialogResult> chosen = ui.SaveFile(saveDialogRequest());
  if (!chosen) return {};
  const std::string destination = FolderPart(chosen->path);
  settings.FileSaveFolder = destination;

  const std::string source = FolderPart(OpenDialogFileName);
  Flist.Read(source);
  const int n = Flist.Count();
  if (n == 0) return {};

  LongCommand running(*this);
  view.ShowProgress(3 * n);
  CancelFlag = false;
  BatchResult result;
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
    // A file that did not load is neither stamped nor saved: the photo
    // loaded before it must not be saved under its name.
    if (!LoadPhoto(source + name)) {
      ++result.failed;
      continue;
    }
    view.ProcessEvents();
    view.Progress("Stamping " + name, 3 * i + 2);
    StampOneBtnClick();
    view.ProcessEvents();
    view.RepaintPicture();
    const std::string out = ProposedSaveName(destination);
    view.Progress("Save to " + out, 3 * i + 3);
    SaveImage(destination + out);
    if (m_lastSaveFailed)
      ++result.failed;
    else
      ++result.processed;
    view.ProcessEvents();
  }
  view.HideProgress();
  OpenDialogFileName = source + Flist[last];
  UpdateNavButtons();
  view.RepaintPicture();
  return result;
}

}  // namespace tempoink
