// libFuzzer target: the JPEG loader as the program uses it, header and
// pixels, with its size limits and its refusal of damaged picture data; the
// lossless save's coefficient path and its restart-interval splice on what
// loads; and the save in strips, read through a descriptor, which must
// refuse what the whole decode refuses and give the bytes of the whole
// picture's save.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_splice.h"
#include "platform/jpeg_stream.h"

namespace {

using namespace tempoink;

void whiten(Bitmap& part, int firstRow) {
  for (int y = 0; y < part.Height(); ++y)
    if ((firstRow + y) % 3 == 0) std::memset(part.ScanLine(y), 255, static_cast<std::size_t>(part.Width()) * 3);
}

void checkStrips(const uint8_t* data, std::size_t size, const JpegImage& image, bool decoded) {
  const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
  try {
    const JpegFile file = JpegFile::FromDescriptor(fd);
    if (file.Width() != image.Width() || file.Height() != image.Height()) __builtin_trap();
    if (!CanRecodeInStrips(file.Layout())) return;
    const RowChange rows{file.Height() / 3, file.Height() / 3 + 20, 7, whiten};
    const ChromaSampling sampling = file.Layout().sampling;
    std::vector<uint8_t> strips;
    RecodeJpegInStrips(file, 75, sampling, rows, [&](std::span<const uint8_t> bytes) {
      strips.insert(strips.end(), bytes.begin(), bytes.end());
      return true;
    });
    if (!decoded) __builtin_trap();  // the strips read what the whole decode refused
    Bitmap whole = image.Decode(1);
    for (int y = rows.top; y < std::min(rows.bottom, whole.Height()); ++y) {
      Bitmap row(whole.Width(), 1, 24, false);
      std::memcpy(row.ScanLine(0), whole.ScanLine(y), static_cast<std::size_t>(whole.Width()) * 3);
      whiten(row, y);
      std::memcpy(whole.ScanLine(y), row.ScanLine(0), static_cast<std::size_t>(whole.Width()) * 3);
    }
    if (strips != EncodeJpeg(whole, 75, sampling)) __builtin_trap();
  } catch (const JpegError&) {
    if (decoded) __builtin_trap();  // the whole decode read what the strips refused
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    const JpegImage image = JpegImage::FromBytes(std::vector<uint8_t>(data, data + size));
    if (!Bitmap::SizeAllowed(image.Width(), image.Height())) __builtin_trap();
    // Huge declared sizes are the limit's business (tested apart); decoding
    // them here would only make every run slow.
    if (static_cast<int64_t>(image.Width()) * image.Height() > 4'000'000) return 0;
    bool decoded = true;
    for (int scale : {1, 8}) {
      try {
        const Bitmap b = image.Decode(scale);
        if (b.Width() != (image.Width() + scale - 1) / scale) __builtin_trap();
      } catch (const JpegError&) {
        if (scale == 1) decoded = false;
      }
    }
    if (static_cast<int64_t>(image.Width()) * image.Height() <= 1'000'000) checkStrips(data, size, image, decoded);
    if (!decoded) return 0;
    const JpegLayout& layout = image.Layout();
    if (layout.ycbcr && layout.tablesUsable) {
      const PixelRect region = AlignToMcus({image.Width() / 2, image.Height() / 2, 20, 20}, layout);
      const auto change = [](Bitmap& part) {
        if (part.Height() > 0) std::memset(part.ScanLine(0), 255, static_cast<std::size_t>(part.Width()) * 3);
      };
      // The splice first: the whole path may refuse what only it reads.
      if (const std::optional<SplicedJpeg> spliced = SpliceRestartIntervals(image.Bytes(), region, change)) {
        // A whole JPEG of the same size, which decodes as its source did.
        const JpegImage whole = JpegImage::FromBytes(spliced->Joined());
        if (whole.Width() != image.Width() || whole.Height() != image.Height()) __builtin_trap();
        try {
          whole.Decode(1);
        } catch (const JpegError&) {
          __builtin_trap();
        }
      }
      const EncodedJpeg out = RestampRegion(image.Bytes(), region, change);
      // What it writes is a whole JPEG of the same size.
      const JpegImage again = JpegImage::FromBytes(std::vector<uint8_t>(out.bytes().begin(), out.bytes().end()));
      if (again.Width() != image.Width() || again.Height() != image.Height()) __builtin_trap();
    }
  } catch (const JpegError&) {
  } catch (const BitmapError&) {
  }
  return 0;
}
