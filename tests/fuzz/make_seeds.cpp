// Writes the fuzzer's seed files: one head of each layout the reader knows,
// assembled by the same helpers the tests use.
#include <fstream>
#include <string>

#include "tests/support/byte_builder.h"

using namespace tempoink::test;

namespace {

void save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
}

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

std::vector<uint8_t> text(const char* signature, std::size_t at, const std::string& block) {
  Bytes b = JfifOpening();
  if (*signature) b.text(24, signature);
  b.text(at, block);
  return b.data();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  save(folder, "exif-le", exif(false, false));
  save(folder, "exif-be-jfif", exif(true, true));
  save(folder, "ciff-le", ciff(false));
  save(folder, "ciff-be", ciff(true));
  save(folder, "sy", text("JFXX", 1100, "TimeDate=946771200 Shutter=8000 Flash=1 Resolution=3 FNumber= 2.8 Zoom=x2.0 MTR1=512"));
  Bytes q = JfifOpening();
  q.text(24, "QVCI").u8(100, 3).text(101, "1998.10.24.12.08.57");
  save(folder, "qvci", q.data());
  save(folder, "kyocera", text("KYOCERA", 200, "[DATE]=2001/02/03 [TIME]=04:05:06 AV=0x03"));
  save(folder, "datetime", text("", 300, "DateTime=1998/07/08 09:10:11 ShutterSpeed = 125"));
  return 0;
}
