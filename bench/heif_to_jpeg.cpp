// The program's HEIF path without the stamp: a HEIF photo decoded by the
// platform layer and encoded as JPEG at a quality, for bench/heic to set
// against heif-convert until the headless tool stamps HEIF photos.
// Usage: heif_to_jpeg IN.heic OUT.jpg QUALITY
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "platform/heif_file.h"
#include "platform/jpeg_codec.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: heif_to_jpeg IN.heic OUT.jpg QUALITY\n");
    return 2;
  }
  try {
    tempoink::HeifImage image = tempoink::HeifImage::FromFile(argv[1]);
    const tempoink::EncodedJpeg jpeg = tempoink::EncodeJpegBuffer(image.Decode(), std::atoi(argv[3]));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.bytes().data()), static_cast<std::streamsize>(jpeg.bytes().size()));
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "heif_to_jpeg: %s\n", e.what());
    return 1;
  }
}
