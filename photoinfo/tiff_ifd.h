#pragma once
// A TIFF structure (the body of an Exif segment, or a HEIF file's Exif
// block) read directory by directory. Every read is bounds-checked against
// the block: a value outside it reads as absent, never as memory past it.
// Offsets are relative to the block's first byte (the byte-order mark), as
// TIFF offsets are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tempoink {

inline constexpr uint16_t kTiffTypeByte = 1, kTiffTypeAscii = 2, kTiffTypeShort = 3, kTiffTypeLong = 4,
                          kTiffTypeRational = 5, kTiffTypeUndefined = 7, kTiffTypeSLong = 9, kTiffTypeSRational = 10;

// Directory pointers and the tags more than one reader looks for.
inline constexpr uint16_t kTagOrientation = 0x0112;
inline constexpr uint16_t kTagMake = 0x010F;
inline constexpr uint16_t kTagModel = 0x0110;
inline constexpr uint16_t kTagDateTime = 0x0132;
inline constexpr uint16_t kTagExifIfdPointer = 0x8769;
inline constexpr uint16_t kTagGpsIfdPointer = 0x8825;
inline constexpr uint16_t kTagInteropIfdPointer = 0xA005;

struct TiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::size_t entryOffset = 0;  // where the 12-byte entry starts
  // Where the value's bytes start: inside the entry for values of four bytes
  // or less, else the offset the entry holds. Only set when every byte of
  // the value lies inside the block.
  std::optional<std::size_t> valueOffset;
  std::size_t valueSize = 0;  // bytes of the whole value
};

class TiffBlock {
 public:
  // `tiff` starts at the byte-order mark ("II" or "MM").
  explicit TiffBlock(std::span<const uint8_t> tiff);

  bool Valid() const { return m_valid; }
  bool BigEndian() const { return m_bigEndian; }
  std::span<const uint8_t> Bytes() const { return m_bytes; }

  // Numbers in the block's byte order; nothing when they do not lie inside it.
  std::optional<uint16_t> U16(std::size_t offset) const;
  std::optional<uint32_t> U32(std::size_t offset) const;

  // IFD0's offset, and the offset of the directory after the one at
  // `ifdOffset` (IFD1 after IFD0); nothing when absent or outside the block.
  std::optional<std::size_t> Ifd0() const;
  std::optional<std::size_t> NextIfd(std::size_t ifdOffset) const;
  // The sub-directory a pointer tag of the directory names (Exif, GPS, ...).
  std::optional<std::size_t> SubIfd(std::size_t ifdOffset, uint16_t pointerTag) const;

  // The entries of a directory, those whose 12 bytes lie inside the block.
  std::vector<TiffEntry> Entries(std::size_t ifdOffset) const;
  std::optional<TiffEntry> Find(std::size_t ifdOffset, uint16_t tag) const;

  // An ASCII value up to its first NUL (or its count).
  std::optional<std::string> Ascii(const TiffEntry& e) const;
  // An unsigned integer value (BYTE, SHORT or LONG; SLONG as its bits), the
  // index-th of the entry's count.
  std::optional<uint32_t> Unsigned(const TiffEntry& e, uint32_t index = 0) const;
  // A RATIONAL or SRATIONAL value as numerator and denominator.
  struct Fraction {
    int64_t numerator = 0, denominator = 0;
  };
  std::optional<Fraction> Rational(const TiffEntry& e, uint32_t index = 0) const;

  // Bytes one value of the type takes; 0 for a type TIFF does not define.
  static std::size_t TypeSize(uint16_t type);

 private:
  std::span<const uint8_t> m_bytes;
  bool m_valid = false;
  bool m_bigEndian = false;
};

}  // namespace tempoink
