#pragma once
// What a JPEG save writes around the encoded picture, and the file it makes:
//
//   SOI, the kept Exif header (the segments before the Exif segment and the
//   Exif segment), the program's comment segment      -- or, without a
//   header, the encoder's SOI and JFIF segment
//   every other APPn segment of the source, in its order (the MPF index
//   rewritten for the new offsets)
//   the encoder's tables, frame, scans and EOI
//   the source's trailer (further pictures, a motion photo's video, appended
//   IPTC), whose absolute offsets move with it
//
// Without an Exif header, APPn segments or a trailer the file is the
// encoder's output as it is. The header and the XMP are kept true to the
// saved picture: orientation, pixel sizes and thumbnail follow its turns.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "photoinfo/jpeg_extras.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/file_replace.h"

namespace tempoink {

struct JpegSaveOptions {
  bool exifHeader = true;   // File.ExifHeaderRestore: the source's Exif header goes in front
  bool carryOthers = true;  // Photo.KeepMetadata: every other APPn segment and the trailer
  // The Orientation the saved header and XMP say (1 to 8); 0 leaves them.
  int orientation = 0;
  // How the saved pixels stand to the source's stored ones, as an
  // orientation value (1: as stored; 6: turned clockwise, ...).
  int pixelTransform = 1;
};

struct JpegSaveMetadata {
  std::vector<uint8_t> header;                 // empty: no Exif header
  std::vector<std::vector<uint8_t>> segments;  // after the comment (or JFIF) segment
  std::optional<MpfIndex> mpf;                 // its segment counts among `segments`
  std::shared_ptr<const std::vector<uint8_t>> trailer;
  std::size_t trailerSourceAt = 0;  // where the trailer started in the source
  std::vector<TrailerOffsetField> absoluteOffsets;
  // What could not be kept true and was left out, for the notes.
  bool thumbnailDropped = false;  // the turned thumbnail did not fit the Exif segment
  bool mpfDropped = false;        // the MPF index lists pictures that are not where it says

  bool plain() const { return header.empty() && segments.empty() && (!trailer || trailer->empty()); }
};

// `exifHeader` and `orientationField`: as the photo information reader kept
// them (empty: the source has no Exif segment); `extras`: what the source
// carries besides (empty for a source that is no JPEG).
JpegSaveMetadata PlanJpegSaveMetadata(std::span<const uint8_t> exifHeader, ExifOrientationField orientationField,
                                      const JpegExtras& extras, const JpegSaveOptions& options);

// Bytes at the start of the encoder's output that the composed file
// replaces: SOI and its 18-byte JFIF segment.
inline constexpr std::size_t kJpegEncoderOpening = 20;

// The saved file is composed of three runs: the head (everything before
// the encoder's tables), the encoder's output from kJpegEncoderOpening on,
// and the trailer. ComposeJpegFile puts them together from the whole
// encoder output; a save that streams its encoder's output builds the head
// from the output's first kJpegEncoderOpening bytes, writes the rest as it
// comes, and then the trailer, for the same bytes.
struct JpegFileHead {
  std::vector<uint8_t> bytes;
  std::optional<std::size_t> mpfAt;  // where the kept MPF segment lies in `bytes`
};
// The head always holds the program's mark (output/stamp_mark.h) once: in
// place of the JFIF segment behind a kept Exif header, after it otherwise.
// Throws std::runtime_error when `opening` (at least its first
// kJpegEncoderOpening bytes) does not hold the encoder's SOI and JFIF
// segment.
JpegFileHead ComposeJpegHead(const JpegSaveMetadata& metadata, std::span<const uint8_t> opening);
// The kept MPF index, once the file's first picture is known to end at
// `pictureEnd` (the head and the encoder's output after its opening): the
// first picture's size and the offsets of the further ones, written into
// the head's bytes.
void SetMpfOffsets(const JpegSaveMetadata& metadata, JpegFileHead& head, std::size_t pictureEnd);
// The trailer after a picture that ends at `pictureEnd`: its runs in order,
// the absolute offsets in it moved by the picture's new end. The runs refer
// to `metadata` and to `patched` (4-byte values held there, which must
// outlive the runs).
std::vector<FilePart> TrailerParts(const JpegSaveMetadata& metadata, std::size_t pictureEnd,
                                   std::vector<std::array<uint8_t, 4>>& patched);

// The whole saved file in parts that refer to `metadata`, `encoded` and the
// storage held here (so this must outlive the parts). Throws as
// ComposeJpegHead does.
struct ComposedJpeg {
  JpegFileHead head;
  std::vector<std::array<uint8_t, 4>> patched;
  std::vector<FilePart> parts;
  std::vector<uint8_t> bytes() const;
};
ComposedJpeg ComposeJpegFile(const JpegSaveMetadata& metadata, std::span<const uint8_t> encoded);

}  // namespace tempoink
