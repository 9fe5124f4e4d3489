// Lossless restamping on libjpeg's coefficient interface, in the way of
// jpegtran's crop and drop: the source's coefficients are read whole; the
// blocks of the region are written out as a small JPEG of their own, which
// is decoded, changed, encoded with the source's tables and sampling, read
// back as coefficients and put in place; the whole set of coefficients is
// then written as the new stream. Each libjpeg call sequence runs in a
// function of its own, whose locals are not changed after setjmp.
#include "platform/jpeg_lossless.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/jpeg_errors.h"
#include "platform/jpeg_restamp.h"
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace tempoink {
namespace {

// The source held open for the whole restamping, with its coefficients.
struct Source {
  JpegErrorManager err;
  jpeg_decompress_struct info;
  jvirt_barray_ptr* coefficients = nullptr;
  bool open = false;
};

// A region in MCUs.
struct McuRect {
  int x, y, width, height;
};

struct Output {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

// Memory the library filled, freed when the caller is done with it.
struct Freed {
  unsigned char* p = nullptr;
  ~Freed() { std::free(p); }
};

// An output buffer of about the size a region's stream takes, so that the
// library seldom has to grow it (it moves to a buffer of its own if it must,
// and writes where the stream is only at the end).
struct RoomyOutput {
  explicit RoomyOutput(std::size_t room) {
    out.size = static_cast<unsigned long>(room);
    out.buffer = static_cast<unsigned char*>(std::malloc(room));
    if (!out.buffer) throw std::bad_alloc();
    initial = out.buffer;
  }
  ~RoomyOutput() {
    if (out.buffer != initial) std::free(initial);
    std::free(out.buffer);
  }
  RoomyOutput(const RoomyOutput&) = delete;
  RoomyOutput& operator=(const RoomyOutput&) = delete;
  Output out;
  unsigned char* initial = nullptr;
};

bool openSource(Source* s, const uint8_t* bytes, std::size_t size, std::string* message, bool* tables) {
  AttachJpegErrors(s->err, reinterpret_cast<j_common_ptr>(&s->info));
  if (setjmp(s->err.jump)) {
    *message = s->err.message;
    if (s->open) jpeg_destroy_decompress(&s->info);
    s->open = false;
    return false;
  }
  jpeg_create_decompress(&s->info);
  s->open = true;
  jpeg_mem_src(&s->info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&s->info, TRUE);
  if (s->info.num_components != 3 || s->info.jpeg_color_space != JCS_YCbCr || !JpegTablesUsable(s->info)) {
    *tables = s->info.num_components == 3 && s->info.jpeg_color_space == JCS_YCbCr;
    jpeg_destroy_decompress(&s->info);
    s->open = false;
    *message = "not a YCbCr colour JPEG with usable quantisation tables";
    return false;
  }
  s->coefficients = jpeg_read_coefficients(&s->info);
  // A table may be redefined between scans: the encoder works with the
  // tables as they stand now.
  if (!JpegTablesUsable(s->info)) {
    jpeg_destroy_decompress(&s->info);
    s->open = false;
    *message = "a quantisation table changed between scans is not usable";
    *tables = true;
    return false;
  }
  return true;
}

void closeSource(Source* s) {
  if (s->open) jpeg_destroy_decompress(&s->info);
  s->open = false;
}

// Copies whole MCU rows of blocks between two coefficient sets.
void copyBlocks(j_common_ptr fromInfo, jvirt_barray_ptr* from, int fromX, int fromY, j_common_ptr toInfo,
                jvirt_barray_ptr* to, int toX, int toY, const jpeg_component_info* components, int count,
                const McuRect& size) {
  for (int ci = 0; ci < count; ++ci) {
    const jpeg_component_info& c = components[ci];
    const int blocksWide = size.width * c.h_samp_factor;
    for (int row = 0; row < size.height * c.v_samp_factor; row += c.v_samp_factor) {
      JBLOCKARRAY src = (*fromInfo->mem->access_virt_barray)(fromInfo, from[ci],
                                                             static_cast<JDIMENSION>(fromY * c.v_samp_factor + row),
                                                             static_cast<JDIMENSION>(c.v_samp_factor), FALSE);
      JBLOCKARRAY dst =
          (*toInfo->mem->access_virt_barray)(toInfo, to[ci], static_cast<JDIMENSION>(toY * c.v_samp_factor + row),
                                             static_cast<JDIMENSION>(c.v_samp_factor), TRUE);
      for (int k = 0; k < c.v_samp_factor; ++k)
        std::memcpy(dst[k] + toX * c.h_samp_factor, src[k] + fromX * c.h_samp_factor,
                    static_cast<std::size_t>(blocksWide) * sizeof(JBLOCK));
    }
  }
}

// The region's blocks as a JPEG of their own (like jpegtran -crop), put in
// place by `fill`.
bool writeCrop(JpegErrorManager* err, const jpeg_decompress_struct* like, int mw, int mh, int width, int height,
               const std::function<void(CoefficientArrays)>* fill, Output* out, std::string* message) {
  jpeg_compress_struct crop;
  AttachJpegErrors(*err, reinterpret_cast<j_common_ptr>(&crop));
  if (setjmp(err->jump)) {
    *message = err->message;
    jpeg_destroy_compress(&crop);
    return false;
  }
  jpeg_create_compress(&crop);
  jpeg_mem_dest(&crop, &out->buffer, &out->size);
  jpeg_copy_critical_parameters(const_cast<j_decompress_ptr>(like), &crop);
  crop.image_width = static_cast<JDIMENSION>(width);
  crop.image_height = static_cast<JDIMENSION>(height);
  jvirt_barray_ptr arrays[MAX_COMPONENTS];
  for (int ci = 0; ci < crop.num_components; ++ci) {
    const jpeg_component_info& c = like->comp_info[ci];
    arrays[ci] = (*crop.mem->request_virt_barray)(
        reinterpret_cast<j_common_ptr>(&crop), JPOOL_IMAGE, TRUE, static_cast<JDIMENSION>(mw * c.h_samp_factor),
        static_cast<JDIMENSION>(mh * c.v_samp_factor), static_cast<JDIMENSION>(c.v_samp_factor));
  }
  jpeg_write_coefficients(&crop, arrays);
  (*fill)({reinterpret_cast<j_common_ptr>(&crop), arrays});
  jpeg_finish_compress(&crop);
  jpeg_destroy_compress(&crop);
  return true;
}

// The changed region, encoded with the source's quantisation tables and
// sampling, so its coefficients belong in the source.
bool encodeRegion(JpegErrorManager* err, const jpeg_decompress_struct* like, const Bitmap* region, Output* out,
                  std::string* message) {
  jpeg_compress_struct enc;
  AttachJpegErrors(*err, reinterpret_cast<j_common_ptr>(&enc));
  if (setjmp(err->jump)) {
    *message = err->message;
    jpeg_destroy_compress(&enc);
    return false;
  }
  jpeg_create_compress(&enc);
  jpeg_mem_dest(&enc, &out->buffer, &out->size);
  enc.image_width = static_cast<JDIMENSION>(region->Width());
  enc.image_height = static_cast<JDIMENSION>(region->Height());
  enc.input_components = 3;
  enc.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&enc);
  jpeg_set_colorspace(&enc, JCS_YCbCr);
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (!like->quant_tbl_ptrs[t]) continue;
    if (!enc.quant_tbl_ptrs[t]) enc.quant_tbl_ptrs[t] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&enc));
    std::memcpy(enc.quant_tbl_ptrs[t]->quantval, like->quant_tbl_ptrs[t]->quantval,
                sizeof enc.quant_tbl_ptrs[t]->quantval);
    enc.quant_tbl_ptrs[t]->sent_table = FALSE;
  }
  for (int ci = 0; ci < 3; ++ci) {
    enc.comp_info[ci].h_samp_factor = like->comp_info[ci].h_samp_factor;
    enc.comp_info[ci].v_samp_factor = like->comp_info[ci].v_samp_factor;
    enc.comp_info[ci].quant_tbl_no = like->comp_info[ci].quant_tbl_no;
  }
  jpeg_start_compress(&enc, TRUE);
  while (enc.next_scanline < enc.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(region->ScanLine(static_cast<int>(enc.next_scanline)));
    jpeg_write_scanlines(&enc, &row, 1);
  }
  jpeg_finish_compress(&enc);
  jpeg_destroy_compress(&enc);
  return true;
}

// Reads the encoded region's coefficients back and hands them to `take`
// (like jpegtran -drop).
bool dropRegion(JpegErrorManager* err, const Output* region, const std::function<void(CoefficientArrays)>* take,
                std::string* message) {
  jpeg_decompress_struct back;
  AttachJpegErrors(*err, reinterpret_cast<j_common_ptr>(&back));
  if (setjmp(err->jump)) {
    *message = err->message;
    jpeg_destroy_decompress(&back);
    return false;
  }
  jpeg_create_decompress(&back);
  jpeg_mem_src(&back, region->buffer, region->size);
  jpeg_read_header(&back, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&back);
  (*take)({reinterpret_cast<j_common_ptr>(&back), arrays});
  jpeg_destroy_decompress(&back);
  return true;
}

// The whole set of coefficients as the new stream.
bool writeOutput(Source* s, Output* out, std::string* message) {
  jpeg_compress_struct o;
  AttachJpegErrors(s->err, reinterpret_cast<j_common_ptr>(&o));
  if (setjmp(s->err.jump)) {
    *message = s->err.message;
    jpeg_destroy_compress(&o);
    return false;
  }
  jpeg_create_compress(&o);
  jpeg_mem_dest(&o, &out->buffer, &out->size);
  jpeg_copy_critical_parameters(&s->info, &o);
  jpeg_write_coefficients(&o, s->coefficients);
  jpeg_finish_compress(&o);
  jpeg_destroy_compress(&o);
  return true;
}

}  // namespace

PixelRect AlignToMcus(const PixelRect& r, const JpegLayout& l) {
  const int x0 = std::clamp(r.x, 0, l.width), y0 = std::clamp(r.y, 0, l.height);
  const int x1 = std::clamp(r.x + r.width, 0, l.width), y1 = std::clamp(r.y + r.height, 0, l.height);
  if (x1 <= x0 || y1 <= y0) return {};
  const int ax = x0 / l.mcuWidth * l.mcuWidth, ay = y0 / l.mcuHeight * l.mcuHeight;
  const int bx = std::min(l.width, (x1 + l.mcuWidth - 1) / l.mcuWidth * l.mcuWidth);
  const int by = std::min(l.height, (y1 + l.mcuHeight - 1) / l.mcuHeight * l.mcuHeight);
  return {ax, ay, bx - ax, by - ay};
}

void CopyMcu(CoefficientArrays from, int fromX, int fromY, CoefficientArrays to, int toX, int toY,
             const jpeg_component_info* components, int count) {
  for (int ci = 0; ci < count; ++ci) {
    const jpeg_component_info& c = components[ci];
    const int h = c.h_samp_factor, v = c.v_samp_factor;
    JBLOCKARRAY src = (*from.owner->mem->access_virt_barray)(from.owner, from.arrays[ci],
                                                             static_cast<JDIMENSION>(fromY * v), v, FALSE);
    JBLOCKARRAY dst =
        (*to.owner->mem->access_virt_barray)(to.owner, to.arrays[ci], static_cast<JDIMENSION>(toY * v), v, TRUE);
    for (int k = 0; k < v; ++k)
      std::memcpy(dst[k] + toX * h, src[k] + fromX * h, static_cast<std::size_t>(h) * sizeof(JBLOCK));
  }
}

Bitmap DecodeMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, int mw, int mh, int width, int height,
                  const std::function<void(CoefficientArrays)>& fill) {
  std::string message;
  RoomyOutput crop(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 65536);
  if (!writeCrop(&err, &like, mw, mh, width, height, &fill, &crop.out, &message)) throw JpegError(message);
  return JpegImage::FromBytes(std::vector<uint8_t>(crop.out.buffer, crop.out.buffer + crop.out.size)).Decode();
}

void EncodeMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, const Bitmap& pixels,
                const std::function<void(CoefficientArrays)>& take) {
  std::string message;
  RoomyOutput encoded(static_cast<std::size_t>(pixels.Width()) * static_cast<std::size_t>(pixels.Height()) + 65536);
  if (!encodeRegion(&err, &like, &pixels, &encoded.out, &message) || !dropRegion(&err, &encoded.out, &take, &message))
    throw JpegError(message);
}

void RestampMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, int mw, int mh, int width, int height,
                 const std::function<void(CoefficientArrays)>& fill, const std::function<void(Bitmap&)>& change,
                 const std::function<void(CoefficientArrays)>& take) {
  Bitmap pixels = DecodeMcus(err, like, mw, mh, width, height, fill);
  change(pixels);
  EncodeMcus(err, like, pixels, take);
}

EncodedJpeg RestampRegion(std::span<const uint8_t> jpeg, const PixelRect& region,
                          const std::function<void(Bitmap&)>& change, const std::function<void()>& sourceRead) {
  std::string message;
  Source source;
  bool tables = false;
  if (!openSource(&source, jpeg.data(), jpeg.size(), &message, &tables)) {
    if (tables) throw JpegTablesError(message);
    throw JpegError(message);
  }
  const std::size_t sourceSize = jpeg.size();
  if (sourceRead) sourceRead();  // every coefficient is read: the bytes are not read again
  try {
    if (region.width > 0 && region.height > 0) {
      const int mcuW = DCTSIZE * source.info.max_h_samp_factor, mcuH = DCTSIZE * source.info.max_v_samp_factor;
      if (region.x % mcuW || region.y % mcuH) throw JpegError("the region is not aligned to MCUs");
      const McuRect m{region.x / mcuW, region.y / mcuH, (region.width + mcuW - 1) / mcuW,
                      (region.height + mcuH - 1) / mcuH};
      const CoefficientArrays whole{reinterpret_cast<j_common_ptr>(&source.info), source.coefficients};
      const McuRect all{0, 0, m.width, m.height};
      RestampMcus(
          source.err, source.info, m.width, m.height, region.width, region.height,
          [&](CoefficientArrays part) {
            copyBlocks(whole.owner, whole.arrays, m.x, m.y, part.owner, part.arrays, 0, 0, source.info.comp_info,
                       source.info.num_components, all);
          },
          change,
          [&](CoefficientArrays part) {
            copyBlocks(part.owner, part.arrays, 0, 0, whole.owner, whole.arrays, m.x, m.y, source.info.comp_info,
                       source.info.num_components, all);
          });
    }
    // The output takes about the source's size: room for it up front.
    Output out;
    out.size = static_cast<unsigned long>(sourceSize) + (sourceSize >> 3) + 65536;
    out.buffer = static_cast<unsigned char*>(std::malloc(out.size));
    if (!out.buffer) throw std::bad_alloc();
    unsigned char* const initial = out.buffer;
    const bool written = writeOutput(&source, &out, &message);
    if (out.buffer != initial) std::free(initial);
    EncodedJpeg result(out.buffer, out.size);
    closeSource(&source);
    if (!written) throw JpegError(message);
    return result;
  } catch (...) {
    closeSource(&source);
    throw;
  }
}

}  // namespace tempoink
