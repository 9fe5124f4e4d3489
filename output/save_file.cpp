#include "output/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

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

ChromaSampling SaveChromaSampling(OutputQuality quality, ChromaSampling source, int pixelTransform) {
  if (source == ChromaSampling::Other)
    return quality == OutputQuality::Highest ? ChromaSampling::S444 : ChromaSampling::S420;
  if (pixelTransform < 5 || pixelTransform > 8) return source;
  switch (source) {
    case ChromaSampling::S422:
    case ChromaSampling::S411:
      return ChromaSampling::S440;
    case ChromaSampling::S440:
      return ChromaSampling::S422;
    default:
      return source;
  }
}

bool SaveExtensionFits(const std::string& path, OutputQuality quality) {
  const std::string ext = LowerExtension(path);
  if (IsBmpOutput(quality)) return ext == ".bmp";
  return ext.compare(0, 3, ".jp") == 0 && ext.size() >= 3;
}

namespace {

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
  JpegSaveMetadata m;
  m.header.assign(exifHeader.begin(), exifHeader.end());
  for (std::span<const uint8_t> segment : metadata) m.segments.emplace_back(segment.begin(), segment.end());
  return WriteJpegFile(path, m, encoded, fileTime, backupPath, unchangedSince);
}

WriteResult WriteJpegFile(const std::string& path, const JpegSaveMetadata& metadata, std::span<const uint8_t> encoded,
                          std::optional<TDateTime> fileTime, const std::string& backupPath,
                          const std::optional<FileSnapshot>& unchangedSince) {
  ComposedJpeg composed;
  try {
    composed = ComposeJpegFile(metadata, encoded);
  } catch (const std::runtime_error& e) {
    return WriteResult::Failed(e.what());
  }
  return ReplaceFileParts(path, composed.parts, {evenSecondsOf(fileTime), backupPath, unchangedSince});
}

}  // namespace tempoink
