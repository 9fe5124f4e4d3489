#pragma once
// What a HEIF or AVIF photo says about itself, beside its pixels: the kind
// of file by its `ftyp` box, the Exif block (as a TIFF structure, the form
// an Exif segment of a JPEG holds after "Exif\0\0"), XMP, the colour
// profile and the nclx colour description. Plain data and bounds-checked
// readers over bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tempoink {

// The kinds of file the HEIF reader takes, told by the brands of the
// `ftyp` box that opens the file: HEVC-coded (heic, heix, hevc, hevx, heim,
// heis, hevm, hevs), AV1-coded (avif, avis), or another coding in the same
// container (only mif1 or msf1).
enum class HeifType { None, Heic, Avif, Heif };

// The type by the file's first bytes (the `ftyp` box must open them; more
// than its size is not needed). None for anything else.
HeifType DetectHeifType(std::span<const uint8_t> head);
// The type's name for messages and listings: "HEIC", "AVIF", "HEIF", "".
const char* HeifTypeName(HeifType type);

// The extensions under which HEIF photos are offered and listed, lower case.
inline constexpr const char* kHeifExtensions[] = {".heic", ".heif", ".hif", ".avif"};
// The file name ends in one of kHeifExtensions, in any letter case.
bool HasHeifExtension(const std::string& path);

// The nclx colour description (ITU-T H.273 code points), as stored.
struct NclxColour {
  int primaries = 2;  // 1 BT.709 / sRGB, 2 unspecified, 9 BT.2020, 12 Display P3, ...
  int transfer = 2;   // 1 BT.709, 13 sRGB, 16 PQ, 18 HLG, ...
  int matrix = 2;
  bool fullRange = true;
  bool operator==(const NclxColour&) const = default;
};

struct HeifMetadata {
  HeifType type = HeifType::None;
  // The primary image as shown: the container's crop, rotation and
  // mirroring applied.
  int width = 0, height = 0;
  int bitDepth = 8;  // bits a sample as coded (8, 10, 12)
  bool hasAlpha = false;
  // The Exif block's TIFF structure (starting "II*\0" or "MM\0*"); empty
  // without a usable block.
  std::vector<uint8_t> exif;
  // The Exif Orientation tag (1 to 8; 0 without one). Reported only: the
  // container's own transforms are what stands the picture upright, and
  // the decoded pixels are already upright.
  int exifOrientation = 0;
  std::vector<uint8_t> xmp;  // the XMP packet, empty without one
  // The ICC profile (an RGB one) the decoded pixels are in; empty when they
  // are sRGB.
  std::vector<uint8_t> icc;
  // The nclx description, when the file has one.
  bool hasNclx = false;
  NclxColour nclx;
  // The pixels were converted from the nclx description's colour space to
  // sRGB on decoding (other primaries or transfer than sRGB's, and no ICC
  // profile).
  bool convertedToSrgb = false;
};

// The TIFF structure inside a HEIF Exif block: the block starts with a
// big-endian 32-bit offset, and the TIFF header lies that many bytes after
// those four (a block whose offset is wrong but which holds "Exif\0\0" and
// the header right there is taken too). Empty when no TIFF header lies
// within the block.
std::vector<uint8_t> ExifTiffFromBlock(std::span<const uint8_t> block);

// The Orientation tag (0x0112) of a TIFF structure's first IFD: 1 to 8, or
// 0 without one (or with a value out of range).
int TiffOrientation(std::span<const uint8_t> tiff);

// An ICC profile fit to describe RGB pixels: a whole header, the size it
// declares within the bytes, and the data colour space "RGB ".
bool IsRgbIccProfile(std::span<const uint8_t> profile);

}  // namespace tempoink
