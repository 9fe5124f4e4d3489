// Marker segments before the first scan (ITU T.81 B.1.1):
//   FF D8                       SOI, the file's first two bytes
//   FF xx  len(2, BE)  payload  a segment; len counts itself, not the marker
//   FF 01, FF D0..D7            markers without a length
//   FF FF ...                   fill bytes before a marker
//   FF DA                       SOS: the scan, where the header ends
// The mark:  FF FE  len  "Tempoink v" ...
#include "output/stamp_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tempoink {
namespace {

constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kCom = 0xFE;
// Steps of the walk (segments and fill bytes): far more than any camera
// writes, few enough that a hostile file costs nothing.
constexpr int kMaxSteps = 4096;

struct Segment {
  uint8_t marker = 0;
  uint64_t offset = 0;
  uint64_t size = 0;  // marker and length bytes included
};

// Walks the header segments through `read(offset, buffer, n)`, which returns
// how many bytes it could give. `visit(segment)` returns false to stop.
template <typename Read, typename Visit>
void walkHeader(Read read, Visit visit) {
  uint8_t b[4];
  if (read(0, b, 2) != 2 || b[0] != 0xFF || b[1] != kSoi) return;
  uint64_t at = 2;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (read(at, b, 2) != 2 || b[0] != 0xFF) return;
    if (b[1] == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    const uint8_t marker = b[1];
    if (marker == kSos || marker == kEoi) return;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (read(at + 2, b, 2) != 2) return;
    const unsigned length = static_cast<unsigned>(b[0]) << 8 | b[1];
    if (length < 2) return;
    const Segment segment{marker, at, 2u + length};
    if (!visit(segment)) return;
    at += segment.size;
  }
}

template <typename Read>
bool isMark(Read read, const Segment& s) {
  if (s.marker != kCom || s.size < 4 + kStampMarkText.size()) return false;
  char text[kStampMarkText.size()];
  return read(s.offset + 4, reinterpret_cast<uint8_t*>(text), sizeof text) == sizeof text &&
         std::memcmp(text, kStampMarkText.data(), sizeof text) == 0;
}

struct BytesReader {
  std::span<const uint8_t> bytes;
  std::size_t operator()(uint64_t at, uint8_t* out, std::size_t n) const {
    if (at >= bytes.size()) return 0;
    const std::size_t got = std::min<uint64_t>(n, bytes.size() - at);
    std::memcpy(out, bytes.data() + at, got);
    return got;
  }
};

struct FdReader {
  int fd;
  std::size_t operator()(uint64_t at, uint8_t* out, std::size_t n) const {
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    return got;
  }
};

template <typename Read>
bool hasMark(Read read) {
  bool found = false;
  walkHeader(read, [&](const Segment& s) {
    found = isMark(read, s);
    return !found;
  });
  return found;
}

}  // namespace

bool IsStampMarkSegment(std::span<const uint8_t> segment) {
  if (segment.size() < 4 || segment[0] != 0xFF || segment[1] != kCom) return false;
  const std::size_t length = static_cast<std::size_t>(segment[2]) << 8 | segment[3];
  // The length is what a reader goes by: the text must lie inside it.
  if (length < 2 + kStampMarkText.size() || segment.size() < 2 + length) return false;
  return std::memcmp(segment.data() + 4, kStampMarkText.data(), kStampMarkText.size()) == 0;
}

bool HasStampMark(std::span<const uint8_t> jpeg) { return hasMark(BytesReader{jpeg}); }

bool FileHasStampMark(int fd) { return fd >= 0 && hasMark(FdReader{fd}); }

bool FileHasStampMark(const std::string& path) {
  // Non-blocking, so that a pipe named like a photo cannot hold the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool marked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FileHasStampMark(fd);
  ::close(fd);
  return marked;
}

std::vector<uint8_t> WithoutStampMarks(std::span<const uint8_t> header) {
  const BytesReader read{header};
  std::vector<uint8_t> out;
  out.reserve(header.size());
  uint64_t copied = 0;
  walkHeader(read, [&](const Segment& s) {
    if (s.size > header.size() - s.offset) return false;  // runs past the bytes: kept as it is
    if (isMark(read, s)) {
      out.insert(out.end(), header.begin() + static_cast<std::ptrdiff_t>(copied),
                 header.begin() + static_cast<std::ptrdiff_t>(s.offset));
      copied = s.offset + s.size;
    }
    return true;
  });
  out.insert(out.end(), header.begin() + static_cast<std::ptrdiff_t>(copied), header.end());
  return out;
}

std::size_t DropStampMarks(std::vector<std::span<const uint8_t>>& segments) {
  return DropStampMarks(segments, [](std::span<const uint8_t> s) { return s; });
}

std::size_t DropStampMarks(std::vector<std::vector<uint8_t>>& segments) {
  return DropStampMarks(segments, [](const std::vector<uint8_t>& s) -> const std::vector<uint8_t>& { return s; });
}

}  // namespace tempoink
