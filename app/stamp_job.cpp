#include "app/stamp_job.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/messages.h"
#include "photoinfo/exif_dates.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/file_read.h"
#include "platform/jpeg_codec.h"
#include "platform/path_text.h"

namespace tempoink {
namespace {

// Enough of a JPEG's start to hold its Exif segment after the segments
// cameras put before it.
constexpr std::size_t kExifHeadBytes = std::size_t{256} << 10;

}  // namespace

StampJob::StampJob(JobContext context) : m_context(std::move(context)) {
  if (!m_context.clock) m_context.clock = [] { return NowLocal(); };
}

Result<DocumentState> StampJob::Load(const std::string& path) const {
  const AppSettings& s = Settings();
  LoadOptions options;
  options.standUpright = s.PhotoOrientation;
  options.decodePixels = m_context.pixels.decodePixels;
  options.losslessSave = s.JpegLossless && !IsBmpOutput(s.JpegQuality);
  // A run without a view (no copy kept, no pixels decoded that a save does
  // not need) saves a JPEG the usual way straight from its file, a strip at
  // a time, where it can.
  const bool withoutView = !m_context.pixels.keepSourceCopy && !m_context.pixels.decodePixels;
  options.inStrips = withoutView && !IsBmpOutput(s.JpegQuality) && !options.losslessSave;
  Result<LoadedPhoto> loaded = LoadPhotoFile(path, options);
  if (!loaded) return loaded.failure();
  DocumentState doc;
  AdoptPhoto(doc, std::move(*loaded), m_context.pixels, options.losslessSave, s.FontServiceSize);
  std::string pattern = m_context.timePattern;
  MakeStampText(doc, s, {m_context.clock(), m_context.pickerDate, m_context.pickerTime, m_context.correction}, pattern);
  return doc;
}

Result<DocumentState> StampJob::LoadHeader(const std::string& path) const {
  // Formats other than these keep their camera data where only a whole
  // read finds it.
  const PhotoFormat format = PhotoFormatOf(path);
  if (format != PhotoFormat::Jpeg && format != PhotoFormat::Bmp) return Load(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return Failure{FailureKind::CannotRead, path + msg::kCannotRead, path + ": " + std::strerror(errno)};
  if (!S_ISREG(st.st_mode))
    return Failure{FailureKind::CannotRead, path + msg::kCannotRead, path + ": not a regular file"};
  DocumentState doc;
  try {
    doc.CurrentDscData = ReadDscInfo(path);
  } catch (const std::exception& e) {
    return Failure{FailureKind::CannotRead, path + msg::kCannotRead, e.what()};
  }
  doc.IsBmp = format == PhotoFormat::Bmp;
  doc.FileTime = DosDateTimeFromUnix(st.st_mtime);
  doc.Loaded = true;
  doc.FileName = path;
  // The shooting zone, which a correction into another zone moves from.
  if (!doc.IsBmp) {
    const std::optional<std::string> head = ReadRegularFileStart(path, kExifHeadBytes);
    if (head)
      doc.ShootingZone = ExifShootingZone(std::span(reinterpret_cast<const uint8_t*>(head->data()), head->size()));
  }
  std::string pattern = m_context.timePattern;
  // Named by the same corrected date as the whole load names it.
  MakeStampText(doc, Settings(), {m_context.clock(), m_context.pickerDate, m_context.pickerTime, m_context.correction},
                pattern);
  return doc;
}

Result<StampPlan> StampJob::Stamp(DocumentState& doc, int listPosition, std::vector<Failure>& notices,
                                  int number) const {
  const AppSettings& s = Settings();
  Result<StampComment> comment =
      PrepareStampComment(ChooseComment(s.CommentSelect, s.CommentComMessage, *m_context.comments, listPosition), s,
                          CommentFieldsOf(doc, number));
  if (!comment) return comment.failure();
  // A turn needs the whole picture: damage found in it now is the photo's
  // that cannot be read, as at a whole load.
  if (comment->turn != RotationCommand::None) {
    try {
      DecodeStripSource(doc, m_context.pixels);
    } catch (const JpegError& e) {
      return Failure{FailureKind::CannotRead, doc.FileName + msg::kCannotRead, e.what()};
    }
  }
  if (comment->turn != RotationCommand::None &&
      !TurnPhoto(doc, comment->turn == RotationCommand::Right, m_context.pixels.keepSourceCopy))
    notices.push_back({FailureKind::NoMemoryToTurn, msg::kNoMemoryToRotate, "not enough memory to turn the photo"});
  if (doc.Stamped) ThrowStampAway(doc, m_context.pixels.keepSourceCopy);
  StampPlan plan = PlanStamp(doc, s, comment->text);
  ApplyStamp(doc, plan);
  return plan;
}

Result<PreparedSave> StampJob::Encode(DocumentState& doc) const {
  return EncodePhoto(doc, Settings(), m_context.pixels);
}

std::string StampJob::TargetName(const DocumentState& doc, const std::string& folder, SaveLedger& ledger) const {
  return NameForRun(doc, folder, Settings(), ledger);
}

Result<SaveReport> StampJob::Commit(const std::string& path, const Result<PreparedSave>& encoded,
                                    const std::string& openFolder, SaveLedger& ledger) const {
  SaveRules rules = SaveRulesOf(Settings(), openFolder);
  rules.keepReplacedOriginal = m_context.keepReplacedOriginal;
  return CommitSave(path, encoded, rules, ledger);
}

WorkedPhoto StampJob::Work(const JobSource& source, const std::function<void(WorkedPhoto::Step)>& stepStarting) const {
  WorkedPhoto photo;
  photo.source = source.path;
  WorkedPhoto::Step step = WorkedPhoto::Step::Load;
  auto starting = [&](WorkedPhoto::Step next) {
    step = next;
    if (stepStarting) stepStarting(next);
  };
  auto stop = [&](Failure why) {
    photo.failedAt = step;
    photo.failure = std::move(why);
  };
  try {
    starting(WorkedPhoto::Step::Load);
    Result<DocumentState> loaded = Load(source.path);
    if (!loaded) {
      stop(loaded.failure());
      return photo;
    }
    photo.doc = std::move(*loaded);
    starting(WorkedPhoto::Step::Stamp);
    Result<StampPlan> stamped = Stamp(photo.doc, source.listPosition, photo.notices, source.number);
    if (!stamped) {
      stop(stamped.failure());
      return photo;
    }
    starting(WorkedPhoto::Step::Encode);
    photo.save = Encode(photo.doc);
  } catch (const std::exception& e) {
    // What no step expects ends this photo, as the general error.
    stop({FailureKind::Error, std::string(e.what()) + ".", e.what()});
    return photo;
  }
  if (!m_context.pixels.keepSourceCopy) {
    // Nobody will look at it: only the encoded photo waits to be written.
    photo.doc.WorkBitmap.Clear();
    photo.doc.SourceBitmap.Clear();
    photo.doc.SourceJpeg.reset();
    photo.doc.StripSource.reset();
  }
  return photo;
}

bool StampJob::EncodeAhead(WorkedPhoto& photo, const std::string& folder) const {
  if (!photo.save || !*photo.save || !(**photo.save).strips) return true;
  bool noRoom = false;
  *photo.save = EncodeStripsNow(std::move(**photo.save), folder, &noRoom);
  return !noRoom;
}

JobResult StampJob::Finish(WorkedPhoto& photo, const std::string& destinationFolder, SaveLedger& ledger,
                           const std::function<void(const std::string& name)>& named,
                           const std::string& plannedName) const {
  JobResult result;
  result.source = photo.source;
  result.notices = photo.notices;
  result.moment = photo.doc.Moment;
  if (!photo.Stamped()) {
    result.failure = photo.failure;
    return result;
  }
  std::string name = plannedName;
  if (name.empty())
    name = TargetName(photo.doc, destinationFolder, ledger);
  else
    ledger.Named(destinationFolder + name, photo.source);
  if (named) named(name);
  Result<SaveReport> saved = Commit(destinationFolder + name, *photo.save, FolderPart(photo.source), ledger);
  if (saved) {
    result.saved = std::move(*saved);
    // Said only of a save that was made.
    result.note = (*photo.save)->note;
  } else {
    result.failure = saved.failure();
  }
  return result;
}

JobResult StampJob::Run(const JobSource& source, const std::string& destinationFolder, SaveLedger& ledger) const {
  WorkedPhoto photo = Work(source);
  return Finish(photo, destinationFolder, ledger);
}

}  // namespace tempoink
