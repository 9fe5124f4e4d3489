#pragma once
// Writing a saved photo: the extension check, the bytes of the JPEG with the
// source's Exif header, the free-space test and the safe write with its backup.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/file_time.h"
#include "output/jpeg_save_metadata.h"
#include "output/output_choices.h"
#include "platform/bitmap.h"
#include "platform/date_time.h"
#include "platform/file_replace.h"
#include "platform/jpeg_codec.h"
#include "platform/version.h"

namespace tempoink {

// FF FE 00 12 "Tempoink v0.32 ": the program's mark (output/stamp_mark.h),
// the comment segment every JPEG it writes carries once. Behind a kept Exif
// header it is written over the first 19 bytes of the encoder's output, so
// the JFIF segment's last byte (0) ends it; otherwise it follows the JFIF
// segment, with that 0 after it.
inline constexpr char kStampComment[] = "\xFF\xFE\x00\x12Tempoink v" TEMPOINK_VERSION " ";
inline constexpr std::size_t kStampCommentSize = 19;
static_assert(sizeof kStampComment == kStampCommentSize + 1, "the comment segment holds 15 characters");

// The JPEG quality of the output (Auto: the source's own); nothing for BMP.
std::optional<int> JpegQualityFor(OutputQuality quality, int sourceQuality);

// The chroma sampling of a JPEG save: a YCbCr JPEG source keeps its own
// (4:2:0, 4:2:2, 4:4:0, 4:4:4 or 4:1:1); any other source (a bitmap, a
// grey, RGB or CMYK JPEG, another sampling: `source` Other) is saved 4:4:4
// at the highest quality and 4:2:0 below it. Where the saved pixels stand
// turned on their side to the source's (`pixelTransform`, an orientation
// value, 5 to 8), the source's chroma grid turns with them: 4:2:2 is saved
// 4:4:0 and 4:4:0 4:2:2; 4:1:1, whose turned grid the encoder does not
// write, is saved 4:4:0, which keeps all of its colour detail.
ChromaSampling SaveChromaSampling(OutputQuality quality, ChromaSampling source, int pixelTransform = 1);

// The extension of path fits the output: ".bmp" for BMP, ".jp*" otherwise.
bool SaveExtensionFits(const std::string& path, OutputQuality quality);

// Writes a JPEG save: with the source's Exif header, the header, the mark
// over the encoder's first 19 bytes and the rest of the encoder's output;
// without it, the encoder's SOI and JFIF segment, the mark and the rest.
// The metadata segments (colour profile, XMP, IPTC) go in unchanged and in
// their order right after the mark. A mark that the header or the segments
// bring from the source is left out: the file carries exactly one. Fails,
// writing nothing, when the encoder's output does not open with SOI and a
// JFIF segment. `unchangedSince`: see ReplaceOptions.
WriteResult WriteJpegFile(const std::string& path, std::span<const uint8_t> exifHeader,
                          std::span<const uint8_t> encoded, const std::vector<std::span<const uint8_t>>& metadata,
                          std::optional<FileTime> fileTime, const std::string& backupPath = {},
                          const std::optional<FileSnapshot>& unchangedSince = std::nullopt);
// Writes a JPEG save with everything the source carries, laid out as
// ComposeJpegFile lays it out (output/jpeg_save_metadata.h). Fails, writing
// nothing, where ComposeJpegFile refuses the encoder's output.
WriteResult WriteJpegFile(const std::string& path, const JpegSaveMetadata& metadata, std::span<const uint8_t> encoded,
                          std::optional<FileTime> fileTime, const std::string& backupPath = {},
                          const std::optional<FileSnapshot>& unchangedSince = std::nullopt);

// Makes the encoder's output, handing it to `output` piece by piece as it
// comes (RecodeJpegInStrips); throws to stop the save.
using JpegEncoding = std::function<void(const std::function<bool(std::span<const uint8_t>)>& output)>;

// Writes the same file as WriteJpegFile from an encoder's output that comes
// in pieces and is never held whole: the head as soon as the encoder's
// opening is out, every piece as it comes, then the trailer (and the MPF
// index's offsets, once the picture's end is known). When `encode` throws (a
// damaged photo) nothing is written: the target is untouched, no temporary
// file stays, and the exception is passed on.
WriteResult WriteJpegFileStreamed(const std::string& path, const JpegSaveMetadata& metadata, const JpegEncoding& encode,
                                  std::optional<FileTime> fileTime, const std::string& backupPath = {},
                                  const std::optional<FileSnapshot>& unchangedSince = std::nullopt);

// Free bytes of the file system that holds folder; -1 when there is none.
int64_t FreeSpace(const std::string& folder);

// Writes the bytes to path through a temporary file beside it, gives it the
// file time when asked and puts
// it in place. With a backup path, the file that was at path stays there
// under that name. On failure the old file is untouched and nothing stray
// stays; a file the user may not write is never replaced.
WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::optional<FileTime> fileTime,
                            const std::string& backupPath = {},
                            const std::optional<FileSnapshot>& unchangedSince = std::nullopt);

}  // namespace tempoink
