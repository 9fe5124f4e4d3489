#include "photoinfo/read_dsc_info.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "photoinfo/number_text.h"
#include "photoinfo/reading_state.h"
#include "platform/file_read.h"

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

bool HasBmpExtension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return ext == ".BMP";
}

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
  HeadWindow window(head.data(), got);
  DscDetection found = DetectDscInfo(window, HasBmpExtension(path));
  TDscData record = found.data;

  if (found.exifHeaderSize >= 0) {
    // The header is kept for saving, which writes it in front of the stamped
    // photo; a short file is an error, never a partial header.
    std::vector<uint8_t> copy(static_cast<std::size_t>(found.exifHeaderSize));
    FilePtr f = openForReading(path);
    if (std::fread(copy.data(), 1, copy.size(), f.get()) != copy.size())
      throw DscReadError(path + ": the Exif segment runs past the end of the file");
    if (exifHeader) *exifHeader = std::move(copy);
    // Only a value inside the copy can be set there.
    if (orientation && found.orientationAt >= 0 && found.orientationAt + 2 <= found.exifHeaderSize)
      *orientation = {found.orientationAt, found.bigEndian};
  }
  if (UsesFileTime(record.Kind)) record.ShotDate = FileDosDateTime(path).value_or(0);
  record.KindText = DscKindTexts[record.Kind];
  return record;
}

}  // namespace tempoink
