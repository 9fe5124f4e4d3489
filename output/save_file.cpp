/*
 * Turns output choices into encoder settings and writes saved photos to disk. Every write goes
 * through one of the platform replace calls (ReplaceFileContents, ReplaceFileParts or
 * ReplaceFileStreamed), each given ReplaceOptions built the same way from the file time, backup
 * path and unchanged-since snapshot. The span-based WriteJpegFile copies its inputs into a
 * JpegSaveMetadata and hands off to the metadata overload, which composes the whole file in memory
 * before writing. WriteJpegFileStreamed holds back only the encoder's opening bytes, writes the
 * composed head, streams the rest, and then patches MPF offsets and appends the trailer once the
 * picture's length is known.
 */
#include "output/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "output/output_names.h"
#include "output/stamp_mark.h"
#include "platform/file_replace.h"
#include "platform/path_text.h"

namespace tempoink {
// Auto passes the source's quality through unchanged and the three fixed levels map to fixed
// numbers; Bmp leaves the switch and gets nullopt, as any other value would.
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
  // A source sampling that cannot be kept is chosen by quality alone, before the orientation
  // check, so pixelTransform has no effect on it.
  if (source == ChromaSampling::Other)
    return quality == OutputQuality::Highest ? ChromaSampling::S444 : ChromaSampling::S420;
  // Outside 5..8, including the default 1, the grid stays as it is; inside that range 4:2:2 and
  // 4:4:0 trade places and 4:1:1 becomes 4:4:0, while 4:2:0 and 4:4:4 read the same either way and
  // fall to the default.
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
  // Any extension that starts with ".jp" fits a JPEG save, such as ".jpg" or ".jpeg"; a shorter
  // extension such as ".j" fails the compare.
  return ext.compare(0, 3, ".jp") == 0 && ext.size() >= 3;
}

namespace {

ReplaceOptions replaceOptions(std::optional<FileTime> fileTime, const std::string& backupPath,
                              const std::optional<FileSnapshot>& unchangedSince) {
  ReplaceOptions options;
  // Without a file time, the mtime fields keep their default values.
  if (fileTime) {
    options.mtime = fileTime->seconds;
    options.mtimeNanoseconds = fileTime->nanoseconds;
  }
  options.backupPath = backupPath;
  options.unchangedSince = unchangedSince;
  return options;
}

}  // namespace

int64_t FreeSpace(const std::string& folder) {
  struct statvfs vfs {};
  // An empty folder means the current directory. f_bavail counts the blocks free to unprivileged
  // users, in units of f_frsize: for example, 1000 blocks of 4096 bytes give 4096000. Any statvfs
  // failure gives -1.
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::optional<FileTime> fileTime,
                            const std::string& backupPath, const std::optional<FileSnapshot>& unchangedSince) {
  return ReplaceFileContents(path, bytes.data(), bytes.size(), replaceOptions(fileTime, backupPath, unchangedSince));
}

WriteResult WriteJpegFile(const std::string& path, std::span<const uint8_t> exifHeader,
                          std::span<const uint8_t> encoded, const std::vector<std::span<const uint8_t>>& metadata,
                          std::optional<FileTime> fileTime, const std::string& backupPath,
                          const std::optional<FileSnapshot>& unchangedSince) {
  JpegSaveMetadata m;
  m.header.assign(exifHeader.begin(), exifHeader.end());
  // Each metadata span is copied into its own vector, so the composed file does not depend on the
  // caller's buffers after this call.
  for (std::span<const uint8_t> segment : metadata) m.segments.emplace_back(segment.begin(), segment.end());
  return WriteJpegFile(path, m, encoded, fileTime, backupPath, unchangedSince);
}

WriteResult WriteJpegFile(const std::string& path, const JpegSaveMetadata& metadata, std::span<const uint8_t> encoded,
                          std::optional<FileTime> fileTime, const std::string& backupPath,
                          const std::optional<FileSnapshot>& unchangedSince) {
  ComposedJpeg composed;
  // ComposeJpegFile reports a refused encoder output by throwing runtime_error. That error becomes
  // a failed result here, so no replace call is made for that file.
  try {
    composed = ComposeJpegFile(metadata, encoded);
  } catch (const std::runtime_error& e) {
    return WriteResult::Failed(e.what());
  }
  return ReplaceFileParts(path, composed.parts, replaceOptions(fileTime, backupPath, unchangedSince));
}

WriteResult WriteJpegFileStreamed(const std::string& path, const JpegSaveMetadata& metadata, const JpegEncoding& encode,
                                  std::optional<FileTime> fileTime, const std::string& backupPath,
                                  const std::optional<FileSnapshot>& unchangedSince) {
  std::string refused;
  // ReplaceFileStreamed hands the sink to produce, and its bool result says whether every write to
  // that sink succeeded.
  auto produce = [&](FileSink& sink) {
    // The encoder's opening is held until the head can be made of it; the
    // rest goes straight on.
    std::vector<uint8_t> opening;
    JpegFileHead head;
    bool headWritten = false, failed = false;
    std::size_t body = 0;  // the encoder's bytes after its opening
    auto take = [&](std::span<const uint8_t> bytes) {
      if (!headWritten) {
        // Only as many bytes as the opening still lacks are taken from this piece. For example,
        // with 10 bytes already held and a large piece, kJpegEncoderOpening minus 10 bytes are
        // buffered, and the remainder stays in bytes as body.
        const std::size_t size = std::min(kJpegEncoderOpening - opening.size(), bytes.size());
        opening.insert(opening.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        bytes = bytes.subspan(size);
        // Nothing reaches the sink until the opening is complete; returning true keeps the encoder
        // going.
        if (opening.size() < kJpegEncoderOpening) return true;
        head = ComposeJpegHead(metadata, opening);  // throws for an output that is no JFIF stream
        if (!sink.Write(head.bytes.data(), head.bytes.size())) return false;
        headWritten = true;
      }
      // body counts only the bytes after the opening, because the head takes the opening's place
      // in the file; pictureEnd depends on this.
      body += bytes.size();
      return bytes.empty() || sink.Write(bytes.data(), bytes.size());
    };
    try {
      // An encoder that goes on after a failed write still fails the file.
      encode([&](std::span<const uint8_t> bytes) {
        // Once failed is set, the short-circuit keeps later pieces away from take, and every later
        // call answers false.
        failed = failed || !take(bytes);
        return !failed;
      });
      // An encoder that finished before supplying the whole opening never got a head; this call on
      // the short buffer is made so that it throws.
      if (!headWritten) ComposeJpegHead(metadata, opening);  // throws: the output is shorter than its opening
    } catch (...) {
      if (failed) return false;  // the encoder stopped for the failed write: that is the reason
      // Any other exception, including a refusal from ComposeJpegHead, reaches the caller
      // unchanged.
      throw;
    }
    if (failed) return false;
    // This is the file offset just past the encoder's last byte: the head length plus the body
    // bytes.
    const std::size_t pictureEnd = head.bytes.size() + body;
    // The head went out before the picture's length was known. When it holds an MPF index, its
    // offsets are filled in now and the head is rewritten at offset 0.
    if (head.mpfAt) {
      SetMpfOffsets(metadata, head, pictureEnd);
      if (!sink.WriteAt(0, head.bytes.data(), head.bytes.size())) return false;
    }
    // patched is declared outside the loop, so anything TrailerParts stores in it stays alive
    // until every part has been written.
    std::vector<std::array<uint8_t, 4>> patched;
    for (const FilePart& part : TrailerParts(metadata, pictureEnd, patched))
      if (!sink.Write(part.data, part.size)) return false;
    return true;
  };
  return ReplaceFileStreamed(path, produce, replaceOptions(fileTime, backupPath, unchangedSince));
}

}  // namespace tempoink
