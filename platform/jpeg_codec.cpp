#include "platform/jpeg_codec.h"

#include "platform/file_read.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/jpeg_errors.h"
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>

namespace tempoink {
namespace {

// No camera writes a JPEG this large; a larger "file" is refused unread.
constexpr off_t kMaxFileSize = off_t{1} << 30;

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings that mean picture data is missing or wrong end the decoding at
// once, as errors: the rest of the picture would be grey or garbage, and a
// header that lies about the size would have the decoder fill a huge
// picture from nothing. Warnings that leave the picture whole (extraneous
// bytes before a marker, common in camera files) pass.
bool damagesPicture(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:           // premature end of the file
    case JWRN_HIT_MARKER:         // premature end of a data segment: a marker inside scan data
    case JWRN_MUST_RESYNC:        // the resync after a marker met out of place
    case JWRN_HUFF_BAD_CODE:      // a bad Huffman code
    case JWRN_ARITH_BAD_CODE:     // its arithmetic-coding twin
    case JWRN_BOGUS_PROGRESSION:  // an invalid progression
    case JWRN_NOT_SEQUENTIAL:     // invalid scan parameters for a sequential JPEG
      return true;
    default:
      return false;
  }
}

void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && damagesPicture(cinfo->err->msg_code)) onError(cinfo);
}

JpegColour colourOf(const jpeg_decompress_struct& cinfo) {
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      return JpegColour::Grey;
    case JCS_YCbCr:
      return cinfo.num_components == 3 ? JpegColour::YCbCr : JpegColour::Other;
    case JCS_RGB:
      return JpegColour::Rgb;
    case JCS_CMYK:
      return JpegColour::Cmyk;
    case JCS_YCCK:
      return JpegColour::Ycck;
    default:
      return JpegColour::Other;
  }
}

// The luminance's sampling factors, over chroma at 1 x 1, of each sampling
// the encoder writes.
struct LumaFactors {
  ChromaSampling sampling;
  int h, v;
};
constexpr LumaFactors kLumaFactors[] = {{ChromaSampling::S420, 2, 2},
                                        {ChromaSampling::S422, 2, 1},
                                        {ChromaSampling::S440, 1, 2},
                                        {ChromaSampling::S444, 1, 1},
                                        {ChromaSampling::S411, 4, 1}};

ChromaSampling samplingOf(const jpeg_decompress_struct& cinfo) {
  const jpeg_component_info* c = cinfo.comp_info;
  for (int ci = 1; ci < 3; ++ci)
    if (c[ci].h_samp_factor != 1 || c[ci].v_samp_factor != 1) return ChromaSampling::Other;
  for (const LumaFactors& f : kLumaFactors)
    if (c[0].h_samp_factor == f.h && c[0].v_samp_factor == f.v) return f.sampling;
  return ChromaSampling::Other;
}

// One row of CMYK samples as 24-bit BGR. Adobe's writers store the inks
// inverted (0 is full ink); others store them as they are.
void cmykRowToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int i = 0; i < 3; ++i) {
      const int ink = inverted ? cmyk[i] : 255 - cmyk[i];
      bgr[2 - i] = static_cast<uint8_t>((ink * k + 127) / 255);
    }
  }
}

// Reads the header of a stream in memory into its layout.
void readHeader(const uint8_t* bytes, std::size_t size, JpegLayout& layout) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw JpegError(err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  FillJpegLayout(cinfo, layout);
  jpeg_destroy_decompress(&cinfo);
}

bool decodeInto(const uint8_t* bytes, std::size_t size, int scale, Bitmap* out, std::string* message) {
  return DecodeJpegInto([&](j_decompress_ptr cinfo) { jpeg_mem_src(cinfo, bytes, static_cast<unsigned long>(size)); },
                        scale, out, message);
}

struct EncodeTarget {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool encodeInto(const Bitmap& bitmap, int quality, ChromaSampling sampling, EncodeTarget* target,
                std::string* message) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    *message = err.message;
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &target->buffer, &target->size);
  SetUpJpegEncoder(cinfo, bitmap.Width(), bitmap.Height(), quality, sampling);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bitmap.ScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// Each libjpeg call sequence runs in a function of its own whose locals are
// not changed after setjmp; what it fills lives in the caller's frame.
bool DecodeJpegInto(const std::function<void(j_decompress_ptr)>& attach, int scale, Bitmap* out, std::string* message) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    *message = err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  attach(&cinfo);
  jpeg_read_header(&cinfo, TRUE);
  // The library turns YCCK into CMYK, and both into nothing else.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scale);
  jpeg_start_decompress(&cinfo);
  if (static_cast<int>(cinfo.output_width) != out->Width() || static_cast<int>(cinfo.output_height) != out->Height()) {
    jpeg_destroy_decompress(&cinfo);
    *message = "unexpected output size";
    return false;
  }
  // A row of CMYK samples, in the library's own pool (freed with it, also
  // when an error jumps out).
  JSAMPARRAY cmykRow =
      cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1)
           : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->ScanLine(static_cast<int>(cinfo.output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(&cinfo, cmykRow, 1);
      cmykRowToBgr(cmykRow[0], row, cinfo.output_width, cinfo.saw_Adobe_marker);
    } else {
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void FillJpegLayout(const jpeg_decompress_struct& cinfo, JpegLayout& layout) {
  layout.width = static_cast<int>(cinfo.image_width);
  layout.height = static_cast<int>(cinfo.image_height);
  layout.components = cinfo.num_components;
  layout.ycbcr = cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr;
  layout.colour = colourOf(cinfo);
  layout.sampling = layout.ycbcr ? samplingOf(cinfo) : ChromaSampling::Other;
  layout.tablesUsable = JpegTablesUsable(cinfo);
  layout.mcuWidth = DCTSIZE * cinfo.max_h_samp_factor;
  layout.mcuHeight = DCTSIZE * cinfo.max_v_samp_factor;
  layout.singleScan = !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo));
}

void SetUpJpegEncoder(jpeg_compress_struct& cinfo, int width, int height, int quality, ChromaSampling sampling) {
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Chroma stays at 1 x 1, as the defaults have it; Other is the library's
  // own 4:2:0.
  for (const LumaFactors& f : kLumaFactors) {
    if (f.sampling != (sampling == ChromaSampling::Other ? ChromaSampling::S420 : sampling)) continue;
    cinfo.comp_info[0].h_samp_factor = f.h;
    cinfo.comp_info[0].v_samp_factor = f.v;
  }
}

JpegLayout ReadJpegLayout(std::span<const uint8_t> jpeg) {
  if (jpeg.empty()) throw JpegError("Empty input file");
  JpegLayout layout;
  readHeader(jpeg.data(), jpeg.size(), layout);
  return layout;
}

bool JpegTablesUsable(const jpeg_decompress_struct& info) {
  for (int ci = 0; ci < info.num_components; ++ci) {
    const int t = info.comp_info[ci].quant_tbl_no;
    if (t < 0 || t >= NUM_QUANT_TBLS || !info.quant_tbl_ptrs[t]) return false;
    for (int k = 0; k < DCTSIZE2; ++k)
      if (info.quant_tbl_ptrs[t]->quantval[k] == 0) return false;
  }
  return true;
}

void AttachJpegErrors(JpegErrorManager& err, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.message[0] = '\0';
}

int OpenJpegFile(const std::string& path, std::size_t& size) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) throw JpegError(errno == EINVAL ? path + " is not a photo file" : "cannot open " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxFileSize) {
    ::close(fd);
    throw JpegError(path + " is not a photo file");
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

JpegImage JpegImage::FromFile(const std::string& path) {
  std::size_t expected = 0;
  const int fd = OpenJpegFile(path, expected);
  // One read into a buffer of the file's size (and a little more, to notice a
  // file that grew); a short read is what the file holds.
  PixelBuffer bytes(expected + 4096, false);
  std::size_t size = 0;
  bool failed = false;
  while (size < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed) throw JpegError("cannot read " + path);
  return FromBuffer(std::move(bytes), size);
}

JpegImage JpegImage::FromBytes(std::vector<uint8_t> bytes) {
  PixelBuffer copy(bytes.size(), false);
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  return FromBuffer(std::move(copy), bytes.size());
}

JpegImage JpegImage::FromBuffer(PixelBuffer bytes, std::size_t size) {
  if (size == 0) throw JpegError("Empty input file");
  JpegImage image;
  readHeader(bytes.data(), size, image.m_layout);
  if (!Bitmap::SizeAllowed(image.Width(), image.Height()))
    throw JpegError("image size " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                    " is not supported");
  image.m_bytes = std::move(bytes);
  image.m_size = size;
  return image;
}

Bitmap JpegImage::Decode(int scale) const {
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) throw JpegError("unsupported scale");
  // libjpeg's scaled size: ceil(size / scale).
  Bitmap out((Width() + scale - 1) / scale, (Height() + scale - 1) / scale, 24, false);
  std::string message;
  if (!decodeInto(m_bytes.data(), m_size, scale, &out, &message)) throw JpegError(message);
  return out;
}

EncodedJpeg EncodeJpegBuffer(const Bitmap& source, int quality, ChromaSampling sampling) {
  Bitmap converted;
  const Bitmap* bitmap = &source;
  if (source.BitCount() != 24) {
    converted = source;
    converted.ConvertTo24();
    bitmap = &converted;
  }
  if (bitmap->empty()) throw JpegError("nothing to encode");
  // Room for the usual output up front, so the library seldom has to grow
  // (and copy) its buffer; pages it never writes are never touched.
  EncodeTarget target;
  target.size = static_cast<unsigned long>(bitmap->Width()) * static_cast<unsigned long>(bitmap->Height()) + 65536;
  target.buffer = static_cast<unsigned char*>(std::malloc(target.size));
  if (!target.buffer) throw std::bad_alloc();
  unsigned char* const initial = target.buffer;
  std::string message;
  const bool ok = encodeInto(*bitmap, quality, sampling, &target, &message);
  // When the output outgrew the first buffer, the library moved it to one of
  // its own and left ours to us.
  if (target.buffer != initial) std::free(initial);
  EncodedJpeg encoded(target.buffer, target.size);
  if (!ok) throw JpegError(message);
  return encoded;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& source, int quality, ChromaSampling sampling) {
  const EncodedJpeg encoded = EncodeJpegBuffer(source, quality, sampling);
  return std::vector<uint8_t>(encoded.bytes().begin(), encoded.bytes().end());
}

}  // namespace tempoink

namespace tempoink {
namespace {

// Blocks this thread has had from the program's jpeg_get_large below.
thread_local std::size_t t_largeBlocksTaken = 0;

bool probeLargeAllocation(bool* taken) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  const std::size_t before = t_largeBlocksTaken;
  // The memory manager hands every large request to jpeg_get_large.
  (*cinfo.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, 64);
  *taken = t_largeBlocksTaken != before;
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool JpegMemoryHooksActive() {
  bool taken = false;
  return probeLargeAllocation(&taken) && taken;
}

void WarnIfJpegMemoryHooksInactive(std::ostream& err) {
  if (!JpegMemoryHooksActive())
    err << "tempoink: the JPEG library does not take its large blocks from this program (a libjpeg build whose "
           "memory manager cannot be replaced): photos are coded with its own allocator, slower on large ones\n";
}

}  // namespace tempoink

// libjpeg's memory manager takes its large blocks (the whole picture's
// coefficient arrays of a lossless save, its row buffers) from the
// system-dependent functions its jmemsys.h declares, which a program may
// supply in place of the library's own (jmemnobs.c: malloc and free).
// Defined here, they are huge-page memory as the pixel buffers are, which
// saves tens of thousands of page faults on a large photo. A shared library
// reaches them only when it calls them through its symbol table, as
// libjpeg-turbo's does: JpegMemoryHooksActive() checks it at start-up and in
// the tests. Either pair frees with free(), so blocks never reach the wrong
// one.
extern "C" void* jpeg_get_large(j_common_ptr, std::size_t size) {
  try {
    void* block = tempoink::AllocateLarge(size);
    ++tempoink::t_largeBlocksTaken;
    return block;
  } catch (const std::bad_alloc&) {
    return nullptr;  // the library reports it as out of memory
  }
}

extern "C" void jpeg_free_large(j_common_ptr, void* object, std::size_t) { std::free(object); }
