#include "photoinfo/read_dsc_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "photoinfo/exif_segment.h"
#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"
#include "platform/file_read.h"
#include "platform/heif_metadata.h"
#include "platform/path_text.h"

namespace tempoink {

const char* const DscKindTexts[kDscKindCount] = {"Exif",  "Ex-ND", "SY",   "SY-ND", "CIFF", "CF-ND",
                                                 "KYCR",  "KC-ND", "QVCI", "QV-ND", "NEC",  "NE-ND",
                                                 "JF-ND", "JP-ND", "BMP",  "HEIF",  "HF-ND"};

namespace {

constexpr int64_t kJfifPos = 6;
constexpr int64_t kExifSearchEnd = 128;  // "Exif" counts only at offsets 5..127

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Only regular files: a pipe named like a photo must not block the reader.
FilePtr openForReading(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) throw DscReadError(path + ": " + (errno == EINVAL ? "not a regular file" : std::strerror(errno)));
  FilePtr f(::fdopen(fd, "rb"));
  if (!f) {
    ::close(fd);
    throw DscReadError(path + ": " + std::strerror(errno));
  }
  return f;
}

}  // namespace

TDateTime ReadingState::dateFromParts() const {
  return EncodeDateTime({year, month, day, hour, minute, second}).value_or(0);
}

uint16_t ReadingState::datePartAt(int64_t offset) const {
  return static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt32(window.ReadNumberAt(offset))) & 0xFFFF);
}

bool UsesFileTime(uint8_t kind) {
  switch (kind) {
    case kKindExifNoDate:
    case kKindSyNoDate:
    case kKindCiffNoDate:
    case kKindQvciNoDate:
    case kKindNecNoDate:
    case kKindJfifNoDate:
    case kKindUnknown:
    case kKindBmp:
    case kKindHeifNoDate:
      return true;
    default:
      return false;
  }
}

PhotoFormat PhotoFormatOf(const std::string& path) {
  if (LowerExtension(path) == ".bmp") return PhotoFormat::Bmp;
  return HasHeifExtension(path) ? PhotoFormat::Heif : PhotoFormat::Jpeg;
}

PhotoFormat PhotoFormatOf(const std::string& path, std::span<const uint8_t> head) {
  const PhotoFormat byName = PhotoFormatOf(path);
  if (byName == PhotoFormat::Bmp) return byName;
  if (DetectHeifType(head) != HeifType::None) return PhotoFormat::Heif;
  const bool jpeg = head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
  return jpeg ? PhotoFormat::Jpeg : byName;
}

bool HasBmpExtension(const std::string& path) { return PhotoFormatOf(path) == PhotoFormat::Bmp; }

DscDetection DetectDscInfo(const HeadWindow& w, bool isBmp) {
  ReadingState s(w);
  if (w.bytesRead() > 0) {
    if (isBmp) {
      s.record.Kind = kKindBmp;
      s.recognised = true;
    }
    int64_t exifPos = w.Find("Exif");
    if (!s.recognised && exifPos > 4 && exifPos < kExifSearchEnd) ReadExif(s, exifPos);
    bool jfifFirst = w.Find("JFIF") == kJfifPos;
    if (!s.recognised && jfifFirst && w.Find("JFXX") == 24) ReadSyTextBlock(s);
    if (!s.recognised && jfifFirst && w.Find("HEAPJPGM") == 30) ReadCiffHeap(s);
    if (!s.recognised && jfifFirst && w.Find("QVCI") == 24) ReadQvciBlock(s);
    if (!s.recognised && jfifFirst && w.Find("KYOCERA") == 24) ReadKyoceraBlock(s);
    if (!s.recognised && jfifFirst && w.Find("DateTime") > 0) ReadDateTimeTextBlock(s);
    if (!s.recognised && jfifFirst) s.record.Kind = kKindJfifNoDate;
  }
  s.record.KindText = DscKindTexts[s.record.Kind];
  return {s.record, s.exifHeaderSize, s.orientationAt, s.bigEndian};
}

namespace {

constexpr uint8_t kSos = 0xDA, kEoi = 0xD9;
// The header segments of any photo end well within this; an Exif segment
// further in is not looked for.
constexpr std::size_t kHeadLimit = std::size_t{16} << 20;

// Whether the bytes read hold every header segment, up to the picture data
// (or up to bytes that are no segment, where nothing more can be found).
bool headComplete(std::span<const uint8_t> b) {
  std::size_t at = 2;
  for (;;) {
    if (b.size() < 4 || at > b.size() - 4) return false;
    if (b[at] != 0xFF) return true;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == kSos || marker == kEoi) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
    if (length < 2) return true;
    if (length > b.size() - at - 2) return false;
    at += 2 + length;
  }
}

// The file's first bytes: the window, and more only where the Exif segment
// is not among the segments read so far and more header segments follow
// (bounded).
std::vector<uint8_t> readHead(std::FILE* f) {
  std::vector<uint8_t> head;
  std::size_t want = static_cast<std::size_t>(HeadWindow::kSize);
  for (;;) {
    const std::size_t had = head.size();
    head.resize(want);
    const std::size_t got = std::fread(head.data() + had, 1, want - had, f);
    head.resize(had + got);
    if (got < want - had || FindExifSegment(head) || headComplete(head) || want >= kHeadLimit) return head;
    want = std::min(want * 4, kHeadLimit);
  }
}

constexpr const char* kHeaderPastTheEnd = "the Exif segment runs past the end of the file";

// The whole read over the window and the header segments, once the bytes
// are in memory (`head`: the file's first bytes, through its header
// segments; `fileSize`: how long the file is). `headerShort` says why a
// file shorter than its Exif segment is refused.
TDscData readFromHead(std::span<const uint8_t> head, std::size_t fileSize, PhotoFormat format,
                      std::optional<TDateTime> fileTime, std::vector<uint8_t>* exifHeader,
                      ExifOrientationField* orientation, const std::string& headerShort) {
  if (exifHeader) exifHeader->clear();
  if (orientation) *orientation = {};
  const HeadWindow window(head.data(), head.size());
  const bool bmp = format == PhotoFormat::Bmp;
  const DscDetection found = DetectDscInfo(window, bmp);
  TDscData record = found.data;
  // The header is kept for saving, which writes it in front of the stamped
  // photo; a short file is an error, never a partial header.
  if (found.exifHeaderSize >= 0 && static_cast<uint64_t>(found.exifHeaderSize) > fileSize)
    throw DscReadError(headerShort);
  // The Exif segment is looked for wherever it stands among the header
  // segments: its orientation always counts, and its date where the window
  // could not see it.
  if (!bmp && window.bytesRead() > 0) {
    if (std::optional<JpegExif> exif = ReadJpegExif(head)) {
      record = MendWithExif(record, exif->read);
      if (exifHeader) *exifHeader = std::move(exif->header);
      if (orientation && exif->read.orientationAt >= 0) *orientation = {exif->read.orientationAt, exif->read.bigEndian};
    }
  }
  if (UsesFileTime(record.Kind)) record.ShotDate = fileTime.value_or(0);
  record.KindText = DscKindTexts[record.Kind];
  return record;
}

}  // namespace

TDscData ReadDscInfo(const std::string& path, std::vector<uint8_t>* exifHeader, ExifOrientationField* orientation) {
  if (exifHeader) exifHeader->clear();
  if (orientation) *orientation = {};
  const PhotoFormat format = PhotoFormatOf(path);
  std::vector<uint8_t> head;
  std::size_t fileSize = 0;
  {
    FilePtr f = openForReading(path);
    // The window alone for a bitmap; the header segments for a photo.
    if (format == PhotoFormat::Bmp) {
      head.resize(static_cast<std::size_t>(HeadWindow::kSize));
      head.resize(std::fread(head.data(), 1, head.size(), f.get()));
    } else {
      head = readHead(f.get());
    }
    if (std::ferror(f.get())) throw DscReadError(path + ": " + std::strerror(errno));
    struct stat st {};
    fileSize = ::fstat(::fileno(f.get()), &st) == 0 ? static_cast<std::size_t>(st.st_size) : head.size();
  }
  return readFromHead(head, fileSize, format, FileDosDateTime(path), exifHeader, orientation,
                      path + ": " + kHeaderPastTheEnd);
}

TDscData ReadDscInfoFromBytes(std::span<const uint8_t> file, PhotoFormat format, std::optional<TDateTime> fileTime,
                              std::vector<uint8_t>* exifHeader, ExifOrientationField* orientation) {
  return readFromHead(file, file.size(), format, fileTime, exifHeader, orientation, kHeaderPastTheEnd);
}

TDscData ReadDscInfoFromHead(std::span<const uint8_t> head, std::size_t fileSize, PhotoFormat format,
                             std::optional<TDateTime> fileTime, std::vector<uint8_t>* exifHeader,
                             ExifOrientationField* orientation) {
  return readFromHead(head, fileSize, format, fileTime, exifHeader, orientation, kHeaderPastTheEnd);
}

}  // namespace tempoink
