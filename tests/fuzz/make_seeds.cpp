// Writes the fuzzers' seed files, one folder a target, assembled by the same
// helpers the tests use: a head of each layout the photo reader knows, whole
// and damaged photos, bitmaps of every depth, settings files and comment
// lists. (The run script adds the sample photos of tests/data.)
#include <filesystem>
#include <fstream>
#include <string>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "tests/support/byte_builder.h"
#include "tests/support/damaged_photos.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/restart_jpeg.h"

using namespace tempoink;
using namespace tempoink::test;

namespace {

void save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text seeds go out byte for byte through the vector overload, with no line-ending translation, so
// the CRLF and lone CR breaks in the settings and comment seeds reach the fuzzers exactly as
// written here.
void save(const std::string& folder, const std::string& name, const std::string& text) {
  save(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Builds an Exif JPEG whose TIFF block is big-endian when `be` is true, with a JFIF segment ahead
// of it when `jfif` is true; main writes two of the four combinations: little-endian bare and
// big-endian behind JFIF.
std::vector<uint8_t> exif(bool be, bool jfif) {
  return ExifJpeg(ExifBuilder(be)
                      .rational(0x829A, 1, 60)
                      .rational(0x829D, 28, 10)
                      .shortTag(0x8827, 100)
                      .ascii(0x9003, "2003:04:05 06:07:08")
                      .rational(0x9102, 5, 1)
                      .srational(0x9201, 7, 1)
                      .rational(0x9202, 3, 1)
                      .srational(0x9204, -2, 3)
                      .shortTag(0x9209, 1)
                      .rational(0x920A, 54, 10)
                      .tiff(),
                  jfif);
}

// Lays a head over a JFIF opening at fixed offsets in the byte order `be` chooses; only the
// two-byte value at offset 22 is written big-endian whatever `be` says.
std::vector<uint8_t> ciff(bool be) {
  Bytes c(be);
  c.data() = JfifOpening().data();
  c.u8(20, 0xFF).u8(21, 0xE0).text(24, be ? "MM" : "II").u32(26, 26).text(30, "HEAPJPGM");
  c.f32(54, 7.0f).f32(58, 3.0f).u16(66, 2).u16(68, 0x5813).f32(70, 1.0f).u16(78, 0x1018).u32(80, 12).u32(84, 0);
  c.u32(88, 16).u32(92, 946771200);
  c.u16(96, 3).u16(98, 0x180E).u32(100, 4).u32(104, 42).u16(108, 0x5803).u32(114, 0x40200000u);
  c.u16(118, 0x3002).u32(120, 42).u32(124, 0).u32(128, 46).u16be(22, 110);
  return c.data();
}

// An empty signature leaves offset 24 as the JFIF opening made it, so the datetime seed carries
// only its text block at offset 300; the others put the signature at 24 and the block at `at`.
std::vector<uint8_t> text(const char* signature, std::size_t at, const std::string& block) {
  Bytes b = JfifOpening();
  if (*signature) b.text(24, signature);
  b.text(at, block);
  return b.data();
}

}  // namespace

// Needs exactly one argument, the seed root; any other count returns 2 before anything is written.
// Each target's seeds go in a subfolder of the root named after that target.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string root = argv[1];
  const std::string dsc = root + "/read_dsc_info";
  save(dsc, "exif-le", exif(false, false));
  save(dsc, "exif-be-jfif", exif(true, true));
  save(dsc, "ciff-le", ciff(false));
  save(dsc, "ciff-be", ciff(true));
  save(dsc, "sy",
       text("JFXX", 1100, "TimeDate=946771200 Shutter=8000 Flash=1 Resolution=3 FNumber= 2.8 Zoom=x2.0 MTR1=512"));
  Bytes q = JfifOpening();
  q.text(24, "QVCI").u8(100, 3).text(101, "1998.10.24.12.08.57");
  save(dsc, "qvci", q.data());
  save(dsc, "kyocera", text("KYOCERA", 200, "[DATE]=2001/02/03 [TIME]=04:05:06 AV=0x03"));
  save(dsc, "datetime", text("", 300, "DateTime=1998/07/08 09:10:11 ShutterSpeed = 125"));
  // A declared Exif length of zero gives the reader a segment that announces no bytes at all.
  save(dsc, "exif-length-0", JpegWithExifLength(0));

  const std::string jpeg = root + "/jpeg_loader";
  save(jpeg, "gradient", JpegBytes(35, 39));
  save(jpeg, "exif", ExifJpegBytes(41, 35));
  save(jpeg, "extraneous", JpegWithExtraneousBytes(16, 16));
  // Every case in the shared damaged-photo list becomes a seed under its own name, so a case added
  // there reaches the loader fuzzer with no change here.
  for (const DamagedJpeg& damaged : DamagedJpegs()) save(jpeg, damaged.name, damaged.bytes);
  // Restart markers for the splice: one to an MCU row, and every 3 MCUs.
  save(jpeg, "restart-rows", EncodeWithRestarts(NoiseBitmap(67, 45, 2), 5));
  save(jpeg, "restart-three", EncodeWithRestarts(NoiseBitmap(67, 45, 3), 3, 2, 1));

  const std::string bmp = root + "/bmp_reader";
  // One 9×5 bitmap for each depth the reader handles; the inner loop runs only over the palette
  // Bitmap gives that depth, filling entry i with i*0x0F0E0D, e.g. entry 2 is 0x1E1C1A, so palette
  // entries differ from one another.
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    Bitmap b(9, 5, depth);
    for (std::size_t i = 0; i < b.Palette().size(); ++i) b.Palette()[i] = static_cast<uint32_t>(i * 0x0F0E0D);
    save(bmp, "depth" + std::to_string(depth), EncodeBmp(b));
  }
  save(bmp, "rle8", RleBitmap(6, 4, {3, 9, 0, 2, 1, 1, 2, 7, 0, 0, 6, 5, 0, 0, 6, 4, 0, 1}));
  save(bmp, "rle8-absolute", RleBitmap(8, 2, {0, 5, 1, 2, 3, 4, 5, 0, 3, 7, 0, 0, 8, 1, 0, 1}));

  const std::string settings = root + "/settings_reader";
  // Every line ends in CRLF, so the reader's handling of carriage returns is exercised from the
  // first seed on.
  save(settings, "defaults",
       std::string("[Position]\r\nTop=10\r\nLeft=20\r\nWidth=640\r\nHeight=480\r\n"
                   "[Font]\r\nName=IPAPGothic\r\nSize=12\r\nSizeSelect=1\r\nServiceSize=8\r\n"
                   "Emboss=5\r\n[DateTime]\r\nMaginUnit=2\r\nLR_mm=10\r\nTB_mm=10\r\n"
                   "[File]\r\nSaveFileName=1\r\n[JPEG]\r\nQuality=0\r\n"));
  // Mixed-case section and key names, spaces around '=', a hex value, a word where a number is
  // expected and a negative margin, as a hand-edited file may hold them.
  save(settings, "hand-edited",
       std::string("; notes\n[display]\ntype = $2\n[FONT]\nsize=0x10\nemboss=strong\n"
                   "[DateTime]\nMaginUnit=1\nLR_Char=50\nTB_Char=-3\nPosition=9\n"));

  const std::string comments = root + "/comment_list";
  // CRLF lines including an empty one, a line opening with %R and a line of non-ASCII bytes.
  save(comments, "lines", std::string("first\r\n\r\n%R,turned\r\n\x93\xFA\x96\x7B\r\n"));
  // Lone CR and lone LF as breaks, and a last row with no break after it.
  save(comments, "bare-breaks", std::string("a\rb\nc"));
  return 0;
}
