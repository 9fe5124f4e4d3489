#include "output/jpeg_save_metadata.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "output/exif_turn.h"
#include "output/save_file.h"
#include "output/stamp_mark.h"
#include "output/xmp_edit.h"

namespace tempoink {
namespace {

void checkJfifOpening(std::span<const uint8_t> encoded) {
  static const uint8_t kJfifOpening[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
  if (encoded.size() < kJpegEncoderOpening || std::memcmp(encoded.data(), kJfifOpening, sizeof kJfifOpening) != 0)
    throw std::runtime_error("the encoder's output does not begin with a JFIF segment");
}

bool isXmp(std::span<const uint8_t> segment) {
  return MetadataKindOf(segment, {segment.size() > 1 ? segment[1] : uint8_t{0}, 0, segment.size()}) ==
         MetadataKind::Xmp;
}

void editXmp(std::vector<uint8_t>& segment, const JpegSaveOptions& o, bool blankTail) {
  if (o.orientation != 0) SetXmpOrientation(segment, o.orientation);
  if (o.pixelTransform >= 5 && o.pixelTransform <= 8) SwapXmpPixelSizes(segment);
  if (blankTail) BlankXmpTailAnnouncement(segment);
}

uint32_t read32(std::span<const uint8_t> b, std::size_t at, bool be) {
  return be ? static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
                  static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3]
            : static_cast<uint32_t>(b[at + 3]) << 24 | static_cast<uint32_t>(b[at + 2]) << 16 |
                  static_cast<uint32_t>(b[at + 1]) << 8 | b[at];
}

void write32(uint8_t* p, uint32_t v, bool be) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (be ? 3 - i : i)));
}

}  // namespace

JpegSaveMetadata PlanJpegSaveMetadata(std::span<const uint8_t> exifHeader, ExifOrientationField field,
                                      const JpegExtras& extras, const JpegSaveOptions& o) {
  JpegSaveMetadata m;
  const bool trailerKept = o.carryOthers && extras.trailer && !extras.trailer->empty();
  // XMP that announces the items the trailer holds says nothing of them
  // where the trailer is left out. (A source that announces more than it
  // holds is carried as it is: the save makes nothing worse.)
  const bool sourceHoldsTail = extras.trailer && !extras.trailer->empty() && extras.announcedTailFits;
  const bool blankTail = extras.announcesTail && sourceHoldsTail && !trailerKept;

  if (o.exifHeader && !exifHeader.empty()) {
    std::vector<uint8_t> header(exifHeader.begin(), exifHeader.end());
    if (o.orientation != 0 && field.offset >= 0)
      SetExifOrientation(header, static_cast<std::size_t>(field.offset), field.bigEndian, o.orientation);
    // Segment by segment: the Exif segment and any XMP before it follow the
    // saved picture.
    m.header = {0xFF, 0xD8};
    for (const JpegSegment& s : ListJpegSegments(header)) {
      std::vector<uint8_t> bytes(header.begin() + static_cast<std::ptrdiff_t>(s.offset),
                                 header.begin() + static_cast<std::ptrdiff_t>(s.offset + s.size));
      if (SegmentRoleOf(header, s) == SegmentRole::Exif) {
        TurnedExif turned = TurnExifSegment(bytes, o.pixelTransform);
        m.thumbnailDropped = turned.thumbnailDropped;
        bytes = std::move(turned.segment);
      } else if (isXmp(bytes)) {
        editXmp(bytes, o, blankTail);
      }
      m.header.insert(m.header.end(), bytes.begin(), bytes.end());
    }
  }

  if (!o.carryOthers) return m;
  m.mpfDropped = extras.mpfBroken;
  for (std::size_t i = 0; i < extras.segments.size(); ++i) {
    const CarriedSegment& s = extras.segments[i];
    // Written as part of the header (all but an MPF index before the Exif
    // segment, which the header leaves out).
    if (!m.header.empty() && s.offset < extras.exifEnd && s.role != SegmentRole::Mpf) continue;
    if (s.role == SegmentRole::Exif && m.header.empty()) continue;  // the Exif header is not wanted
    if (s.role == SegmentRole::Mpf) {
      // Only the index whose pictures are there, with them.
      if (extras.mpf && extras.mpf->segment == i && trailerKept) {
        m.mpf = extras.mpf;
        m.mpf->segment = m.segments.size();
        m.segments.push_back(s.bytes);
      }
      continue;
    }
    m.segments.push_back(s.bytes);
    if (s.kind == MetadataKind::Xmp) editXmp(m.segments.back(), o, blankTail);
  }
  if (trailerKept) {
    m.trailer = extras.trailer;
    m.trailerSourceAt = extras.pictureEnd;
    m.absoluteOffsets = extras.absoluteOffsets;
  }
  return m;
}

JpegFileHead ComposeJpegHead(const JpegSaveMetadata& m, std::span<const uint8_t> opening) {
  checkJfifOpening(opening);
  JpegFileHead head;
  std::vector<uint8_t>& b = head.bytes;
  // Every file carries the program's mark once: a photo stamped before
  // brings its own along in neither the header nor the carried segments.
  if (!m.header.empty()) {
    // The comment segment takes the place of the JFIF segment; the JFIF
    // segment's last byte (0) ends it.
    b = WithoutStampMarks(m.header);
    b.insert(b.end(), kStampComment, kStampComment + kStampCommentSize);
    b.push_back(opening[kStampCommentSize]);
  } else {
    // Without a kept header the mark follows the JFIF segment.
    b.assign(opening.begin(), opening.begin() + kJpegEncoderOpening);
    b.insert(b.end(), kStampComment, kStampComment + kStampCommentSize);
    b.push_back(0);
  }
  for (std::size_t i = 0; i < m.segments.size(); ++i) {
    if (IsStampMarkSegment(m.segments[i])) continue;
    if (m.mpf && m.mpf->segment == i) head.mpfAt = b.size();
    b.insert(b.end(), m.segments[i].begin(), m.segments[i].end());
  }
  return head;
}

void SetMpfOffsets(const JpegSaveMetadata& m, JpegFileHead& head, std::size_t pictureEnd) {
  if (!m.mpf || !head.mpfAt || m.mpf->entryAt.empty()) return;
  // The first picture is this file's, from SOI to EOI; each further one
  // is where the trailer puts it, counted from the index's TIFF header.
  const MpfIndex& x = *m.mpf;
  uint8_t* segment = head.bytes.data() + *head.mpfAt;
  const std::size_t tiff = *head.mpfAt + x.tiffAt;
  write32(segment + x.entryAt[0] + 4, static_cast<uint32_t>(pictureEnd), x.bigEndian);
  for (std::size_t k = 1; k < x.entryAt.size() && k - 1 < x.pictureAt.size(); ++k) {
    const std::size_t at = pictureEnd + (x.pictureAt[k - 1] - m.trailerSourceAt);
    write32(segment + x.entryAt[k] + 8, static_cast<uint32_t>(at - tiff), x.bigEndian);
  }
}

std::vector<FilePart> TrailerParts(const JpegSaveMetadata& m, std::size_t pictureEnd,
                                   std::vector<std::array<uint8_t, 4>>& patched) {
  std::vector<FilePart> parts;
  if (!m.trailer || m.trailer->empty()) return parts;
  const std::vector<uint8_t>& t = *m.trailer;
  std::vector<TrailerOffsetField> fields = m.absoluteOffsets;
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  const int64_t shift = static_cast<int64_t>(pictureEnd) - static_cast<int64_t>(m.trailerSourceAt);
  patched.clear();
  patched.reserve(fields.size());  // the parts point into it: it must not move
  std::size_t last = 0;
  for (const TrailerOffsetField& f : fields) {
    if (f.at < last || f.at + 4 > t.size()) continue;
    parts.push_back({t.data() + last, f.at - last});
    patched.emplace_back();
    write32(patched.back().data(), static_cast<uint32_t>(read32(t, f.at, f.bigEndian) + shift), f.bigEndian);
    parts.push_back({patched.back().data(), 4});
    last = f.at + 4;
  }
  parts.push_back({t.data() + last, t.size() - last});
  return parts;
}

std::vector<uint8_t> ComposedJpeg::bytes() const {
  std::vector<uint8_t> out;
  for (const FilePart& p : parts) {
    const auto* b = static_cast<const uint8_t*>(p.data);
    out.insert(out.end(), b, b + p.size);
  }
  return out;
}

ComposedJpeg ComposeJpegFile(const JpegSaveMetadata& m, std::span<const uint8_t> encoded) {
  ComposedJpeg c;
  c.head = ComposeJpegHead(m, encoded);
  const std::span<const uint8_t> body = encoded.subspan(kJpegEncoderOpening);
  const std::size_t pictureEnd = c.head.bytes.size() + body.size();
  SetMpfOffsets(m, c.head, pictureEnd);
  c.parts.push_back({c.head.bytes.data(), c.head.bytes.size()});
  c.parts.push_back({body.data(), body.size()});
  for (const FilePart& part : TrailerParts(m, pictureEnd, c.patched)) c.parts.push_back(part);
  return c;
}

}  // namespace tempoink
