// Micro-benchmarks: each target is measured beside its reference in the same
// run, and bench/run reports the ratios.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gui_application.h"
#include "output/rotation.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"
#include "platform/reduce.h"
#include "stamp/stamp_draw.h"

namespace {

using namespace tempoink;

// BENCH_PHOTO_24MP when set, else photo-24mp.jpg relative to the working directory.
std::string photo24() {
  const char* p = std::getenv("BENCH_PHOTO_24MP");
  return p ? p : "photo-24mp.jpg";
}

const Bitmap& decoded24() {
  // The function-local static decodes once on first use and is shared by every benchmark that
  // reads it.
  static const Bitmap b = JpegImage::FromFile(photo24()).Decode(1);
  return b;
}

void BM_ReadDscInfo(benchmark::State& state) {
  std::vector<std::string> files;
  // Every .jpg directly in BENCH_SAMPLES is read each iteration; the extension test is
  // case-sensitive, so .JPG files are passed over.
  if (const char* folder = std::getenv("BENCH_SAMPLES"))
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".jpg") files.push_back(e.path().string());
  if (files.empty()) files.push_back(photo24());
  for (auto _ : state)
    for (const std::string& f : files) {
      std::vector<uint8_t> header;
      benchmark::DoNotOptimize(ReadDscInfo(f, &header));
    }
  // Items are files, so the rate is per photo rather than per pass.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(BM_ReadDscInfo)->Unit(benchmark::kMicrosecond);

StampFont benchFont() {
  StampFont f;
  f.Name = "DejaVu Sans";
  f.SetCharHeight(120);  // a print-size stamp on a 24-megapixel photo
  return f;
}

void BM_DrawStampColoured(benchmark::State& state) {
  EnsureGuiApplication();
  // Drawing goes onto a private copy, so the shared decoded photo is untouched; the same copy is
  // stamped again each iteration.
  Bitmap work = decoded24();
  StampStyle style;
  // The font is built inside the loop, so its setup is timed with each draw.
  for (auto _ : state) DrawStamp("2026/12/16 10:49  Holiday", work, benchFont(), 16, 4, 3600, 3700, style);
}
BENCHMARK(BM_DrawStampColoured)->Unit(benchmark::kMillisecond);

void BM_DrawStampEmbossed(benchmark::State& state) {
  EnsureGuiApplication();
  Bitmap work = decoded24();
  StampStyle style;
  style.look = StampLook::Embossed;
  for (auto _ : state) DrawStamp("2026/12/16 10:49  Holiday", work, benchFont(), 16, 4, 3600, 3700, style);
}
BENCHMARK(BM_DrawStampEmbossed)->Unit(benchmark::kMillisecond);

void BM_PlainCopy24MP(benchmark::State& state) {
  const Bitmap& source = decoded24();
  std::vector<uint8_t> target(source.ByteCount());
  for (auto _ : state) {
    std::memcpy(target.data(), source.Bits(), source.ByteCount());
    // Makes the copied bytes count as used, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy24MP)->Unit(benchmark::kMillisecond);

// The same bytes copied into a new bitmap, as every copy of a photo is.
void BM_PlainCopyNewBitmap24MP(benchmark::State& state) {
  const Bitmap& source = decoded24();
  for (auto _ : state) {
    Bitmap copy = source;
    benchmark::DoNotOptimize(copy.Bits());
  }
}
BENCHMARK(BM_PlainCopyNewBitmap24MP)->Unit(benchmark::kMillisecond);

void BM_Rotate24MP(benchmark::State& state) {
  // A copy, so rotation never touches the shared decoded photo.
  Bitmap b = decoded24();
  for (auto _ : state) RotateBitmap(b, true);
}
BENCHMARK(BM_Rotate24MP)->Unit(benchmark::kMillisecond);

void BM_FullDecode24MP(benchmark::State& state) {
  const JpegImage jpeg = JpegImage::FromFile(photo24());
  // The file is read once outside the loop; only decoding is timed.
  for (auto _ : state) benchmark::DoNotOptimize(jpeg.Decode(1));
}
BENCHMARK(BM_FullDecode24MP)->Unit(benchmark::kMillisecond);

void BM_ReducedViewRefresh24MP(benchmark::State& state) {
  const Bitmap& b = decoded24();
  for (auto _ : state) benchmark::DoNotOptimize(ReduceBitmap(b, 8));
}
BENCHMARK(BM_ReducedViewRefresh24MP)->Unit(benchmark::kMillisecond);

// Reaches the one-eighth view by re-encoding at quality 75 and letting the decoder scale by 8,
// beside ReduceBitmap above.
void BM_ReducedViewByJpegRoundTrip24MP(benchmark::State& state) {
  const Bitmap& b = decoded24();
  for (auto _ : state) benchmark::DoNotOptimize(JpegImage::FromBytes(EncodeJpeg(b, 75)).Decode(8));
}
BENCHMARK(BM_ReducedViewByJpegRoundTrip24MP)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
