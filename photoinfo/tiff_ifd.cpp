/*
 * Reads a TIFF block held in a span. The constructor checks the byte-order mark and the 42 after
 * it, and chooses the byte order that U16 and U32 use for every later number. Directories are
 * reached from Ifd0, then through NextIfd or SubIfd, and each of these accepts an offset only if a
 * two-byte entry count can be read there. Entries decodes a directory into TiffEntry records,
 * setting valueOffset only when the whole value fits in the block. Find searches those entries,
 * and Ascii, Unsigned and Rational read a value only when it has a valueOffset.
 */
#include "photoinfo/tiff_ifd.h"

namespace tempoink {
namespace {

// A directory holds at most this many entries here: more is a broken count,
// and reading it would walk the rest of the block as entries.
constexpr uint16_t kMaxEntries = 1024;
// An entry is tag (2 bytes), type (2), count (4) and a four-byte value or offset; a directory is a
// two-byte count, the entries, then the next directory's offset.
constexpr std::size_t kEntrySize = 12;

// Checks offset <= size - n only after n <= size holds, so offset + n is never formed and cannot
// wrap for offsets read from the file.
bool fits(std::size_t offset, std::size_t n, std::size_t size) { return n <= size && offset <= size - n; }

}  // namespace

TiffBlock::TiffBlock(std::span<const uint8_t> tiff) : m_bytes(tiff) {
  // Eight bytes hold the byte-order mark, the 42 and IFD0's offset; a shorter block, or a mark
  // other than II or MM, stays invalid.
  if (tiff.size() < 8) return;
  if (tiff[0] == 'M' && tiff[1] == 'M')
    m_bigEndian = true;
  else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
    return;
  // The byte order is set first so the 42 is read in it; with at least 8 bytes, U16(2) always has
  // a value.
  m_valid = U16(2) == 42;
}

std::optional<uint16_t> TiffBlock::U16(std::size_t offset) const {
  if (!fits(offset, 2, m_bytes.size())) return std::nullopt;
  const uint8_t a = m_bytes[offset], b = m_bytes[offset + 1];
  // Example: the bytes 0x12 0x34 read as 0x1234 under "MM" and as 0x3412 under "II".
  return static_cast<uint16_t>(m_bigEndian ? (a << 8) | b : (b << 8) | a);
}

std::optional<uint32_t> TiffBlock::U32(std::size_t offset) const {
  if (!fits(offset, 4, m_bytes.size())) return std::nullopt;
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const uint8_t byte = m_bytes[offset + (m_bigEndian ? i : 3 - i)];
    v = (v << 8) | byte;
  }
  return v;
}

std::optional<std::size_t> TiffBlock::Ifd0() const {
  if (!m_valid) return std::nullopt;
  const std::optional<uint32_t> at = U32(4);
  // The offset is accepted only if a directory's entry count can be read there.
  if (!at || !U16(*at)) return std::nullopt;
  return *at;
}

std::optional<std::size_t> TiffBlock::NextIfd(std::size_t ifdOffset) const {
  const std::optional<uint16_t> count = U16(ifdOffset);
  if (!count) return std::nullopt;
  // The next offset follows the entries: for three entries at offset 8 it is read at 8 + 2 + 12 ×
  // 3 = 46.
  const std::optional<uint32_t> next = U32(ifdOffset + 2 + kEntrySize * *count);
  // 0 ends the chain; a pointer back to the directory itself would loop.
  if (!next || *next == 0 || *next == ifdOffset || !U16(*next)) return std::nullopt;
  return *next;
}

std::optional<std::size_t> TiffBlock::SubIfd(std::size_t ifdOffset, uint16_t pointerTag) const {
  const std::optional<TiffEntry> e = Find(ifdOffset, pointerTag);
  if (!e) return std::nullopt;
  const std::optional<uint32_t> at = Unsigned(*e);
  if (!at || !U16(*at)) return std::nullopt;
  return *at;
}

std::size_t TiffBlock::TypeSize(uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

std::vector<TiffEntry> TiffBlock::Entries(std::size_t ifdOffset) const {
  std::vector<TiffEntry> entries;
  const std::optional<uint16_t> count = U16(ifdOffset);
  if (!m_valid || !count) return entries;
  const uint16_t n = *count < kMaxEntries ? *count : kMaxEntries;
  for (uint16_t i = 0; i < n; ++i) {
    const std::size_t at = ifdOffset + 2 + kEntrySize * i;
    // A directory cut off by the block's end yields the entries that fit, not an error.
    if (!fits(at, kEntrySize, m_bytes.size())) break;
    TiffEntry e;
    e.entryOffset = at;
    // These dereferences hold because the whole 12-byte entry was just checked to fit.
    e.tag = *U16(at);
    e.type = *U16(at + 2);
    e.count = *U32(at + 4);
    // Computed in 64 bits so count × 8 cannot wrap; a value larger than the block keeps valueSize
    // 0 and no valueOffset.
    const uint64_t size = static_cast<uint64_t>(TypeSize(e.type)) * e.count;
    if (size <= m_bytes.size()) {
      e.valueSize = static_cast<std::size_t>(size);
      // Example: SHORT count 2 is 4 bytes, held in the entry at at + 8; RATIONAL count 1 is 8
      // bytes, found at the offset the entry holds. An unknown type has size 0 and points into the
      // entry.
      const std::size_t valueAt = size <= 4 ? at + 8 : *U32(at + 8);
      if (fits(valueAt, e.valueSize, m_bytes.size())) e.valueOffset = valueAt;
    }
    entries.push_back(e);
  }
  return entries;
}

std::optional<TiffEntry> TiffBlock::Find(std::size_t ifdOffset, uint16_t tag) const {
  for (const TiffEntry& e : Entries(ifdOffset))
    if (e.tag == tag) return e;
  return std::nullopt;
}

std::optional<std::string> TiffBlock::Ascii(const TiffEntry& e) const {
  if (!e.valueOffset || (e.type != kTiffTypeAscii && e.type != kTiffTypeUndefined && e.type != kTiffTypeByte))
    return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < e.valueSize; ++i) {
    const char c = static_cast<char>(m_bytes[*e.valueOffset + i]);
    // Without a NUL the text runs to valueSize bytes.
    if (c == '\0') break;
    text += c;
  }
  return text;
}

std::optional<uint32_t> TiffBlock::Unsigned(const TiffEntry& e, uint32_t index) const {
  // A set valueOffset with index < count puts the element inside the checked value, so the BYTE
  // read below needs no check of its own.
  if (!e.valueOffset || index >= e.count) return std::nullopt;
  const std::size_t size = TypeSize(e.type);
  const std::size_t at = *e.valueOffset + size * index;
  switch (e.type) {
    case kTiffTypeByte:
    case kTiffTypeUndefined:
      return m_bytes[at];
    case kTiffTypeShort:
      return U16(at);
    case kTiffTypeLong:
    case kTiffTypeSLong:
    case 13:  // IFD
      return U32(at);
    default:
      return std::nullopt;
  }
}

std::optional<TiffBlock::Fraction> TiffBlock::Rational(const TiffEntry& e, uint32_t index) const {
  if (!e.valueOffset || index >= e.count) return std::nullopt;
  if (e.type != kTiffTypeRational && e.type != kTiffTypeSRational) return std::nullopt;
  const std::size_t at = *e.valueOffset + 8 * index;
  const uint32_t num = *U32(at), den = *U32(at + 4);
  // SRATIONAL halves pass through int32_t so their sign carries into the 64-bit fields; RATIONAL
  // halves stay non-negative.
  if (e.type == kTiffTypeSRational) return Fraction{static_cast<int32_t>(num), static_cast<int32_t>(den)};
  return Fraction{num, den};
}

}  // namespace tempoink
