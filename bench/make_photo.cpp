// Makes a photo-like test JPEG: sky, ridges, water and fine texture from
// value noise, encoded at quality 92 behind the Exif segment of a small real
// file (when one is given), so the stamp path reads, decodes and re-encodes
// what a camera would give it. With --noise, every pixel also gets sensor
// noise of that standard deviation (in levels, each channel apart), which
// makes the file as large as a camera's at the same quality.
// Usage: make_photo OUT.jpg WIDTH HEIGHT SEED [EXIF_SOURCE.jpg] [--noise SIGMA]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "photoinfo/read_dsc_info.h"
#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"

namespace {

uint32_t hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth noise in 0..1 at a cell size.
double noise(double x, double y, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const double fx = x - xi, fy = y - yi;
  auto v = [&](int a, int b) { return (hash(a, b, seed) & 0xFFFF) / 65535.0; };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = v(xi, yi) * (1 - sx) + v(xi + 1, yi) * sx;
  const double bottom = v(xi, yi + 1) * (1 - sx) + v(xi + 1, yi + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

double fractal(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amplitude = 0.5, frequency = 1;
  for (int i = 0; i < octaves; ++i, amplitude *= 0.5, frequency *= 2)
    sum += amplitude * noise(x * frequency, y * frequency, seed + i);
  return sum;
}

// Roughly normal noise of standard deviation 1, from four uniform hashes.
double sensorNoise(int x, int y, uint32_t seed) {
  double sum = 0;
  for (uint32_t k = 0; k < 4; ++k) sum += (hash(x, y, seed * 4 + k) & 0xFFFF) / 65535.0;
  return (sum - 2.0) * std::sqrt(3.0);
}

}  // namespace

int main(int argc, char** argv) {
  double sigma = 0;
  if (argc >= 3 && std::string(argv[argc - 2]) == "--noise") {
    sigma = std::atof(argv[argc - 1]);
    argc -= 2;
  }
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_photo OUT.jpg WIDTH HEIGHT SEED [EXIF_SOURCE.jpg] [--noise SIGMA]\n");
    return 2;
  }
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  const uint32_t seed = static_cast<uint32_t>(std::atoi(argv[4]));
  tempoink::Bitmap b(w, h, 24);
  const double scale = 1.0 / std::max(w, h);
  // The ridge line, once per column.
  std::vector<int> ridge(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    ridge[static_cast<std::size_t>(x)] = static_cast<int>(h * (0.35 + 0.25 * fractal(x * scale * 6, 0.5, seed, 5)));
  const int horizon = static_cast<int>(h * 0.68);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const double grain = noise(x * 0.45, y * 0.45, seed + 99) - 0.5;  // fine texture, a few pixels across
      double r, g, bl;
      if (y < ridge[static_cast<std::size_t>(x)]) {
        const double t = static_cast<double>(y) / h;
        const double cloud = std::max(0.0, fractal(x * scale * 8, y * scale * 16, seed + 7, 4) - 0.45) * 2.2;
        r = 70 + 110 * t + 160 * cloud, g = 120 + 90 * t + 130 * cloud, bl = 200 + 40 * t + 50 * cloud;
      } else if (y < horizon) {
        const double rock = fractal(x * scale * 40, y * scale * 40, seed + 3, 5);
        r = 60 + 90 * rock, g = 70 + 80 * rock, bl = 50 + 60 * rock;
      } else {
        const double ripple = fractal(x * scale * 4, y * scale * 60, seed + 5, 3);
        r = 30 + 60 * ripple, g = 60 + 70 * ripple, bl = 100 + 80 * ripple;
      }
      double nb = 0, ng = 0, nr = 0;
      if (sigma > 0) {
        nb = sigma * sensorNoise(x, y, seed + 11);
        ng = sigma * sensorNoise(x, y, seed + 12);
        nr = sigma * sensorNoise(x, y, seed + 13);
      }
      row[3 * x] = static_cast<uint8_t>(std::clamp(bl + 18 * grain + nb, 0.0, 255.0));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g + 18 * grain + ng, 0.0, 255.0));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r + 18 * grain + nr, 0.0, 255.0));
    }
  }
  std::vector<uint8_t> jpeg = tempoink::EncodeJpeg(b, 92);
  if (argc > 5) {
    std::vector<uint8_t> header;
    const tempoink::TDscData d = tempoink::ReadDscInfo(argv[5], &header);
    if (d.Kind == tempoink::kKindExif && !header.empty()) {
      // The camera's header in place of the encoder's SOI and JFIF segment.
      std::vector<uint8_t> joined(header);
      joined.insert(joined.end(), jpeg.begin() + 20, jpeg.end());
      jpeg = std::move(joined);
    }
  }
  std::ofstream(argv[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  return 0;
}
