#include "platform/heif_file.h"

#include <dlfcn.h>
#include <libheif/heif.h>
#include <libheif/heif_version.h>

#include <QColorTransform>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/heif_colour.h"

namespace tempoink {
namespace {

// How much larger than the declared image a coded picture or a grid's
// canvas may be: a tile's size at most (phones use 512).
constexpr int kCodedSlack = 1024;
// libheif's own limit on a side, which it applies while reading.
constexpr int kLibheifMaxSide = 32768;

// libheif and the decoders it brings (HEVC and AV1, megabytes of code to
// map and relocate) are loaded when the first HEIF photo is met, not at
// every start of the program. Its calls here go through these pointers,
// named as the library names them.
#define TEMPOINK_HEIF_CALLS(X)                        \
  X(heif_context_alloc)                               \
  X(heif_context_free)                                \
  X(heif_context_get_primary_image_handle)            \
  X(heif_context_read_from_memory_without_copy)       \
  X(heif_context_set_max_decoding_threads)            \
  X(heif_context_set_maximum_image_size_limit)        \
  X(heif_decode_image)                                \
  X(heif_decoding_options_alloc)                      \
  X(heif_decoding_options_free)                       \
  X(heif_image_get_bits_per_pixel_range)              \
  X(heif_image_get_nclx_color_profile)                \
  X(heif_image_get_plane_readonly)                    \
  X(heif_image_get_primary_height)                    \
  X(heif_image_get_primary_width)                     \
  X(heif_image_handle_get_height)                     \
  X(heif_image_handle_get_ispe_height)                \
  X(heif_image_handle_get_ispe_width)                 \
  X(heif_image_handle_get_list_of_metadata_block_IDs) \
  X(heif_image_handle_get_luma_bits_per_pixel)        \
  X(heif_image_handle_get_metadata)                   \
  X(heif_image_handle_get_metadata_content_type)      \
  X(heif_image_handle_get_metadata_size)              \
  X(heif_image_handle_get_metadata_type)              \
  X(heif_image_handle_get_nclx_color_profile)         \
  X(heif_image_handle_get_number_of_metadata_blocks)  \
  X(heif_image_handle_get_raw_color_profile)          \
  X(heif_image_handle_get_raw_color_profile_size)     \
  X(heif_image_handle_get_width)                      \
  X(heif_image_handle_has_alpha_channel)              \
  X(heif_image_handle_release)                        \
  X(heif_image_is_premultiplied_alpha)                \
  X(heif_image_release)                               \
  X(heif_init)                                        \
  X(heif_nclx_color_profile_free)
#define TEMPOINK_HEIF_POINTER(name) decltype(&::name) name = nullptr;
TEMPOINK_HEIF_CALLS(TEMPOINK_HEIF_POINTER)
#undef TEMPOINK_HEIF_POINTER

// The library of the major version these sources were built against.
bool loadLibheif() {
  const std::string soname = "libheif.so." + std::to_string(LIBHEIF_NUMERIC_VERSION >> 24);
  void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
#define TEMPOINK_HEIF_LOOKUP(name)                                \
  name = reinterpret_cast<decltype(name)>(dlsym(library, #name)); \
  if (!name) return false;
  TEMPOINK_HEIF_CALLS(TEMPOINK_HEIF_LOOKUP)
#undef TEMPOINK_HEIF_LOOKUP
  heif_init(nullptr);
  return true;
}

void initOnce() {
  static const bool loaded = loadLibheif();
  if (!loaded) throw HeifError("HEIF photos cannot be read: libheif is missing (install libheif1)");
}

// libheif's message, without the line end some of them carry.
void check(const heif_error& err) {
  if (err.code == heif_error_Ok) return;
  std::string message = err.message && *err.message ? err.message : "HEIF error";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  throw HeifError(message);
}

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// The description libheif gave (and frees it).
std::optional<NclxColour> nclxOf(const heif_error& err, heif_color_profile_nclx* nclx) {
  if (err.code != heif_error_Ok || !nclx) {
    if (nclx) heif_nclx_color_profile_free(nclx);
    return std::nullopt;
  }
  NclxColour out;
  out.primaries = nclx->color_primaries;
  out.transfer = nclx->transfer_characteristics;
  out.matrix = nclx->matrix_coefficients;
  out.fullRange = nclx->full_range_flag != 0;
  heif_nclx_color_profile_free(nclx);
  return out;
}

std::vector<uint8_t> metadataBlock(const heif_image_handle* handle, heif_item_id id) {
  std::vector<uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
  if (block.empty() || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
  return block;
}

// The Exif and XMP blocks of the image: the first usable of each. A block
// that cannot be read is passed over: the pixels do not depend on it.
void readMetadata(const heif_image_handle* handle, HeifMetadata& m) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
  if (count <= 0) return;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
  ids.resize(static_cast<std::size_t>(std::clamp(listed, 0, count)));
  for (heif_item_id id : ids) {
    // Each text lasts only until the next call into the library.
    const char* typeText = heif_image_handle_get_metadata_type(handle, id);
    const std::string type = typeText ? typeText : "";
    const char* contentText = heif_image_handle_get_metadata_content_type(handle, id);
    const std::string content = contentText ? contentText : "";
    if (m.exif.empty() && type == "Exif") {
      m.exif = ExifTiffFromBlock(metadataBlock(handle, id));
    } else if (m.xmp.empty() && type == "mime" && content == "application/rdf+xml") {
      m.xmp = metadataBlock(handle, id);
    }
  }
  m.exifOrientation = TiffOrientation(m.exif);
}

void readColour(const heif_image_handle* handle, HeifMetadata& m) {
  const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  if (size > 0) {
    std::vector<uint8_t> profile(size);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok &&
        IsRgbIccProfile(profile))
      m.icc = std::move(profile);
  }
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error err = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  if (const auto found = nclxOf(err, nclx)) {
    m.hasNclx = true;
    m.nclx = *found;
  }
  m.convertedToSrgb = m.icc.empty() && m.hasNclx && !NclxIsSrgb(m.nclx);
}

// One decoded row, as libheif lays it out (interleaved R, G, B and alpha
// when there is one, 8 bits or 16-bit little-endian words of `bits` bits).
struct RowFormat {
  bool deep = false;
  bool alpha = false;
  bool premultiplied = false;
  int bits = 8;
};

// 8 bits without alpha, taken as it is: the common case, kept fast.
void copyRgbRow(const uint8_t* src, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3, dst += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

// Any row to 16-bit R, G, B, X (RGBX64), alpha laid onto white.
void widenRow(const uint8_t* src, uint16_t* dst, int width, const RowFormat& f) {
  const uint32_t max = (1u << f.bits) - 1;
  const int channels = f.alpha ? 4 : 3;
  auto sample = [&](int x, int c) -> uint32_t {
    const std::size_t i = static_cast<std::size_t>(x) * channels + c;
    const uint32_t v = f.deep ? static_cast<uint32_t>(src[2 * i] | src[2 * i + 1] << 8) : src[i];
    return std::min(v, max);
  };
  for (int x = 0; x < width; ++x, dst += 4) {
    const uint32_t a = f.alpha ? sample(x, 3) : max;
    for (int c = 0; c < 3; ++c) {
      uint32_t v = sample(x, c);
      if (a != max) {
        // Over white: v * a + max * (max - a), in the sample's own scale; a
        // premultiplied sample already holds v * a.
        v = f.premultiplied ? std::min(v + (max - a), max)
                            : static_cast<uint32_t>((uint64_t{v} * a + uint64_t{max} * (max - a) + max / 2) / max);
      }
      dst[c] = static_cast<uint16_t>((uint64_t{v} * 65535 + max / 2) / max);
    }
    dst[3] = 65535;
  }
}

void narrowRow(const uint16_t* src, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    dst[0] = static_cast<uint8_t>((uint32_t{src[2]} * 255 + 32767) / 65535);
    dst[1] = static_cast<uint8_t>((uint32_t{src[1]} * 255 + 32767) / 65535);
    dst[2] = static_cast<uint8_t>((uint32_t{src[0]} * 255 + 32767) / 65535);
  }
}

}  // namespace

struct HeifImage::Container {
  // Declared first, destroyed last: the context reads the bytes in place.
  std::string bytes;
  std::unique_ptr<heif_context, ContextFree> context;
  std::unique_ptr<heif_image_handle, HandleFree> handle;
};

HeifImage HeifImage::FromFile(const std::string& path) {
  ReadProblem problem = ReadProblem::None;
  std::optional<std::string> bytes = ReadRegularFile(path, kMaxFileSize, &problem);
  if (!bytes) {
    switch (problem) {
      case ReadProblem::NotRegular:
      case ReadProblem::TooLarge:
        throw HeifError(path + " is not a photo file");
      case ReadProblem::Missing:
        throw HeifError("cannot open " + path);
      default:
        throw HeifError("cannot read " + path);
    }
  }
  return fromString(std::move(*bytes));
}

HeifImage HeifImage::FromBytes(std::span<const uint8_t> bytes) {
  return fromString(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

HeifImage HeifImage::fromString(std::string bytes) {
  if (bytes.empty()) throw HeifError("Empty input file");
  initOnce();
  auto c = std::make_shared<Container>();
  c->bytes = std::move(bytes);
  c->context.reset(heif_context_alloc());
  if (!c->context) throw std::bad_alloc();
  check(heif_context_read_from_memory_without_copy(c->context.get(), c->bytes.data(), c->bytes.size(), nullptr));
  heif_image_handle* handle = nullptr;
  check(heif_context_get_primary_image_handle(c->context.get(), &handle));
  c->handle.reset(handle);

  HeifImage image;
  HeifMetadata& m = image.m_metadata;
  m.type = DetectHeifType({reinterpret_cast<const uint8_t*>(c->bytes.data()), c->bytes.size()});
  m.width = heif_image_handle_get_width(handle);
  m.height = heif_image_handle_get_height(handle);
  if (!Bitmap::SizeAllowed(m.width, m.height))
    throw HeifError("image size " + std::to_string(m.width) + " x " + std::to_string(m.height) + " is not supported");
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
  m.bitDepth = bits > 0 ? bits : 8;
  m.hasAlpha = heif_image_handle_has_alpha_channel(handle) != 0;
  readMetadata(handle, m);
  readColour(handle, m);
  image.m_container = std::move(c);
  return image;
}

std::size_t HeifImage::FileSize() const { return m_container ? m_container->bytes.size() : 0; }

Bitmap HeifImage::Decode() {
  if (!m_container) throw HeifError("no HEIF image");
  heif_context* context = m_container->context.get();
  const heif_image_handle* handle = m_container->handle.get();
  // A grid or an overlay lays its tiles out on a canvas whose size its own
  // data gives, and every coded picture has a size of its own: none may be
  // much larger than the image says it is (coded pictures are padded, and
  // tiles overhang the canvas), so a file cannot have a huge canvas or
  // picture made behind a small declared size.
  const int side = std::max({m_metadata.width, m_metadata.height, heif_image_handle_get_ispe_width(handle),
                             heif_image_handle_get_ispe_height(handle)});
  heif_context_set_maximum_image_size_limit(context, std::min(side + kCodedSlack, kLibheifMaxSide));
  // Tiles are decoded one after the other in this thread: libheif's
  // parallel tile decoding (this version's default) pastes tiles into the
  // wrong places. Whole photos are decoded in parallel by the batch instead.
  heif_context_set_max_decoding_threads(context, 0);

  RowFormat format;
  format.deep = m_metadata.bitDepth > 8;
  format.alpha = m_metadata.hasAlpha;
  const heif_chroma chroma =
      format.deep ? (format.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                  : (format.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  heif_image* decoded = nullptr;
  check(heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get()));
  const std::unique_ptr<heif_image, ImageFree> image(decoded);

  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_primary_width(image.get());
  const int height = heif_image_get_primary_height(image.get());
  format.bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  const int bytesPerPixel = (format.alpha ? 4 : 3) * (format.deep ? 2 : 1);
  if (!plane || !Bitmap::SizeAllowed(width, height) || format.bits < 1 || format.bits > 16 ||
      (!format.deep && format.bits != 8) || stride < width * bytesPerPixel)
    throw HeifError("the decoded image is not in the form asked for");
  format.premultiplied = format.alpha && heif_image_is_premultiplied_alpha(image.get()) != 0;

  // The colour description the pixels were coded with: the container's, or
  // else the coded stream's own.
  if (!m_metadata.hasNclx) {
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error err = heif_image_get_nclx_color_profile(image.get(), &nclx);
    if (const auto found = nclxOf(err, nclx)) {
      m_metadata.hasNclx = true;
      m_metadata.nclx = *found;
      m_metadata.convertedToSrgb = m_metadata.icc.empty() && !NclxIsSrgb(m_metadata.nclx);
    }
  }

  // The coded pictures have the last word on the size (they agree with the
  // declared one in every well-made file).
  m_metadata.width = width;
  m_metadata.height = height;
  Bitmap out(width, height, 24, false);
  if (!format.deep && !format.alpha && !m_metadata.convertedToSrgb) {
    for (int y = 0; y < height; ++y) copyRgbRow(plane + static_cast<std::size_t>(y) * stride, out.ScanLine(y), width);
    return out;
  }
  // Everything else goes through 16 bits a sample, so that nothing is
  // rounded twice on its way to 8 bits.
  QImage row(width, 1, QImage::Format_RGBX64);
  if (row.isNull()) throw std::bad_alloc();
  std::optional<QColorTransform> toSrgb;
  if (m_metadata.convertedToSrgb)
    toSrgb = ColourSpaceOfNclx(m_metadata.nclx).transformationToColorSpace(QColorSpace::SRgb);
  for (int y = 0; y < height; ++y) {
    widenRow(plane + static_cast<std::size_t>(y) * stride, reinterpret_cast<uint16_t*>(row.bits()), width, format);
    if (toSrgb) row.applyColorTransform(*toSrgb);
    narrowRow(reinterpret_cast<const uint16_t*>(row.constBits()), out.ScanLine(y), width);
  }
  return out;
}

}  // namespace tempoink
