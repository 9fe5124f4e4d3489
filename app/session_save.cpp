// Saving the working image, and the folder batch.
#include <sys/stat.h>

#include <new>

#include "app/long_path_name.h"
#include "app/photo_session.h"
#include "output/jpeg_save_metadata.h"
#include "output/output_names.h"
#include "output/rotation.h"
#include "output/save_file.h"
#include "platform/bmp_file.h"
#include "platform/file_identity.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "stamp/stamp_layout.h"

namespace tempoink {
namespace {

SaveNameOptions nameOptions(const AppSettings& s) {
  return {s.FileSaveFileName, s.FileSaveFileExtention, s.FileYyyy, s.JpegQuality};
}

void addNote(PreparedSave& save, const std::string& text) { save.note += (save.note.empty() ? "" : "。") + text; }

// Why a lossless save cannot re-encode blocks of a photo of these colours.
const char* colourNote(JpegColour colour) {
  switch (colour) {
    case JpegColour::Grey:
      return msg::kLosslessGrey;
    case JpegColour::Rgb:
      return msg::kLosslessRgb;
    case JpegColour::Cmyk:
    case JpegColour::Ycck:
      return msg::kLosslessCmyk;
    default:
      return msg::kLosslessNotColour;
  }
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

PreparedSave PhotoSession::PrepareSave() {
  PreparedSave save;
  save.stamped = doc.Stamped;
  if (settings.FileSaveFileDate == 1 && doc.StampDate != 0) save.fileTime = doc.StampDate;
  try {
    if (settings.JpegQuality == 4) {
      ensurePixels();
      save.bmp = true;
      save.bmpNeed = static_cast<int64_t>(doc.WorkBitmap.Width()) * doc.WorkBitmap.Height() * 3 + 500;
      save.bmpBytes = EncodeBmp(doc.WorkBitmap);
    } else if (!(losslessSave() && prepareLossless(save))) {
      ensurePixels();
      save.jpeg =
          EncodeJpegBuffer(doc.WorkBitmap, JpegQualityFor(settings.JpegQuality, doc.SourceQuality).value_or(100),
                           SaveChromaSampling(settings.JpegQuality, doc.SourceSampling));
      // Pixels stood upright at loading: the kept header and XMP say so; and
      // they follow the pixels' turns.
      keepMetadata(save, doc.StoodUpright ? 1 : 0, doc.ShownFromStored());
    }
    save.encoded = true;
  } catch (const std::exception&) {
    save.encoded = false;
  }
  return save;
}

void PhotoSession::keepMetadata(PreparedSave& save, int orientation, int pixelTransform) const {
  const JpegSaveOptions options{settings.FileExifHeaderRestore, settings.PhotoKeepMetadata && !doc.IsBmp, orientation,
                                pixelTransform};
  save.metadata = PlanJpegSaveMetadata(doc.ExifHeader, doc.OrientationField, doc.Extras, options);
  if (save.metadata.thumbnailDropped) addNote(save, msg::kThumbnailDropped);
  if (save.metadata.mpfDropped) addNote(save, msg::kMpfDropped);
}

void PhotoSession::ensurePixels() {
  // A photo loaded without its pixels (for a lossless save) that must be
  // saved the usual way after all: decoded now from the stream held since
  // loading, stood as shown, with its stamp.
  if (!doc.WorkBitmap.empty() || !doc.SourceJpeg) return;
  Bitmap pixels = doc.SourceJpeg->Decode(1);
  if (doc.StoodUpright) OrientUpright(pixels, doc.StoredOrientation);
  OrientUpright(pixels, doc.Turns);
  if (doc.Stamp) DrawStampPlan(*doc.Stamp, pixels);
  doc.WorkBitmap = std::move(pixels);
}

bool PhotoSession::prepareLossless(PreparedSave& save) {
  // The source's coefficients stay; only the MCUs under the stamp are
  // encoded again. The stored pixels are never turned: the written tag says
  // how to show them (the source's tag composed with the turns since).
  if (!doc.SourceJpeg || doc.IsBmp) return false;
  // Without a view nothing saves this photo again: its stream is let go as
  // soon as its coefficients are read, so the save needs no more memory
  // than the usual one.
  std::shared_ptr<const JpegImage> held = doc.SourceJpeg;
  if (!KeepSourceCopy) doc.SourceJpeg.reset();
  const std::span<const uint8_t> source = held->Bytes();
  const JpegLayout layout = held->Layout();  // a copy: the stream may go before the last use
  if (!layout.ycbcr || !layout.tablesUsable) {
    addNote(save, layout.ycbcr ? msg::kLosslessTables : colourNote(layout.colour));
    doc.SourceJpeg = held;  // the usual save decodes it
    return false;
  }
  const int shownFromStored = doc.ShownFromStored();
  const bool headerKept = settings.FileExifHeaderRestore && !doc.ExifHeader.empty();
  const bool canSetTag = headerKept && doc.OrientationField.offset >= 0;
  // The tag to write: how viewers are to show the stored pixels. Followed at
  // loading, it is how the photo was shown here. Ignored, the kept tag goes
  // on working as it did, after the turns (a photo without a kept header
  // has no tag, and shows the stored pixels as they are).
  int tag = shownFromStored;
  if (!doc.StoodUpright) tag = headerKept ? ComposeOrientation(doc.Turns, doc.StoredOrientation) : doc.Turns;
  const bool changesTag = headerKept ? tag != doc.StoredOrientation : tag != 1;
  if (changesTag && !canSetTag) {
    addNote(save, msg::kLosslessNoOrientation);
    doc.SourceJpeg = held;
    return false;
  }
  JpegRect region;
  if (doc.Stamp) {
    const StampRect bounds = StampBounds(*doc.Stamp);
    PixelRect shown{bounds.x, bounds.y, bounds.width, bounds.height};
    // Cut to the picture as shown, then found among the stored pixels.
    const int x0 = std::max(0, shown.x), y0 = std::max(0, shown.y);
    const int x1 = std::min(doc.ShownWidth, shown.x + shown.width),
              y1 = std::min(doc.ShownHeight, shown.y + shown.height);
    if (x1 > x0 && y1 > y0) {
      const PixelRect stored = StoredRect({x0, y0, x1 - x0, y1 - y0}, shownFromStored, layout.width, layout.height);
      region = AlignToMcus({stored.x, stored.y, stored.width, stored.height}, layout);
    }
  }
  const StampPlan* plan = doc.Stamp ? &*doc.Stamp : nullptr;
  bool coefficientsRead = false;
  try {
    save.jpeg = RestampRegion(
        source, region,
        [&](Bitmap& part) {
          // Drawn on the part as shown, then turned back to how it is stored.
          const PixelRect shownPart = ShownRect({region.x, region.y, region.width, region.height}, shownFromStored,
                                                layout.width, layout.height);
          OrientUpright(part, shownFromStored);
          if (plan) DrawStampPlan(*plan, part, shownPart.x, shownPart.y);
          OrientUpright(part, InverseOrientation(shownFromStored));
        },
        [&] {
          coefficientsRead = true;
          if (!KeepSourceCopy) held.reset();
        });
  } catch (const JpegError& e) {
    // A photo that loaded is refused here for its tables as they stand after
    // the last scan (one may be redefined between scans), or for scan data
    // the loader did not decode.
    if (coefficientsRead) throw;
    addNote(save, dynamic_cast<const JpegTablesError*>(&e) ? msg::kLosslessTables : msg::kLosslessDamaged);
    doc.SourceJpeg = held;
    return false;
  }
  keepMetadata(save, canSetTag ? tag : 0, 1);
  return true;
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
    return written(WriteJpegFile(path, save.metadata, save.jpeg->bytes(), save.fileTime, backup));
  } catch (const std::exception&) {
    return WriteResult::Failed;
  }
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
  if (!save.note.empty()) view.StatusNote(save.note);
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
