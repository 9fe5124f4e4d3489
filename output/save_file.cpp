#include "output/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "output/output_names.h"
#include "output/stamp_mark.h"
#include "platform/file_replace.h"
#include "platform/path_text.h"

namespace tempoink {
std::optional<int> JpegQualityFor(OutputQuality quality, int sourceQuality) {
  switch (quality) {
    case OutputQuality::Auto:
      return sourceQuality;
    case OutputQuality::Standard:
      return 88;
    case OutputQuality::High:
      return 97;
    case OutputQuality::Highest:
      return 100;
    case OutputQuality::Bmp:
      break;
  }
  return std::nullopt;
}

bool SaveExtensionFits(const std::string& path, OutputQuality quality) {
  const std::string ext = LowerExtension(path);
  if (IsBmpOutput(quality)) return ext == ".bmp";
  return ext.compare(0, 3, ".jp") == 0 && ext.size() >= 3;
}

namespace {

bool opensWithJfif(std::span<const uint8_t> encoded) {
  static const uint8_t kJfifOpening[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
  return encoded.size() >= 20 && std::memcmp(encoded.data(), kJfifOpening, sizeof kJfifOpening) == 0;
}

std::optional<int64_t> evenSecondsOf(std::optional<TDateTime> fileTime) {
  if (!fileTime) return std::nullopt;
  // A DOS date-time holds even seconds.
  const int64_t seconds = UnixFromLocalDateTime(*fileTime);
  return seconds - (((seconds % 2) + 2) % 2);
}

}  // namespace

int64_t FreeSpace(const std::string& folder) {
  struct statvfs vfs {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::optional<TDateTime> fileTime,
                            const std::string& backupPath, const std::optional<FileSnapshot>& unchangedSince) {
  return ReplaceFileContents(path, bytes.data(), bytes.size(), {evenSecondsOf(fileTime), backupPath, unchangedSince});
}

WriteResult WriteJpegFile(const std::string& path, std::span<const uint8_t> exifHeader,
                          std::span<const uint8_t> encoded, const std::vector<std::span<const uint8_t>>& metadata,
                          std::optional<TDateTime> fileTime, const std::string& backupPath,
                          const std::optional<FileSnapshot>& unchangedSince) {
  // SOI and the 18-byte JFIF segment: what the mark replaces behind a kept
  // header, or follows.
  constexpr std::size_t kOpening = 20;
  static constexpr uint8_t kMarkEnd = 0;
  if (!opensWithJfif(encoded)) return WriteResult::Failed("the encoder's output does not begin with a JFIF segment");
  // A photo stamped before brings its mark along in neither.
  const std::vector<uint8_t> header = WithoutStampMarks(exifHeader);
  std::vector<FilePart> parts;
  if (!header.empty()) {
    parts.push_back({header.data(), header.size()});
    parts.push_back({kStampComment, kStampCommentSize});
    parts.push_back({encoded.data() + kStampCommentSize, kOpening - kStampCommentSize});
  } else {
    parts.push_back({encoded.data(), kOpening});
    parts.push_back({kStampComment, kStampCommentSize});
    parts.push_back({&kMarkEnd, 1});
  }
  for (std::span<const uint8_t> segment : metadata)
    if (!IsStampMarkSegment(segment)) parts.push_back({segment.data(), segment.size()});
  parts.push_back({encoded.data() + kOpening, encoded.size() - kOpening});
  return ReplaceFileParts(path, parts, {evenSecondsOf(fileTime), backupPath, unchangedSince});
}

}  // namespace tempoink
