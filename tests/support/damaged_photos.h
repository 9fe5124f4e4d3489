#pragma once
// Damaged and hostile photos, built from whole ones: what a broken card, a
// cut download or a crafted file brings.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/byte_builder.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink::test {

// The offset of the first byte of a marker (FF xx), or the size.
inline std::size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t marker) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i;
  return bytes.size();
}

// The middle of the scan data.
inline std::size_t ScanMiddle(const std::vector<uint8_t>& bytes) {
  const std::size_t sos = FindMarker(bytes, 0xDA);
  const std::size_t data = sos + 2 + (bytes[sos + 2] << 8 | bytes[sos + 3]);
  return (data + bytes.size()) / 2;
}

struct DamagedJpeg {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;  // what libjpeg says of it, first
};

inline void PrintTo(const DamagedJpeg& d, std::ostream* os) { *os << d.name; }

// Photos whose picture data is missing or wrong, each of a kind the decoder
// warns about: none of them may be taken for a whole photo.
inline std::vector<DamagedJpeg> DamagedJpegs() {
  const std::vector<uint8_t> good = EncodeJpeg(NoiseBitmap(320, 240, 7), 90);
  const std::size_t middle = ScanMiddle(good);
  std::vector<DamagedJpeg> out;
  // Cut short, yet ending in an end marker as a whole file would.
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(middle));
  cut.push_back(0xFF), cut.push_back(0xD9);
  out.push_back({"CutShortWithAnEndMarker", cut, "Corrupt JPEG data: premature end of data segment"});
  // Cut short: the file ends inside the scan.
  out.push_back({"CutShortWithoutAnEndMarker",
                 std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(middle)),
                 "Premature end of JPEG file"});
  // A marker inside the scan data.
  std::vector<uint8_t> marker = good;
  for (std::size_t i = middle; i < middle + 40; i += 2) marker[i] = 0xFF, marker[i + 1] = 0xC4;
  out.push_back({"MarkerInsideTheScan", marker, "Corrupt JPEG data: premature end of data segment"});
  // A restart marker where none is expected.
  std::vector<uint8_t> restart = good;
  restart.insert(restart.begin() + static_cast<std::ptrdiff_t>(middle), {0xFF, 0xD3});
  out.push_back({"StrayRestartMarker", restart, "Corrupt JPEG data: premature end of data segment"});
  // A header claiming 15000 x 15000 over 320 x 240 worth of data.
  std::vector<uint8_t> lying = good;
  const std::size_t sof = FindMarker(lying, 0xC0);
  lying[sof + 5] = 15000 >> 8, lying[sof + 6] = 15000 & 0xFF;
  lying[sof + 7] = 15000 >> 8, lying[sof + 8] = 15000 & 0xFF;
  out.push_back({"HeaderLyingAboutItsSize", lying, "Corrupt JPEG data: premature end of data segment"});
  return out;
}

// A photo with bytes of padding before its quantisation tables: the decoder
// warns about extraneous bytes, and the picture is whole.
inline std::vector<uint8_t> JpegWithExtraneousBytes(int w, int h) {
  std::vector<uint8_t> bytes = JpegBytes(w, h);
  const std::size_t dqt = FindMarker(bytes, 0xDB);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(dqt), {0x00, 0x00, 0x00});
  return bytes;
}

// A photo whose Exif APP1 segment declares the length given (0 or 1 are no
// lengths a segment can have).
inline std::vector<uint8_t> JpegWithExifLength(uint16_t length) {
  const std::vector<uint8_t> plain = JpegBytes(32, 24);
  const uint8_t head[] = {
      0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 'E', 'x',
      'i',  'f',  0,    0};
  std::vector<uint8_t> out(sizeof head + plain.size() - 2);
  std::copy(std::begin(head), std::end(head), out.begin());
  std::copy(plain.begin() + 2, plain.end(), out.begin() + sizeof head);
  return out;
}

// An 8-bit RLE bitmap of about 1 KB that declares width x height.
inline std::vector<uint8_t> RleBitmap(int32_t width, int32_t height, const std::vector<uint8_t>& runs) {
  Bytes b(false);
  const std::size_t pixels = 14 + 40 + 1024;
  b.text(0, "BM").u32(10, static_cast<uint32_t>(pixels)).u32(14, 40).u32(18, static_cast<uint32_t>(width));
  b.u32(22, static_cast<uint32_t>(height)).u16(26, 1).u16(28, 8).u32(30, 1);
  for (std::size_t i = 0; i < 256; ++i) b.u32(54 + 4 * i, static_cast<uint32_t>(i * 0x010101));
  for (std::size_t i = 0; i < runs.size(); ++i) b.u8(pixels + i, runs[i]);
  return b.data();
}

}  // namespace tempoink::test
