#include "photoinfo/read_dsc_info.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"
#include "platform/file_read.h"
#include "platform/path_text.h"

namespace tempoink {

const char* const DscKindTexts[kDscKindCount] = {"Exif", "Ex-ND", "SY",  "SY-ND", "CIFF",  "CF-ND", "KYCR", "KC-ND",
                                                 "QVCI", "QV-ND", "NEC", "NE-ND", "JF-ND", "JP-ND", "BMP"};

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
      return true;
    default:
      return false;
  }
}

PhotoFormat PhotoFormatOf(const std::string& path) {
  return LowerExtension(path) == ".bmp" ? PhotoFormat::Bmp : PhotoFormat::Jpeg;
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

// The record of a detection: the Exif header copied out of `header` (the
// file's first bytes as far as they were read; `headerShort` says why it
// is too short), the file time for the kinds that take it, the kind text.
TDscData completeRecord(const DscDetection& found, std::span<const uint8_t> header, std::optional<TDateTime> fileTime,
                        std::vector<uint8_t>* exifHeader, ExifOrientationField* orientation,
                        const std::string& headerShort) {
  TDscData record = found.data;
  if (found.exifHeaderSize >= 0) {
    // The header is kept for saving, which writes it in front of the stamped
    // photo; a short file is an error, never a partial header.
    const std::size_t size = static_cast<std::size_t>(found.exifHeaderSize);
    if (header.size() < size) throw DscReadError(headerShort);
    if (exifHeader) exifHeader->assign(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(size));
    // Only a value inside the copy can be set there.
    if (orientation && found.orientationAt >= 0 && found.orientationAt + 2 <= found.exifHeaderSize)
      *orientation = {found.orientationAt, found.bigEndian};
  }
  if (UsesFileTime(record.Kind)) record.ShotDate = fileTime.value_or(0);
  record.KindText = DscKindTexts[record.Kind];
  return record;
}

constexpr const char* kHeaderPastTheEnd = "the Exif segment runs past the end of the file";

}  // namespace

TDscData ReadDscInfo(const std::string& path, std::vector<uint8_t>* exifHeader, ExifOrientationField* orientation) {
  if (exifHeader) exifHeader->clear();
  if (orientation) *orientation = {};
  std::vector<uint8_t> head(static_cast<std::size_t>(HeadWindow::kSize));
  std::size_t got = 0;
  {
    FilePtr f = openForReading(path);
    got = std::fread(head.data(), 1, head.size(), f.get());
    if (std::ferror(f.get())) throw DscReadError(path + ": " + std::strerror(errno));
  }
  const DscDetection found = DetectDscInfo(HeadWindow(head.data(), got), HasBmpExtension(path));
  std::vector<uint8_t> copy;
  if (found.exifHeaderSize >= 0) {
    copy.resize(static_cast<std::size_t>(found.exifHeaderSize));
    FilePtr f = openForReading(path);
    copy.resize(std::fread(copy.data(), 1, copy.size(), f.get()));
  }
  return completeRecord(found, copy, FileDosDateTime(path), exifHeader, orientation, path + ": " + kHeaderPastTheEnd);
}

TDscData ReadDscInfoFromBytes(std::span<const uint8_t> file, PhotoFormat format, std::optional<TDateTime> fileTime,
                              std::vector<uint8_t>* exifHeader, ExifOrientationField* orientation) {
  if (exifHeader) exifHeader->clear();
  if (orientation) *orientation = {};
  const DscDetection found = DetectDscInfo(HeadWindow(file.data(), file.size()), format == PhotoFormat::Bmp);
  return completeRecord(found, file, fileTime, exifHeader, orientation, kHeaderPastTheEnd);
}

}  // namespace tempoink
