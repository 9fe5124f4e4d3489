#include "app/photo_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "app/messages.h"
#include "output/date_patch.h"
#include "output/rotation.h"
#include "output/save_file.h"
#include "output/stamp_mark.h"
#include "platform/bmp_file.h"
#include "platform/file_identity.h"
#include "platform/file_replace.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_splice.h"
#include "platform/path_text.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_rows.h"

namespace tempoink {
namespace {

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

// What a JPEG save writes around the picture: the Exif header (the tag it
// gives set to `orientation`, 0: as it is), the source's other segments and
// its trailer, all true to pixels that stand to the stored ones as
// `pixelTransform` says, with the dates corrected when the settings ask.
// What could not be kept goes into the save's note.
void keepMetadata(const DocumentState& doc, const AppSettings& s, PreparedSave& save, int orientation,
                  int pixelTransform) {
  const JpegSaveOptions options{s.FileExifHeaderRestore, s.PhotoKeepMetadata && !doc.IsBmp, orientation,
                                pixelTransform};
  save.metadata = PlanJpegSaveMetadata(doc.ExifHeader, doc.OrientationField, doc.Extras, options);
  // The camera's clock corrected in the saved dates too, when asked: the
  // same number of bytes, in the header and segments as they are written.
  if (s.DateTimeShiftExif && doc.Correction != DateCorrection{})
    PatchSavedDates(save.metadata.header, save.metadata.segments, doc.Correction, doc.ShootingZone);
  if (save.metadata.thumbnailDropped) addNote(save, msg::kThumbnailDropped);
  if (save.metadata.mpfDropped) addNote(save, msg::kMpfDropped);
}

// A photo loaded without its pixels (for a lossless save) that must be
// saved the usual way after all: decoded now from the stream held since
// loading, stood as shown, with its stamp.
void ensurePixels(DocumentState& doc) {
  if (doc.WorkBitmap.empty() && doc.StripSource) {
    doc.WorkBitmap = doc.StripSource->Decode();
    doc.StripSource.reset();
    if (doc.Stamp) DrawStampPlan(*doc.Stamp, doc.WorkBitmap);
    return;
  }
  if (!doc.WorkBitmap.empty() || !doc.SourceJpeg) return;
  Bitmap pixels = doc.SourceJpeg->Decode(1);
  if (doc.StoodUpright) OrientUpright(pixels, doc.StoredOrientation);
  OrientUpright(pixels, doc.Turns);
  if (doc.Stamp) DrawStampPlan(*doc.Stamp, pixels);
  doc.WorkBitmap = std::move(pixels);
}

// The source's coefficients stay; only the MCUs under the stamp are encoded
// again. The stored pixels are never turned: the written tag says how to
// show them (the source's tag composed with the turns since). False, with
// the reason in the save's note, when the usual save must be made instead.
bool prepareLossless(DocumentState& doc, const AppSettings& s, bool keepSourceCopy, PreparedSave& save) {
  if (!doc.SourceJpeg || doc.IsBmp) return false;
  // Without a view nothing saves this photo again: its stream is let go as
  // soon as its coefficients are read, so the save needs no more memory
  // than the usual one.
  std::shared_ptr<const JpegImage> held = doc.SourceJpeg;
  if (!keepSourceCopy) doc.SourceJpeg.reset();
  const std::span<const uint8_t> source = held->Bytes();
  const JpegLayout layout = held->Layout();  // a copy: the stream may go before the last use
  if (!layout.ycbcr || !layout.tablesUsable) {
    addNote(save, layout.ycbcr ? msg::kLosslessTables : colourNote(layout.colour));
    doc.SourceJpeg = held;  // the usual save decodes it
    return false;
  }
  const int shownFromStored = doc.ShownFromStored();
  const bool headerKept = s.FileExifHeaderRestore && !doc.ExifHeader.empty();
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
  PixelRect region;
  if (doc.Stamp) {
    const PixelRect shown = StampBounds(*doc.Stamp);
    // Cut to the picture as shown, then found among the stored pixels.
    const int x0 = std::max(0, shown.x), y0 = std::max(0, shown.y);
    const int x1 = std::min(doc.ShownWidth, shown.x + shown.width),
              y1 = std::min(doc.ShownHeight, shown.y + shown.height);
    if (x1 > x0 && y1 > y0) {
      const PixelRect stored = StoredRect({x0, y0, x1 - x0, y1 - y0}, shownFromStored, layout.width, layout.height);
      region = AlignToMcus(stored, layout);
    }
  }
  const StampPlan* plan = doc.Stamp ? &*doc.Stamp : nullptr;
  const auto draw = [&](Bitmap& part) {
    // Drawn on the part as shown, then turned back to how it is stored.
    const PixelRect shownPart = ShownRect(region, shownFromStored, layout.width, layout.height);
    OrientUpright(part, shownFromStored);
    if (plan) DrawStampPlan(*plan, part, shownPart.x, shownPart.y);
    OrientUpright(part, InverseOrientation(shownFromStored));
  };
  bool coefficientsRead = false;
  try {
    // A photo with restart markers keeps the bytes of every interval the
    // stamp does not reach; damaged data in one it does stops the save.
    coefficientsRead = true;
    if (std::optional<SplicedJpeg> spliced = SpliceRestartIntervals(source, region, draw)) {
      // Never joined: its pieces go into the file straight from the source.
      save.spliced = std::make_shared<const SplicedJpeg>(std::move(*spliced));
      save.splicedSource = held;
    } else {
      coefficientsRead = false;
      save.jpeg = RestampRegion(source, region, draw, [&] {
        coefficientsRead = true;
        if (!keepSourceCopy) held.reset();
      });
    }
  } catch (const JpegError& e) {
    // A photo that loaded is refused here for its tables as they stand after
    // the last scan (one may be redefined between scans), or for scan data
    // the loader did not decode.
    if (coefficientsRead) throw;
    addNote(save, dynamic_cast<const JpegTablesError*>(&e) ? msg::kLosslessTables : msg::kLosslessDamaged);
    doc.SourceJpeg = held;
    return false;
  }
  keepMetadata(doc, s, save, canSetTag ? tag : 0, 1);
  return true;
}

}  // namespace

Result<PreparedSave> EncodePhoto(DocumentState& doc, const AppSettings& s, const PixelUse& use) {
  PreparedSave save;
  save.stamped = doc.Stamped;
  save.source = doc.FileName;
  save.sourceRead = doc.SourceSnapshot;
  save.fileTime = OutputFileTime(s.FileSaveFileDate, doc.StampDate, doc.SourceTime);
  const bool lossless = s.JpegLossless && !IsBmpOutput(s.JpegQuality);
  try {
    if (IsBmpOutput(s.JpegQuality)) {
      ensurePixels(doc);
      save.bmp = true;
      save.bmpNeed = static_cast<int64_t>(doc.WorkBitmap.Width()) * doc.WorkBitmap.Height() * 3 + 500;
      save.bmpBytes = EncodeBmp(doc.WorkBitmap);
    } else if (!lossless && doc.StripSource && doc.WorkBitmap.empty()) {
      // Coded as it is written: the same settings as the whole picture's.
      const JpegFile& file = *doc.StripSource;
      StripSave strips;
      strips.file = doc.StripSource;
      strips.quality = JpegQualityFor(s.JpegQuality, doc.SourceQuality).value_or(100);
      strips.sampling = SaveChromaSampling(s.JpegQuality, doc.SourceSampling, doc.ShownFromStored());
      if (doc.Stamp) strips.stamp = StampRowChange(*doc.Stamp, file.Width(), file.Height());
      save.strips = std::move(strips);
      keepMetadata(doc, s, save, 0, doc.ShownFromStored());
      if (!use.keepSourceCopy) doc.StripSource.reset();
    } else if (!(lossless && prepareLossless(doc, s, use.keepSourceCopy, save))) {
      if (lossless && doc.IsHeif) addNote(save, msg::kLosslessHeif);
      ensurePixels(doc);
      save.jpeg = EncodeJpegBuffer(doc.WorkBitmap, JpegQualityFor(s.JpegQuality, doc.SourceQuality).value_or(100),
                                   SaveChromaSampling(s.JpegQuality, doc.SourceSampling, doc.ShownFromStored()));
      // Pixels stood upright at loading (or by a HEIF photo's container):
      // the kept header and XMP say so; and they follow the pixels' turns.
      keepMetadata(doc, s, save, doc.StoodUpright || doc.IsHeif ? 1 : 0, doc.ShownFromStored());
    }
  } catch (const std::bad_alloc&) {
    return Failure{FailureKind::CannotSave, {}, "not enough memory to encode the photo"};
  } catch (const std::exception& e) {
    return Failure{FailureKind::CannotSave, {}, e.what()};
  }
  return save;
}

StripSave::Spool::~Spool() {
  if (fd >= 0) ::close(fd);
}

void StripSave::Encode(const JpegOutput& output) const {
  if (!spooled) return RecodeJpegInStrips(*file, quality, sampling, stamp, output);
  std::vector<uint8_t> chunk(std::size_t{256} << 10);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(spooled->fd, chunk.data(), chunk.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read the coded photo back");
    if (n == 0) return;
    if (!output(std::span<const uint8_t>(chunk.data(), static_cast<std::size_t>(n))))
      throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot write the photo");
    at += n;
  }
}

namespace {

enum class Spooled { Yes, NoFile, NoRoom };

// Codes the save into a file without a name in folder. NoFile when the file
// system has none (or the folder cannot take one), so memory must do; NoRoom
// when the folder's disk is full: the file is gone again, and the save is
// left to be coded at its turn, as a run of one photo at a time codes it,
// after the photos before it have been written.
Spooled spoolStrips(StripSave& strips, const std::string& folder) {
  if (folder.empty()) return Spooled::NoFile;
  auto spool = std::make_shared<StripSave::Spool>();
  spool->fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool->fd < 0) return Spooled::NoFile;
  try {
    strips.Encode([&](std::span<const uint8_t> piece) { return WriteAllTo(spool->fd, piece.data(), piece.size()); });
  } catch (const std::system_error& e) {
    if (e.code().value() == ENOSPC || e.code().value() == EDQUOT) return Spooled::NoRoom;
    throw;
  }
  strips.spooled = std::move(spool);
  strips.file.reset();
  strips.stamp = {};
  return Spooled::Yes;
}

// The failure a step of a save in strips ends in: damage found in the
// picture is the photo's that cannot be read; anything else fails the save.
template <typename Step>
std::optional<Failure> stripFailure(const std::string& source, Step&& step) {
  try {
    step();
  } catch (const JpegError& e) {
    return Failure{FailureKind::CannotRead, source + msg::kCannotRead, e.what()};
  } catch (const std::bad_alloc&) {
    return Failure{FailureKind::CannotSave, {}, "not enough memory to encode the photo"};
  } catch (const std::exception& e) {
    return Failure{FailureKind::CannotSave, {}, e.what()};
  }
  return std::nullopt;
}

}  // namespace

Result<PreparedSave> EncodeStripsNow(PreparedSave save, const std::string& folder, bool* noRoom) {
  if (!save.strips || save.strips->spooled) return save;
  Spooled spooled = Spooled::NoFile;
  if (std::optional<Failure> failed = stripFailure(save.source, [&] { spooled = spoolStrips(*save.strips, folder); }))
    return *failed;
  if (spooled == Spooled::NoRoom && noRoom) *noRoom = true;
  if (spooled != Spooled::NoFile) return save;
  // The encoder's output in one malloc'd buffer, as the whole picture's is;
  // grown by realloc, which moves the pages of a large block rather than
  // copying them.
  struct Buffer {
    unsigned char* data = nullptr;
    std::size_t size = 0, capacity = 0;
    ~Buffer() { std::free(data); }
  } out;
  std::optional<Failure> failed = stripFailure(save.source, [&] {
    save.strips->Encode([&](std::span<const uint8_t> piece) {
      if (out.size + piece.size() > out.capacity) {
        const std::size_t capacity = std::max(out.size + piece.size(), out.capacity + out.capacity / 2 + (1 << 20));
        auto* grown = static_cast<unsigned char*>(std::realloc(out.data, capacity));
        if (!grown) throw std::bad_alloc();
        out.data = grown;
        out.capacity = capacity;
      }
      std::memcpy(out.data + out.size, piece.data(), piece.size());
      out.size += piece.size();
      return true;
    });
  });
  if (failed) return *failed;
  save.jpeg.emplace(std::exchange(out.data, nullptr), out.size);
  save.strips.reset();
  return save;
}

SaveRules SaveRulesOf(const AppSettings& s, const std::string& openFolder) {
  return {s.JpegQuality, s.FileSaveFileName, openFolder};
}

namespace {

// The target is the photo the save was made from: the same spelling (its
// file may have been replaced since; the check before the rename tells), or
// the same file as it was read, reached another way (a link).
bool isOwnSource(const std::string& target, const PreparedSave& save) {
  if (save.source.empty()) return false;
  if (FileKey(target) == FileKey(save.source)) return true;
  const std::optional<FileId> id = IdentityOf(target);
  return id && save.sourceRead && *id == save.sourceRead->id;
}

// Whether the backup rule asks for a backup of the file at path before the
// save replaces it: a save keeping the name into the folder of the photo
// opened last, or over its own photo wherever that lies; "/A" over its own
// photo with any naming but plain overwriting. A BMP save too: a BMP photo
// saved over itself would otherwise lose its original.
bool backupWanted(const std::string& path, const SaveRules& rules, bool ownSource) {
  if (rules.naming == SaveNaming::KeepWithBackup && (ownSource || SameDirectory(FolderPart(path), rules.openFolder)))
    return true;
  return rules.keepReplacedOriginal && ownSource && rules.naming != SaveNaming::Keep;
}

// Why the plain ".bak" did not take the original, for the notice.
std::string passedOverText(BackupChoice::PassedOver why, const std::string& plain) {
  switch (why) {
    case BackupChoice::PassedOver::OtherPhotos:
      return NamePart(plain) + " はこの画像の元の画像ではないため";
    case BackupChoice::PassedOver::NotAFile:
      return NamePart(plain) + " がファイルではないため";
    case BackupChoice::PassedOver::Empty:
      return NamePart(plain) + " が空のため";
    case BackupChoice::PassedOver::ClaimedInRun:
      return NamePart(plain) + " は別の画像の元の画像のため";
    case BackupChoice::PassedOver::No:
      break;
  }
  return {};
}

}  // namespace

Result<SaveReport> CommitSave(const std::string& path, const Result<PreparedSave>& encoded, const SaveRules& rules,
                              SaveLedger& ledger) {
  auto cannotSave = [&](const std::string& why) {
    return Failure{FailureKind::CannotSave, path + msg::kCannotSave, why};
  };
  if (!encoded) {
    // A photo found damaged while it was coded: said as a photo that cannot
    // be read.
    if (encoded.failure().kind == FailureKind::CannotRead) return encoded.failure();
    return cannotSave(encoded.failure().detail);
  }
  const PreparedSave& save = *encoded;
  const bool exists = IsRegularFile(path);
  const bool ownSource = exists && isOwnSource(path, save);
  // The original keeps its name until the new file is complete; the backup
  // is a second name for it, made just before the new file takes its place,
  // under a name that holds this photo's original.
  std::optional<BackupChoice> backup;
  // A BMP carries no mark: the ".bak" beside it is taken to hold its
  // original, as beside a JPEG saved before (so a second save over it keeps
  // the first original and adds no copy of a stamped one).
  if (exists && backupWanted(path, rules, ownSource))
    backup = ledger.ChooseBackup(path, save.bmp || FileHasStampMark(path));
  const std::string backupPath = backup && backup->action == BackupChoice::Action::Make ? backup->path : std::string();
  // A save over the photo it was made from replaces it only while it is
  // still the file that was read.
  const std::optional<FileSnapshot> unchangedSince = ownSource ? save.sourceRead : std::nullopt;

  WriteResult written;
  if (save.bmp) {
    const int64_t free = FreeSpace(FolderPart(path));
    if (!(save.bmpNeed < free))
      return Failure{FailureKind::NoDiskSpace, msg::kNoDiskSpace,
                     free < 0 ? "the free space of " + FolderPart(path) + " cannot be found"
                              : std::to_string(save.bmpNeed) + " bytes needed, " + std::to_string(free) + " free in " +
                                    FolderPart(path)};
    written = WriteOutputFile(path, save.bmpBytes, save.fileTime, backupPath, unchangedSince);
  } else if (save.strips || save.spliced) {
    // Coded as it is written (strips), or written from the photo's own bytes
    // piece by piece (a splice).
    const JpegEncoding encode = [&](const JpegOutput& output) {
      if (save.strips)
        save.strips->Encode(output);
      else
        save.spliced->WriteTo(output);
    };
    try {
      written = WriteJpegFileStreamed(path, save.metadata, encode, save.fileTime, backupPath, unchangedSince);
    } catch (const JpegError& e) {
      return Failure{FailureKind::CannotRead, save.source + msg::kCannotRead, e.what()};
    } catch (const std::bad_alloc&) {
      return cannotSave("not enough memory to encode the photo");
    } catch (const std::exception& e) {
      return cannotSave(e.what());
    }
  } else {
    written = WriteJpegFile(path, save.metadata, save.jpeg->bytes(), save.fileTime, backupPath, unchangedSince);
  }
  if (written.changedSinceRead)
    return Failure{FailureKind::ChangedMeanwhile, path + msg::kChangedMeanwhile, written.reason};
  if (!written) return cannotSave(written.reason);
  SaveReport report;
  report.path = path;
  report.stamped = save.stamped;
  report.replacedSource = ownSource;
  report.written = written.written;
  if (!backupPath.empty()) {
    ledger.BackedUp(path, backupPath);
    report.backup = backupPath;
    if (backup->numbered())
      report.notices.push_back(path + msg::kBackupKept + NamePart(backupPath) + "（" +
                               passedOverText(backup->passedOver, ChangeFileExt(path, ".bak")) + "）");
  }
  if (!written.notCarried.empty()) {
    std::string what;
    for (const std::string& item : written.notCarried) what += (what.empty() ? "" : ", ") + item;
    report.notices.push_back(path + ": 元のファイルから引き継げなかったもの: " + what);
  }
  return report;
}

std::optional<Failure> WrongExtension(const std::string& path, OutputQuality quality) {
  if (SaveExtensionFits(path, quality)) return std::nullopt;
  const std::string ext = LowerExtension(path);
  return Failure{FailureKind::WrongExtension, msg::kWrongExtension,
                 (ext.empty() ? std::string("a name without an extension") : "the extension " + ext) +
                     (IsBmpOutput(quality) ? " does not fit BMP output (.bmp)" : " does not fit JPEG output (.jpg)")};
}

namespace {

PhotoFormat formatOf(const DocumentState& doc) {
  return doc.IsHeif ? PhotoFormat::Heif : doc.IsBmp ? PhotoFormat::Bmp : PhotoFormat::Jpeg;
}

}  // namespace

SaveNameOptions NameOptionsOf(const AppSettings& s) {
  return {s.FileSaveFileName, s.FileSaveFileExtention, s.FileYyyy, s.JpegQuality};
}

std::string ProposedSaveName(const DocumentState& doc, const std::string& folder, const AppSettings& s) {
  return MakeSaveFileName(folder, doc.FileName, formatOf(doc), doc.StampDate, NameOptionsOf(s));
}

std::string NameForRun(const DocumentState& doc, const std::string& folder, const AppSettings& s, SaveLedger& ledger) {
  const std::string photo = doc.FileName;
  const NameTaken taken = [&ledger, &photo](const std::string& path) { return ledger.Taken(path, photo); };
  std::string name = MakeSaveFileName(folder, photo, formatOf(doc), doc.StampDate, NameOptionsOf(s), taken);
  if (taken(folder + name)) name = MakeUniqueFileName(name, folder, taken);
  ledger.Named(folder + name, photo);
  return name;
}

}  // namespace tempoink
