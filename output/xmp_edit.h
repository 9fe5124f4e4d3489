#pragma once
// Edits of an XMP packet (a whole APP1 segment) that keep its length: the
// pixel sizes swapped for a turned picture, and the properties that
// announce data at the file's end blanked when that data is not kept.

#include <cstdint>
#include <span>
#include <string_view>

namespace tempoink {

// Trades the values of two properties, each in attribute (name="v") or
// element (<name>v</name>) form; the bytes between them move, the packet's
// length stays. False when either is missing.
bool SwapXmpValues(std::span<uint8_t> segment, std::string_view a, std::string_view b);

// exif:PixelXDimension with exif:PixelYDimension, and tiff:ImageWidth with
// tiff:ImageLength.
void SwapXmpPixelSizes(std::span<uint8_t> segment);

// Overwrites with blanks what says that a video or other items follow the
// picture at the file's end: the GCamera:MotionPhoto... and
// GCamera:MicroVideo... properties and the Container (or GContainer)
// directory. The XML stays well formed. True when anything was blanked.
bool BlankXmpTailAnnouncement(std::span<uint8_t> segment);

}  // namespace tempoink
