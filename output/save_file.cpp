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
#include "platform/file_replace.h"

namespace tempoink {
namespace {

std::string lowerExtension(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

}  // namespace

std::optional<int> JpegQualityFor(int jpegQuality, int sourceQuality) {
  switch (jpegQuality) {
    case 0:
      return sourceQuality;
    case 1:
      return 88;
    case 2:
      return 97;
    case 3:
      return 100;
    default:
      return std::nullopt;
  }
}

ChromaSampling SaveChromaSampling(int jpegQuality, ChromaSampling source) {
  if (source != ChromaSampling::Other) return source;
  return jpegQuality == 3 ? ChromaSampling::S444 : ChromaSampling::S420;
}

bool SaveExtensionFits(const std::string& path, int jpegQuality) {
  const std::string ext = lowerExtension(path);
  if (jpegQuality == 4) return ext == ".bmp";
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

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::optional<TDateTime> fileTime,
                     const std::string& backupPath) {
  return ReplaceFileContents(path, bytes.data(), bytes.size(), {evenSecondsOf(fileTime), backupPath});
}

bool WriteJpegFile(const std::string& path, std::span<const uint8_t> exifHeader, std::span<const uint8_t> encoded,
                   const std::vector<std::span<const uint8_t>>& metadata, std::optional<TDateTime> fileTime,
                   const std::string& backupPath) {
  JpegSaveMetadata m;
  m.header.assign(exifHeader.begin(), exifHeader.end());
  for (std::span<const uint8_t> segment : metadata) m.segments.emplace_back(segment.begin(), segment.end());
  return WriteJpegFile(path, m, encoded, fileTime, backupPath);
}

bool WriteJpegFile(const std::string& path, const JpegSaveMetadata& metadata, std::span<const uint8_t> encoded,
                   std::optional<TDateTime> fileTime, const std::string& backupPath) {
  const ComposedJpeg composed = ComposeJpegFile(metadata, encoded);
  return ReplaceFileParts(path, composed.parts, {evenSecondsOf(fileTime), backupPath});
}

}  // namespace tempoink
