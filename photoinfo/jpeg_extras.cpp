// APP2 "MPF" 00 (CIPA DC-007, 5.2):
//   0  FF E2 L  "MPF" 00
//   8  TIFF structure: "II" or "MM", 42, offset of the MP Index IFD; every
//      offset in it counts from here
//   MP Index IFD: 0xB000 MPFVersion, 0xB001 NumberOfImages,
//      0xB002 MPEntry (UNDEFINED, 16 bytes an image, at an offset)
//   MP entry: attributes (4), size (4), offset (4; 0 for the first image),
//      dependent image entries (2 + 2)
//
// AFCP trailer (AXS File Concatenation Protocol):
//   header  "AXS!" (big-endian) or "AXS*" (little-endian), version (2),
//           entry count (2), 0 (4); entries of tag (4), size (4), offset (4)
//   footer  the same 4 characters, the file offset of the header (4), 0 (4)
//   Its offsets count from the file's start.
//
// XMP of motion photos: GCamera:MotionPhoto / GCamera:MicroVideo "1",
// GCamera:MicroVideoOffset (bytes from the file's end to the video), and a
// Container:Directory whose Item elements (Item:Semantic, Item:Length) list
// what follows the primary picture.

#include "photoinfo/jpeg_extras.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tempoink {
namespace {

constexpr uint8_t kSos = 0xDA, kEoi = 0xD9, kSoi = 0xD8;
constexpr uint16_t kTagMpEntry = 0xB002;
constexpr std::size_t kMpEntrySize = 16;
constexpr std::size_t kMpfTiffAt = 8;
constexpr std::size_t kAfcpBlock = 12;  // header, footer and entry: 12 bytes each

uint32_t read32(std::span<const uint8_t> b, std::size_t at, bool be) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return be ? static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
                  static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3]
            : static_cast<uint32_t>(b[at + 3]) << 24 | static_cast<uint32_t>(b[at + 2]) << 16 |
                  static_cast<uint32_t>(b[at + 1]) << 8 | b[at];
}

uint16_t read16(std::span<const uint8_t> b, std::size_t at, bool be) {
  if (at > b.size() || b.size() - at < 2) return 0;
  return static_cast<uint16_t>(be ? b[at] << 8 | b[at + 1] : b[at + 1] << 8 | b[at]);
}

// The value of an XMP property in attribute (name="v" or name='v') or
// element (<name>v</name>) form; empty when absent.
std::string_view xmpValue(std::string_view xmp, std::string_view name, std::size_t from = 0,
                          std::size_t to = std::string_view::npos) {
  xmp = xmp.substr(0, std::min(to, xmp.size()));
  for (std::size_t at = xmp.find(name, from); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
    std::size_t v = at + name.size();
    if (v < xmp.size() && xmp[v] == '=' && v + 1 < xmp.size() && (xmp[v + 1] == '"' || xmp[v + 1] == '\'')) {
      const std::size_t end = xmp.find(xmp[v + 1], v + 2);
      if (end != std::string_view::npos) return xmp.substr(v + 2, end - v - 2);
    } else if (v < xmp.size() && xmp[v] == '>' && at > 0 && xmp[at - 1] == '<') {
      const std::size_t end = xmp.find('<', v + 1);
      if (end != std::string_view::npos) return xmp.substr(v + 1, end - v - 1);
    }
  }
  return {};
}

uint64_t numberOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Offsets in every AFCP block of the trailer (found by its footer, whose
// start offset must point at its own header).
std::vector<TrailerOffsetField> afcpOffsets(std::size_t pictureEnd, std::span<const uint8_t> trailer) {
  std::vector<TrailerOffsetField> fields;
  for (std::size_t p = 0; trailer.size() >= kAfcpBlock && p <= trailer.size() - kAfcpBlock; ++p) {
    const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(trailer.data() + p, 'A', trailer.size() - p));
    if (!hit) break;
    p = static_cast<std::size_t>(hit - trailer.data());
    if (p > trailer.size() - kAfcpBlock) break;
    if (std::memcmp(hit, "AXS", 3) != 0 || (hit[3] != '!' && hit[3] != '*')) continue;
    const bool be = hit[3] == '!';
    const std::size_t start = read32(trailer, p + 4, be);
    if (read32(trailer, p + 8, be) != 0 || start < pictureEnd || start - pictureEnd >= p) continue;
    const std::size_t header = start - pictureEnd;  // in the trailer
    if (std::memcmp(trailer.data() + header, hit, 4) != 0) continue;
    const std::size_t blockEnd = pictureEnd + p + kAfcpBlock;  // in the file
    fields.push_back({p + 4, be});
    const std::size_t entries = read16(trailer, header + 6, be);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t entry = header + kAfcpBlock + i * kAfcpBlock;
      if (entry + kAfcpBlock > p) break;
      const std::size_t offset = read32(trailer, entry + 8, be);
      if (offset >= start && offset < blockEnd) fields.push_back({entry + 8, be});
    }
  }
  return fields;
}

}  // namespace

namespace {

// The bytes of a file in memory, for pictureEndOf.
struct MemoryBytes {
  std::span<const uint8_t> b;
  std::size_t size() const { return b.size(); }
  uint8_t operator[](std::size_t at) const { return b[at]; }
  std::optional<std::size_t> findFF(std::size_t from) const {
    const void* ff = from < b.size() ? std::memchr(b.data() + from, 0xFF, b.size() - from) : nullptr;
    if (!ff) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const uint8_t*>(ff) - b.data());
  }
};

// The bytes of an open file, read a window at a time with pread, for
// pictureEndOf.
class FileBytes {
 public:
  FileBytes(int fd, std::size_t size) : m_fd(fd), m_size(size), m_window(kWindow) {}
  std::size_t size() const { return m_size; }
  uint8_t operator[](std::size_t at) const {
    load(at);
    return m_window[at - m_start];
  }
  std::optional<std::size_t> findFF(std::size_t from) const {
    while (from < m_size) {
      load(from);
      const std::size_t offset = from - m_start;
      const void* ff = std::memchr(m_window.data() + offset, 0xFF, m_filled - offset);
      if (ff) return m_start + static_cast<std::size_t>(static_cast<const uint8_t*>(ff) - m_window.data());
      from = m_start + m_filled;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kWindow = std::size_t{64} << 10;
  // Makes the window hold the byte at `at` (which lies before m_size).
  void load(std::size_t at) const {
    if (at >= m_start && at < m_start + m_filled) return;
    m_start = at;
    m_filled = 0;
    while (m_filled < kWindow && m_start + m_filled < m_size) {
      const ssize_t n =
          ::pread(m_fd, m_window.data() + m_filled, kWindow - m_filled, static_cast<off_t>(m_start + m_filled));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::runtime_error(std::string("cannot read the photo file: ") + std::strerror(errno));
      if (n == 0) throw std::runtime_error("the photo file is shorter than it was");
      m_filled += static_cast<std::size_t>(n);
    }
  }
  int m_fd;
  std::size_t m_size;
  mutable std::vector<uint8_t> m_window;
  mutable std::size_t m_start = 0, m_filled = 0;
};

// The MPF index of a segment at `segmentOffset`, whose further pictures lie
// in `trailer`, the bytes from the first picture's end (`pictureEnd`) on.
std::optional<MpfIndex> mpfIndexOf(std::span<const uint8_t> segment, std::size_t segmentOffset,
                                   std::span<const uint8_t> trailer, std::size_t pictureEnd);

template <class Bytes>
std::optional<std::size_t> pictureEndOf(const Bytes& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != kSoi) return std::nullopt;
  std::size_t at = 2;
  while (b.size() >= 2 && at <= b.size() - 2) {
    if (b[at] != 0xFF) return std::nullopt;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == kEoi) return at + 2;
    if (marker == kSoi) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (at > b.size() - 4) return std::nullopt;
    const std::size_t length = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
    if (length < 2 || length > b.size() - at - 2) return std::nullopt;
    at += 2 + length;
    if (marker != kSos) continue;
    // Entropy-coded data: runs until a marker other than a stuffed zero or
    // a restart marker.
    for (;;) {
      const std::optional<std::size_t> ff = b.findFF(at);
      if (!ff) return std::nullopt;
      at = *ff;
      if (at + 1 >= b.size()) return std::nullopt;
      const uint8_t next = b[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      if (next == 0xFF) {
        ++at;
        continue;
      }
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> JpegPictureEnd(std::span<const uint8_t> jpeg) { return pictureEndOf(MemoryBytes{jpeg}); }

std::optional<std::size_t> JpegPictureEndInFile(int fd, std::size_t size) { return pictureEndOf(FileBytes(fd, size)); }

std::optional<MpfIndex> ReadMpfIndex(std::span<const uint8_t> segment, std::size_t segmentOffset,
                                     std::span<const uint8_t> file, std::size_t pictureEnd) {
  return mpfIndexOf(segment, segmentOffset, pictureEnd <= file.size() ? file.subspan(pictureEnd) : file.subspan(0, 0),
                    pictureEnd);
}

namespace {

std::optional<MpfIndex> mpfIndexOf(std::span<const uint8_t> segment, std::size_t segmentOffset,
                                   std::span<const uint8_t> trailer, std::size_t pictureEnd) {
  if (segment.size() < kMpfTiffAt + 8) return std::nullopt;
  const std::span<const uint8_t> tiff = segment.subspan(kMpfTiffAt);
  const bool be = tiff[0] == 'M';
  if (!(tiff[0] == tiff[1] && (tiff[0] == 'M' || tiff[0] == 'I')) || read16(tiff, 2, be) != 42) return std::nullopt;
  const std::size_t ifd = read32(tiff, 4, be);
  const std::size_t count = read16(tiff, ifd, be);
  std::size_t entries = 0, entriesAt = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    if (entry > tiff.size() || tiff.size() - entry < 12) return std::nullopt;
    if (read16(tiff, entry, be) != kTagMpEntry) continue;
    entries = read32(tiff, entry + 4, be) / kMpEntrySize;
    entriesAt = read32(tiff, entry + 8, be);
    break;
  }
  if (entries == 0 || entriesAt > tiff.size() || (tiff.size() - entriesAt) / kMpEntrySize < entries)
    return std::nullopt;
  MpfIndex index;
  index.tiffAt = kMpfTiffAt;
  index.bigEndian = be;
  const std::size_t tiffInFile = segmentOffset + kMpfTiffAt;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = entriesAt + i * kMpEntrySize;
    index.entryAt.push_back(kMpfTiffAt + entry);
    if (i == 0) continue;
    const std::size_t size = read32(tiff, entry + 4, be), offset = read32(tiff, entry + 8, be);
    const std::size_t at = tiffInFile + offset;
    // Every further picture lies whole after the first and is a JPEG.
    if (offset == 0 || size < 4 || at < pictureEnd || at - pictureEnd > trailer.size() ||
        trailer.size() - (at - pictureEnd) < size)
      return std::nullopt;
    if (trailer[at - pictureEnd] != 0xFF || trailer[at - pictureEnd + 1] != kSoi) return std::nullopt;
    index.pictureAt.push_back(at);
  }
  return index;
}

}  // namespace

XmpTailAnnouncement ReadXmpTailAnnouncement(std::string_view xmp) {
  XmpTailAnnouncement a;
  const std::string_view offset = xmpValue(xmp, "GCamera:MicroVideoOffset");
  a.announced =
      xmpValue(xmp, "GCamera:MotionPhoto") == "1" || xmpValue(xmp, "GCamera:MicroVideo") == "1" || !offset.empty();
  a.bytesFromEnd = numberOf(offset);
  // The directory's items (Container:Item, or GContainer:Item with
  // GContainerItem: properties): each one after the primary follows it in
  // the file, so together they take the file's last bytes.
  uint64_t items = 0;
  const std::string_view semantic = "Item:Semantic";
  for (std::size_t at = xmp.find(semantic); at != std::string_view::npos; at = xmp.find(semantic, at + 1)) {
    const std::size_t open = xmp.rfind('<', at), close = xmp.find('>', at);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    if (xmpValue(xmp, semantic, open, close) == "Primary") continue;
    a.announced = true;
    items += numberOf(xmpValue(xmp, "Item:Length", open, close));
  }
  a.bytesFromEnd = std::max(a.bytesFromEnd, items);
  return a;
}

JpegExtras CollectJpegExtras(std::span<const uint8_t> jpeg) {
  const std::size_t pictureEnd = JpegPictureEnd(jpeg).value_or(jpeg.size());
  return CollectJpegExtras(jpeg, pictureEnd, jpeg.subspan(pictureEnd));
}

JpegExtras CollectJpegExtras(std::span<const uint8_t> jpeg, std::size_t pictureEnd, std::span<const uint8_t> trailer) {
  JpegExtras extras;
  std::optional<std::size_t> mpfAt;
  for (const JpegSegment& s : ListJpegSegments(jpeg)) {
    const SegmentRole role = SegmentRoleOf(jpeg, s);
    if (role == SegmentRole::Exif && extras.exifEnd == 0) extras.exifEnd = s.offset + s.size;
    if (role != SegmentRole::Exif && role != SegmentRole::Mpf && role != SegmentRole::OtherApp) continue;
    if (role == SegmentRole::Mpf && !mpfAt) mpfAt = extras.segments.size();
    const auto first = jpeg.begin() + static_cast<std::ptrdiff_t>(s.offset);
    extras.segments.push_back({s.offset, role, MetadataKindOf(jpeg, s),
                               std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(s.size))});
  }
  extras.pictureEnd = pictureEnd;
  extras.trailer = std::make_shared<const std::vector<uint8_t>>(trailer.begin(), trailer.end());
  if (mpfAt) {
    const CarriedSegment& s = extras.segments[*mpfAt];
    extras.mpf = mpfIndexOf(s.bytes, s.offset, trailer, extras.pictureEnd);
    if (extras.mpf) extras.mpf->segment = *mpfAt;
    extras.mpfBroken = !extras.mpf;
  }
  for (const CarriedSegment& s : extras.segments) {
    if (s.kind != MetadataKind::Xmp) continue;
    const XmpTailAnnouncement a =
        ReadXmpTailAnnouncement(std::string_view(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size()));
    extras.announcesTail = a.announced;
    extras.announcedTailBytes = a.bytesFromEnd;
    extras.announcedTailFits = a.bytesFromEnd <= trailer.size();
    break;
  }
  extras.absoluteOffsets = afcpOffsets(extras.pictureEnd, trailer);
  return extras;
}

JpegExtras ExtrasOfSegments(const std::vector<std::vector<uint8_t>>& segments) {
  JpegExtras extras;
  std::size_t offset = 2;  // as if they followed SOI
  for (const std::vector<uint8_t>& bytes : segments) {
    const JpegSegment s{bytes.size() > 1 ? bytes[1] : uint8_t{0}, 0, bytes.size()};
    if (bytes.size() < 4 || bytes[0] != 0xFF) continue;
    extras.segments.push_back({offset, SegmentRoleOf(bytes, s), MetadataKindOf(bytes, s), bytes});
    offset += bytes.size();
  }
  return extras;
}

}  // namespace tempoink
