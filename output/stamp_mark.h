#pragma once
// The program's mark: the comment segment (FF FE, length, "Tempoink v0.32 ")
// that every JPEG it writes carries. A photo with it was stamped here, so a
// run can leave it alone, and the backup beside it holds its original.
//
// Any version's mark counts: a COM segment among the header segments (before
// the first scan) whose text begins with "Tempoink v".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tempoink {

inline constexpr std::string_view kStampMarkText = "Tempoink v";

// A whole segment (FF FE, length, payload) that is the mark.
bool IsStampMarkSegment(std::span<const uint8_t> segment);

// The JPEG bytes carry the mark among their header segments.
bool HasStampMark(std::span<const uint8_t> jpeg);

// The same for an open file (read with pread from offset 0, so the file
// position is left alone) and for a path. Only the segments' marker and
// length bytes are read, and the first bytes of each comment: a few hundred
// small reads at most, whatever the file's size. A file that cannot be read
// or is not a JPEG carries no mark.
bool FileHasStampMark(int fd);
bool FileHasStampMark(const std::string& path);

// The header bytes (SOI and the segments after it, as a kept Exif header
// holds them) without any mark segment; everything else, and anything past
// the last segment that can be read, stays byte for byte. Bytes that do not
// begin with SOI come back unchanged.
std::vector<uint8_t> WithoutStampMarks(std::span<const uint8_t> header);

// Takes the marks out of a list of whole segments to carry into a saved
// photo, so that the output has exactly one, its own. Returns how many went.
// `bytesOf` gives a segment's bytes (marker included).
template <typename Segment, typename BytesOf>
std::size_t DropStampMarks(std::vector<Segment>& segments, BytesOf bytesOf) {
  return std::erase_if(segments,
                       [&](const Segment& s) { return IsStampMarkSegment(std::span<const uint8_t>(bytesOf(s))); });
}
std::size_t DropStampMarks(std::vector<std::span<const uint8_t>>& segments);
std::size_t DropStampMarks(std::vector<std::vector<uint8_t>>& segments);

}  // namespace tempoink
