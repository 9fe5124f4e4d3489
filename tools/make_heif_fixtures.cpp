// Makes the HEIF test fixtures of tests/data/heif (see its README and
// make-fixtures script, which runs this and heif-enc): the source pictures
// heif-enc encodes, and the files heif-enc cannot make, written with
// libheif's encoding API:
//   exif-orientation-6.heic  Exif Orientation 6, no rotation in the container
//   rotated.heic             the container turns it 90 degrees clockwise
//                            (irot), and the Exif Orientation says 6 too
//   transposed.heic          the container turns and mirrors it (irot and
//                            imir, orientation 5), the Exif says 5
//   grid.heic                2 x 2 tiles of 32 x 32 on a 60 x 52 canvas
//   p3.avif, bt709.avif      lossless RGB under nclx Display P3 and BT.709
// Usage: make_heif_fixtures EXIF_SOURCE.jpg OUT_DIR
// (sources go to OUT_DIR/src; EXIF_SOURCE gives the Exif segment and the
// colour profile copied into the source JPEGs.)
// With --phone PHOTO.jpg OUT.heic QUALITY it writes a photo as phones store
// it, a grid of 512 x 512 tiles, for the benchmarks.
#include <libheif/heif.h>

#include <QColor>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "photoinfo/jpeg_metadata.h"
#include "platform/bitmap.h"
#include "platform/heif_metadata.h"
#include "platform/jpeg_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The quadrants every fixture shows, so that a picture standing the wrong
// way or mirrored is told at once: red top left, green top right, blue
// bottom left, yellow bottom right.
const QColor kQuadrants[4] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(30, 30, 230), QColor(230, 230, 30)};

QImage quadrants(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, kQuadrants[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
  return img;
}

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void savePng(const QImage& img, const fs::path& path) {
  if (!img.save(QString::fromStdString(path.string()), "PNG"))
    throw std::runtime_error("cannot write " + path.string());
}

tempoink::Bitmap toBitmap(const QImage& rgb) {
  tempoink::Bitmap b(rgb.width(), rgb.height(), 24);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = rgb.pixel(x, y);
      uint8_t* d = b.ScanLine(y) + 3 * x;
      d[0] = static_cast<uint8_t>(qBlue(p)), d[1] = static_cast<uint8_t>(qGreen(p)),
      d[2] = static_cast<uint8_t>(qRed(p));
    }
  return b;
}

// The Exif APP1 segment and the colour-profile APP2 segments of a JPEG.
struct JpegHead {
  Bytes exif;  // the whole segment, marker included
  Bytes icc;   // every ICC segment, in order
};

JpegHead headOf(const Bytes& jpeg) {
  JpegHead head;
  for (const tempoink::JpegSegment& s : tempoink::ListJpegSegments(jpeg)) {
    const auto from = jpeg.begin() + static_cast<std::ptrdiff_t>(s.offset);
    const Bytes bytes(from, from + static_cast<std::ptrdiff_t>(s.size));
    if (s.marker == 0xE1 && head.exif.empty() && s.size > 10 && std::memcmp(bytes.data() + 4, "Exif\0\0", 6) == 0)
      head.exif = bytes;
    else if (tempoink::MetadataKindOf(jpeg, s) == tempoink::MetadataKind::IccProfile)
      head.icc.insert(head.icc.end(), bytes.begin(), bytes.end());
  }
  if (head.exif.empty()) throw std::runtime_error("the Exif source has no Exif segment");
  return head;
}

// Sets the Orientation value of the TIFF structure's first IFD.
void setOrientation(std::span<uint8_t> tiff, int value) {
  const bool big = tiff[0] == 'M';
  auto u16 = [&](std::size_t at) { return big ? tiff[at] << 8 | tiff[at + 1] : tiff[at + 1] << 8 | tiff[at]; };
  const std::size_t ifd = big ? (tiff[4] << 24 | tiff[5] << 16 | tiff[6] << 8 | tiff[7])
                              : (tiff[7] << 24 | tiff[6] << 16 | tiff[5] << 8 | tiff[4]);
  for (int i = 0, n = u16(ifd); i < n; ++i) {
    const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
    if (u16(e) == 0x0112) {
      tiff[e + 8] = static_cast<uint8_t>(big ? 0 : value);
      tiff[e + 9] = static_cast<uint8_t>(big ? value : 0);
      return;
    }
  }
  throw std::runtime_error("the Exif source has no Orientation tag");
}

// A small XMP packet, as the fixtures' README and the tests know it.
const char kXmpPacket[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='1'/>"
    "</rdf:RDF></x:xmpmeta><?xpacket end='r'?>";

Bytes xmpSegment() {
  const std::string payload = std::string("http://ns.adobe.com/xap/1.0/", 29) + kXmpPacket;
  Bytes out = {0xFF, 0xE1, static_cast<uint8_t>((payload.size() + 2) >> 8),
               static_cast<uint8_t>((payload.size() + 2) & 0xFF)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The picture as a JPEG behind the given Exif segment, colour profile and
// XMP (in place of the encoder's JFIF segment).
Bytes jpegWithHead(const QImage& img, const Bytes& exifSegment, const Bytes& icc, const Bytes& xmp) {
  const Bytes plain = tempoink::EncodeJpeg(toBitmap(img), 95);
  Bytes out = {0xFF, 0xD8};
  out.insert(out.end(), exifSegment.begin(), exifSegment.end());
  out.insert(out.end(), xmp.begin(), xmp.end());
  out.insert(out.end(), icc.begin(), icc.end());
  out.insert(out.end(), plain.begin() + 20, plain.end());
  return out;
}

void check(heif_error err, const char* what) {
  if (err.code != heif_error_Ok) throw std::runtime_error(std::string(what) + ": " + err.message);
}

struct Context {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  explicit Context(heif_compression_format format = heif_compression_HEVC, int quality = 90) {
    check(heif_context_get_encoder_for_format(ctx, format, &encoder), "no encoder");
    check(heif_encoder_set_lossy_quality(encoder, quality), "quality");
  }
  ~Context() {
    heif_encoder_release(encoder);
    heif_context_free(ctx);
  }
  Bytes write() {
    Bytes out;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                         auto* o = static_cast<Bytes*>(user);
                         o->insert(o->end(), static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    check(heif_context_write(ctx, &writer, &out), "write");
    return out;
  }
};

heif_image* heifImageOf(const QImage& img) {
  heif_image* image = nullptr;
  check(heif_image_create(img.width(), img.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image),
        "image");
  check(heif_image_add_plane(image, heif_channel_interleaved, img.width(), img.height(), 8), "plane");
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(plane + static_cast<std::size_t>(y) * stride, rgb.constScanLine(y), 3 * std::size_t(img.width()));
  return image;
}

// One image and an Exif block; the container turns or mirrors the picture
// as the orientation value says (1: not at all).
Bytes heicWithExif(const QImage& img, const Bytes& tiff, int orientation) {
  Context c;
  heif_image* image = heifImageOf(img);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handle = nullptr;
  check(heif_context_encode_image(c.ctx, image, c.encoder, options, &handle), "encode");
  check(heif_context_add_exif_metadata(c.ctx, handle, tiff.data(), static_cast<int>(tiff.size())), "Exif");
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_image_release(image);
  return c.write();
}

// Lossless AV1 in RGB (4:4:4, identity matrix) under an nclx description
// with the given primaries and transfer: the decoded samples are exactly
// the picture's. (heif-enc of this version leaves its nclx options unused.)
Bytes avifWithNclx(const QImage& img, int primaries, int transfer) {
  Context c(heif_compression_AV1);
  check(heif_encoder_set_lossless(c.encoder, 1), "lossless");
  check(heif_encoder_set_parameter(c.encoder, "chroma", "444"), "chroma");
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  check(heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(primaries)), "primaries");
  check(heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<uint16_t>(transfer)), "transfer");
  check(heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_RGB_GBR), "matrix");
  nclx->full_range_flag = 1;
  heif_image* image = heifImageOf(img);
  check(heif_image_set_nclx_color_profile(image, nclx), "nclx");
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->output_nclx_profile = nclx;
  options->macOS_compatibility_workaround_no_nclx_profile = 0;
  check(heif_context_encode_image(c.ctx, image, c.encoder, options, nullptr), "encode");
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_nclx_color_profile_free(nclx);
  return c.write();
}

// --- A grid, put together by hand: libheif of this version encodes single
// images only. Each tile is encoded alone; its decoder configuration
// (hvcC) and coded data are taken from that file.

uint32_t be32(const Bytes& b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The first box of a type, whole, searched through the boxes that contain
// others (meta, iprp, ipco) from `at` to `end`.
bool findBox(const Bytes& b, std::size_t at, std::size_t end, const char* type, Bytes* out) {
  while (at + 8 <= end) {
    const std::size_t size = be32(b, at);
    if (size < 8 || at + size > end) return false;
    const std::string t(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (t == type) {
      *out = Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
      return true;
    }
    const std::size_t inner = t == "meta" ? 12 : (t == "iprp" || t == "ipco") ? 8 : 0;
    if (inner && findBox(b, at + inner, at + size, type, out)) return true;
    at += size;
  }
  return false;
}

struct Tile {
  Bytes hvcC;  // the whole property box
  Bytes data;  // the coded image: length-prefixed NAL units
};

Tile encodeTile(const QImage& img, int quality) {
  Context c(heif_compression_HEVC, quality);
  heif_image* image = heifImageOf(img);
  check(heif_context_encode_image(c.ctx, image, c.encoder, nullptr, nullptr), "encode tile");
  heif_image_release(image);
  const Bytes file = c.write();
  Tile tile;
  Bytes mdat;
  // A file of one image and nothing else: its mdat holds that image alone.
  if (!findBox(file, 0, file.size(), "hvcC", &tile.hvcC) || !findBox(file, 0, file.size(), "mdat", &mdat))
    throw std::runtime_error("unexpected layout of an encoded tile");
  tile.data.assign(mdat.begin() + 8, mdat.end());
  return tile;
}

struct Writer {
  Bytes b;
  void u8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(unsigned v) { u8(v >> 8), u8(v & 0xFF); }
  void u32(uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
  void text(const char* s, std::size_t n) { b.insert(b.end(), s, s + n); }
  void bytes(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
  // A box: its size is filled in when it is closed.
  std::size_t open(const char* type, int version = -1, unsigned flags = 0) {
    const std::size_t at = b.size();
    u32(0);
    text(type, 4);
    if (version >= 0) u32(static_cast<uint32_t>(version) << 24 | flags);
    return at;
  }
  void close(std::size_t at) {
    const uint32_t size = static_cast<uint32_t>(b.size() - at);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
  }
};

// The canvas cut into tiles of tileSize (it must hold whole tiles), shown
// cropped to outWidth x outHeight.
Bytes gridHeic(const QImage& canvas, int tileSize, int outWidth, int outHeight, int quality = 90) {
  const int cols = canvas.width() / tileSize, rows = canvas.height() / tileSize;
  std::vector<Tile> tiles;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      tiles.push_back(encodeTile(canvas.copy(c * tileSize, r * tileSize, tileSize, tileSize), quality));
  const int n = static_cast<int>(tiles.size());
  const unsigned gridId = 1;  // tiles are 2 .. n + 1

  Writer w;
  std::size_t box = w.open("ftyp");
  w.text("heic", 4), w.u32(0), w.text("mif1heicmiaf", 12);
  w.close(box);
  const std::size_t meta = w.open("meta", 0);
  box = w.open("hdlr", 0);
  w.u32(0), w.text("pict", 4), w.u32(0), w.u32(0), w.u32(0), w.u8(0);
  w.close(box);
  box = w.open("pitm", 0);
  w.u16(gridId);
  w.close(box);
  const std::size_t iinf = w.open("iinf", 0);
  w.u16(static_cast<unsigned>(n + 1));
  for (int i = 0; i <= n; ++i) {
    box = w.open("infe", 2, i == 0 ? 0 : 1);  // tiles hidden
    w.u16(gridId + static_cast<unsigned>(i)), w.u16(0), w.text(i == 0 ? "grid" : "hvc1", 4), w.u8(0);
    w.close(box);
  }
  w.close(iinf);
  const std::size_t iref = w.open("iref", 0);
  box = w.open("dimg");
  w.u16(gridId), w.u16(static_cast<unsigned>(n));
  for (int i = 0; i < n; ++i) w.u16(gridId + 1 + static_cast<unsigned>(i));
  w.close(box);
  w.close(iref);
  // Properties: 1 the canvas size, 2 the tile size, 3.. each tile's hvcC.
  const std::size_t iprp = w.open("iprp");
  const std::size_t ipco = w.open("ipco");
  box = w.open("ispe", 0);
  w.u32(static_cast<uint32_t>(outWidth)), w.u32(static_cast<uint32_t>(outHeight));
  w.close(box);
  box = w.open("ispe", 0);
  w.u32(static_cast<uint32_t>(tileSize)), w.u32(static_cast<uint32_t>(tileSize));
  w.close(box);
  for (const Tile& t : tiles) w.bytes(t.hvcC);
  w.close(ipco);
  box = w.open("ipma", 0);
  w.u32(static_cast<uint32_t>(n + 1));
  w.u16(gridId), w.u8(1), w.u8(1);
  for (int i = 0; i < n; ++i) w.u16(gridId + 1 + static_cast<unsigned>(i)), w.u8(2), w.u8(0x80 | (3 + i)), w.u8(2);
  w.close(box);
  w.close(iprp);
  // The grid's own description, in idat: version, flags (16-bit sizes),
  // rows - 1, columns - 1, output width and height.
  box = w.open("idat");
  w.u8(0), w.u8(0), w.u8(static_cast<unsigned>(rows - 1)), w.u8(static_cast<unsigned>(cols - 1));
  w.u16(static_cast<unsigned>(outWidth)), w.u16(static_cast<unsigned>(outHeight));
  w.close(box);
  // Item locations (version 1, for the construction method): 4-byte
  // offsets and lengths, no base offset. The tiles' offsets are put in once
  // the mdat's place is known.
  const std::size_t iloc = w.open("iloc", 1);
  w.u8(0x44), w.u8(0x00), w.u16(static_cast<unsigned>(n + 1));
  w.u16(gridId), w.u16(1), w.u16(0), w.u16(1), w.u32(0), w.u32(8);  // from idat
  std::vector<std::size_t> offsetAt;
  for (int i = 0; i < n; ++i) {
    w.u16(gridId + 1 + static_cast<unsigned>(i)), w.u16(0), w.u16(0), w.u16(1);
    offsetAt.push_back(w.b.size());
    w.u32(0), w.u32(static_cast<uint32_t>(tiles[static_cast<std::size_t>(i)].data.size()));
  }
  w.close(iloc);
  w.close(meta);
  const std::size_t mdat = w.open("mdat");
  for (int i = 0; i < n; ++i) {
    const uint32_t offset = static_cast<uint32_t>(w.b.size());
    for (int k = 0; k < 4; ++k)
      w.b[offsetAt[static_cast<std::size_t>(i)] + static_cast<std::size_t>(k)] =
          static_cast<uint8_t>(offset >> (24 - 8 * k));
    w.bytes(tiles[static_cast<std::size_t>(i)].data);
  }
  w.close(mdat);
  return w.b;
}

}  // namespace

// A photo as a phone stores it: 512 x 512 tiles of HEVC at the given
// quality in a grid, cropped to the photo's size.
int phoneHeic(const char* jpegPath, const char* outPath, int quality) {
  const tempoink::Bitmap photo = tempoink::JpegImage::FromFile(jpegPath).Decode();
  constexpr int kTile = 512;
  const int w = photo.Width(), h = photo.Height();
  QImage canvas((w + kTile - 1) / kTile * kTile, (h + kTile - 1) / kTile * kTile, QImage::Format_RGB888);
  canvas.fill(Qt::black);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = photo.ScanLine(y);
    uint8_t* dst = canvas.scanLine(y);
    for (int x = 0; x < w; ++x)
      dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
  }
  writeFile(outPath, gridHeic(canvas, kTile, w, h, quality));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--phone") {
    try {
      return phoneHeic(argv[2], argv[3], std::atoi(argv[4]));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "make_heif_fixtures: %s\n", e.what());
      return 1;
    }
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: make_heif_fixtures EXIF_SOURCE.jpg OUT_DIR\n"
                 "       make_heif_fixtures --phone PHOTO.jpg OUT.heic QUALITY\n");
    return 2;
  }
  try {
    const fs::path out(argv[2]), src = fs::path(argv[2]) / "src";
    fs::create_directories(src);
    const JpegHead head = headOf(readFile(argv[1]));
    const QImage picture = quadrants(62, 46);

    // Sources for heif-enc.
    writeFile(src / "quadrants-exif-icc.jpg", jpegWithHead(picture, head.exif, head.icc, xmpSegment()));
    savePng(picture, src / "quadrants.png");
    // Alpha: opaque on the left, half on the top right, none on the bottom right.
    QImage alpha = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < alpha.height(); ++y)
      for (int x = alpha.width() / 2; x < alpha.width(); ++x) {
        QColor c = alpha.pixelColor(x, y);
        c.setAlpha(y < alpha.height() / 2 ? 128 : 0);
        alpha.setPixelColor(x, y, c);
      }
    savePng(alpha, src / "quadrants-alpha.png");
    // The same with its colours already multiplied by alpha (stored as they
    // are: the PNG itself knows nothing of it).
    for (int y = 0; y < alpha.height(); ++y) {
      uint8_t* p = alpha.scanLine(y);
      for (int x = 0; x < alpha.width(); ++x, p += 4)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
    }
    savePng(alpha, src / "quadrants-alpha-premultiplied.png");
    // 16 bits a sample: a ramp from black to white across, for the 10-bit file.
    QImage deep(64, 8, QImage::Format_RGBX64);
    for (int y = 0; y < deep.height(); ++y) {
      auto* row = reinterpret_cast<QRgba64*>(deep.scanLine(y));
      for (int x = 0; x < deep.width(); ++x) {
        const auto v = static_cast<uint16_t>(x * 65535 / (deep.width() - 1));
        row[x] = QRgba64::fromRgba64(v, v, v, 65535);
      }
    }
    savePng(deep, src / "ramp-16bit.png");
    // Mid tones for the colour descriptions: each of the picture's colours at
    // a quarter of its size, over grey.
    QImage patches(32, 8, QImage::Format_RGB888);
    const QColor tones[4] = {QColor(200, 100, 50), QColor(60, 160, 90), QColor(70, 90, 190), QColor(128, 128, 128)};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) patches.setPixelColor(x, y, tones[x / 8]);

    // Files heif-enc cannot make.
    Bytes tiff(head.exif.begin() + 10, head.exif.end());
    setOrientation(tiff, 6);
    writeFile(out / "exif-orientation-6.heic", heicWithExif(picture, tiff, 1));
    writeFile(out / "rotated.heic", heicWithExif(picture, tiff, 6));
    setOrientation(tiff, 5);
    writeFile(out / "transposed.heic", heicWithExif(picture, tiff, 5));
    writeFile(out / "grid.heic", gridHeic(quadrants(64, 64), 32, 60, 52));
    writeFile(out / "p3.avif", avifWithNclx(patches, 12, 13));
    writeFile(out / "bt709.avif", avifWithNclx(patches, 1, 1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_heif_fixtures: %s\n", e.what());
    return 1;
  }
  return 0;
}
