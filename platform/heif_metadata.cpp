/*
 * Reads what a HEIF file's bytes say about it without decoding them: the kind from the brands of
 * the opening ftyp box, the TIFF structure in an Exif block and its Orientation tag, and whether
 * an ICC header describes RGB. Each reader checks that an offset lies within the span before
 * reading there, and answers None, an empty vector or 0 for anything short or malformed.
 */
#include "platform/heif_metadata.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tempoink {
namespace {

uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Eight bytes are needed: the byte-order mark and 42, then the first IFD's offset. The first test
// keeps the subtraction from wrapping when `at` lies past the end.
bool isTiffHeader(std::span<const uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 8) return false;
  const uint8_t* p = bytes.data() + at;
  return std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0;
}

constexpr std::string_view kHevcBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"};
constexpr std::string_view kAv1Brands[] = {"avif", "avis"};
constexpr std::string_view kHeifBrands[] = {"mif1", "msf1"};

template <std::size_t N>
bool oneOf(std::string_view brand, const std::string_view (&set)[N]) {
  return std::find(std::begin(set), std::end(set), brand) != std::end(set);
}

HeifType typeOfBrand(std::string_view brand) {
  if (oneOf(brand, kHevcBrands)) return HeifType::Heic;
  if (oneOf(brand, kAv1Brands)) return HeifType::Avif;
  if (oneOf(brand, kHeifBrands)) return HeifType::Heif;
  return HeifType::None;
}

}  // namespace

HeifType DetectHeifType(std::span<const uint8_t> head) {
  // Sixteen bytes hold the box size, "ftyp", the major brand and the minor version; a declared
  // size below 16 cannot hold them.
  if (head.size() < 16 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return HeifType::None;
  const uint32_t boxSize = be32(head.data());
  if (boxSize < 16) return HeifType::None;
  // A box declared larger than the bytes given is read only as far as those bytes go.
  const std::size_t end = std::min<std::size_t>(boxSize, head.size());
  auto brandAt = [&](std::size_t at) { return std::string_view(reinterpret_cast<const char*>(head.data()) + at, 4); };
  // The major brand names the coding when it is a specific one; the
  // compatible brands (after the minor version) tell it otherwise.
  const HeifType major = typeOfBrand(brandAt(8));
  if (major == HeifType::Heic || major == HeifType::Avif) return major;
  HeifType found = major;
  // Compatible brands start at 16, after the minor version. The first HEVC or AV1 brand decides; a
  // generic one only marks the file as Heif. Example: major mif1 with compatible mif1 and heic
  // gives Heic; msf1 with only mif1 gives Heif.
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    const HeifType t = typeOfBrand(brandAt(at));
    if (t == HeifType::Heic || t == HeifType::Avif) return t;
    if (t == HeifType::Heif) found = t;
  }
  return found;
}

const char* HeifTypeName(HeifType type) {
  switch (type) {
    case HeifType::Heic:
      return "HEIC";
    case HeifType::Avif:
      return "AVIF";
    case HeifType::Heif:
      return "HEIF";
    case HeifType::None:
      break;
  }
  return "";
}

bool HasHeifExtension(const std::string& path) {
  // The last dot or slash: with a dot only in a folder name, as in "a.b/photo", the slash is found
  // and the answer is false.
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return std::find(std::begin(kHeifExtensions), std::end(kHeifExtensions), ext) != std::end(kHeifExtensions);
}

std::vector<uint8_t> ExifTiffFromBlock(std::span<const uint8_t> block) {
  if (block.size() < 4) return {};
  // Computed in 64 bits so an offset near 2^32 cannot wrap. Example: offset 6 over "Exif\0\0" puts
  // the header at 10, where the fallback also looks.
  const uint64_t at = 4 + uint64_t{be32(block.data())};
  std::size_t start = 0;
  if (at < block.size() && isTiffHeader(block, static_cast<std::size_t>(at))) {
    start = static_cast<std::size_t>(at);
  } else if (block.size() >= 10 && std::memcmp(block.data() + 4, "Exif\0\0", 6) == 0 && isTiffHeader(block, 10)) {
    start = 10;
  } else {
    return {};
  }
  return std::vector<uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(start), block.end());
}

int TiffOrientation(std::span<const uint8_t> tiff) {
  if (!isTiffHeader(tiff, 0)) return 0;
  const bool big = tiff[0] == 'M';
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(big ? tiff[at] << 8 | tiff[at + 1] : tiff[at + 1] << 8 | tiff[at]);
  };
  auto u32 = [&](std::size_t at) {
    return big ? be32(tiff.data() + at)
               : static_cast<uint32_t>(tiff[at + 3]) << 24 | static_cast<uint32_t>(tiff[at + 2]) << 16 |
                     static_cast<uint32_t>(tiff[at + 1]) << 8 | tiff[at];
  };
  const uint64_t ifd = u32(4);
  // An IFD offset below 8 would point into the header itself.
  if (ifd < 8 || ifd + 2 > tiff.size()) return 0;
  const unsigned count = u16(static_cast<std::size_t>(ifd));
  for (unsigned i = 0; i < count; ++i) {
    const uint64_t entry = ifd + 2 + uint64_t{i} * 12;
    if (entry + 12 > tiff.size()) break;
    const std::size_t e = static_cast<std::size_t>(entry);
    // A SHORT value of count 1 or more; the first sits in the entry itself.
    if (u16(e) != 0x0112 || u16(e + 2) != 3 || u32(e + 4) == 0) continue;
    const unsigned v = u16(e + 8);
    // The first matching entry decides: a value outside 1..8 gives 0 without looking further.
    return v >= 1 && v <= 8 ? static_cast<int>(v) : 0;
  }
  return 0;
}

bool IsRgbIccProfile(std::span<const uint8_t> profile) {
  if (profile.size() < 128) return false;
  // The size declared at byte 0 must cover the 128-byte header and lie within the bytes; the data
  // colour space sits at 16 and the "acsp" signature at 36.
  const uint32_t declared = be32(profile.data());
  return declared >= 128 && declared <= profile.size() && std::memcmp(profile.data() + 16, "RGB ", 4) == 0 &&
         std::memcmp(profile.data() + 36, "acsp", 4) == 0;
}

}  // namespace tempoink
