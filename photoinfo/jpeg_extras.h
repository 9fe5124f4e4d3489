#pragma once
// Everything a JPEG file brings beside its picture that a save can carry:
// the APPn segments (maker blocks, FlashPix, profiles, XMP, IPTC, the
// multi-picture index) and the trailer after the picture's EOI (further
// pictures of a multi-picture file, a motion photo's video, IPTC blocks
// appended by picture managers). Read from the file's bytes; nothing is
// changed here. Saving decides what goes where (output/jpeg_save_metadata.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "photoinfo/exif_segment.h"
#include "photoinfo/jpeg_metadata.h"

namespace tempoink {

// One APPn segment as the file holds it, marker and length bytes included.
struct CarriedSegment {
  std::size_t offset = 0;  // in the file
  SegmentRole role = SegmentRole::OtherApp;
  MetadataKind kind = MetadataKind::None;  // profile, XMP, IPTC where it is one
  std::vector<uint8_t> bytes;
};

// The multi-picture index (CIPA DC-007): an APP2 "MPF" segment with a TIFF
// structure whose MP entries give each picture's size and its offset from
// that structure's start (0 for the first picture, the file's own).
struct MpfIndex {
  std::size_t segment = 0;  // among JpegExtras::segments
  std::size_t tiffAt = 0;   // where the TIFF structure starts in the segment
  bool bigEndian = false;
  // Where each MP entry lies in the segment, and the file offset of each
  // picture after the first (entry i + 1), which the index says is there.
  std::vector<std::size_t> entryAt;
  std::vector<std::size_t> pictureAt;
};

// A 32-bit absolute file offset inside the trailer, which must move with it.
struct TrailerOffsetField {
  std::size_t at = 0;  // in the trailer
  bool bigEndian = true;
};

struct JpegExtras {
  // Every APPn segment but JFIF's and Adobe's, in file order: the Exif
  // segment and those before it too (a save with the Exif header writes
  // those as part of it), and the MPF index.
  std::vector<CarriedSegment> segments;
  std::size_t exifEnd = 0;  // file offset just past the Exif segment; 0 without one
  // The bytes after the first picture's EOI, shared by the saves of one load.
  std::shared_ptr<const std::vector<uint8_t>> trailer;
  std::size_t pictureEnd = 0;  // where the trailer starts in the file
  // The MPF index, when every further picture it lists lies whole in the
  // trailer; an index that points anywhere else is left out of every save.
  std::optional<MpfIndex> mpf;
  bool mpfBroken = false;
  // XMP announcing a video (or other items) at the end of the file: how
  // many bytes from the file's end it says they take, and whether the
  // trailer holds that many.
  uint64_t announcedTailBytes = 0;
  bool announcesTail = false;
  bool announcedTailFits = true;
  // Offsets in AFCP trailers, which count from the file's start.
  std::vector<TrailerOffsetField> absoluteOffsets;

  bool empty() const { return segments.empty() && (!trailer || trailer->empty()); }
};

// `jpeg`: the whole file.
JpegExtras CollectJpegExtras(std::span<const uint8_t> jpeg);
// The same from a file's first bytes (`head`, through its header segments),
// where its first picture ends (JpegPictureEnd, or the file's size) and the
// bytes from there on (`trailer`): a file never held whole.
JpegExtras CollectJpegExtras(std::span<const uint8_t> head, std::size_t pictureEnd, std::span<const uint8_t> trailer);

// What a save carries of a photo that is no JPEG (a HEIF photo's colour
// profile and XMP, made into APPn segments): each a whole segment, marker
// and length included, in the order given; no trailer.
JpegExtras ExtrasOfSegments(const std::vector<std::vector<uint8_t>>& segments);

// The offset just past the EOI marker that ends the file's first picture
// (its header segments and every scan); nothing when the picture data never
// ends.
std::optional<std::size_t> JpegPictureEnd(std::span<const uint8_t> jpeg);
// The same for the open file fd of `size` bytes, read a window at a time
// (pread; the file position is left alone). Throws std::runtime_error when
// it cannot be read.
std::optional<std::size_t> JpegPictureEndInFile(int fd, std::size_t size);

// Reads an MPF segment (whole, marker included) found at `segmentOffset`
// in a file of `fileSize` bytes whose first picture ends at `pictureEnd`;
// nothing when its index is broken or lists a picture that does not lie
// whole after the first picture's end and open with SOI (`file` is read to
// check that).
std::optional<MpfIndex> ReadMpfIndex(std::span<const uint8_t> segment, std::size_t segmentOffset,
                                     std::span<const uint8_t> file, std::size_t pictureEnd);

// What an XMP packet says lies at the file's end: GCamera:MicroVideoOffset
// (bytes from the end to the video) and the lengths of the Container
// directory's items after the primary one. 0 when it announces nothing.
struct XmpTailAnnouncement {
  bool announced = false;  // motion photo, micro video or directory items
  uint64_t bytesFromEnd = 0;
};
XmpTailAnnouncement ReadXmpTailAnnouncement(std::string_view xmp);

}  // namespace tempoink
