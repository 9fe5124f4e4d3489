#pragma once
// Keeping an Exif segment true to a picture whose pixels were turned or
// mirrored: the IFD1 thumbnail turned the same way and the pixel sizes
// swapped where the sides swap; every other byte as it was.

#include <cstdint>
#include <span>
#include <vector>

namespace tempoink {

struct TurnedExif {
  std::vector<uint8_t> segment;
  // The turned thumbnail did not fit in the segment's 65,533 bytes: IFD1 is
  // unlinked and its picture gone.
  bool thumbnailDropped = false;
};

// `app1`: a whole Exif APP1 segment (FF E1, length, "Exif" 00 00, TIFF);
// `transform`: how the new pixels stand to the ones the segment describes,
// as an Exif orientation value (6 a clockwise turn, 2 a mirror; 1 nothing).
// The IFD1 JPEG thumbnail is decoded, transformed and encoded again, written
// where the old one ended the segment or else at the segment's end, with
// IFD1's offset and length and the segment's length set to match (a
// thumbnail that cannot be decoded stays as it is). Where the transform
// swaps the sides, the Exif IFD's PixelXDimension and PixelYDimension and
// IFD0's ImageWidth and ImageLength trade values. The Orientation tag is
// not touched. Bytes that are no Exif segment come back as they are.
TurnedExif TurnExifSegment(std::span<const uint8_t> app1, int transform);

}  // namespace tempoink
