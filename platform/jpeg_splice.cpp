// The restart-interval splice. An interleaved scan codes its MCUs in raster
// order whatever the frame's width, and each restart interval starts its
// DC prediction afresh; so the intervals to change, put side by side one to
// an MCU row, make a JPEG of their own (the photo's tables, a frame Ri MCUs
// wide, the same restart interval) that libjpeg reads as coefficients and
// writes back, interval for interval. Its blocks under the region go
// through the whole-picture path's restamping step; the Huffman symbols its
// blocks then need are checked against the photo's tables before it is
// written with them (libjpeg's encoder would write a missing code as
// nothing at all).
//
// Markers (ITU T.81 B.1.1): FF xx, then for all but the standalone ones
// (SOI D8, EOI D9, RST0..7 D0..D7, TEM 01) a 16-bit big-endian length that
// counts itself. In scan data an FF byte is followed by 00 (a stuffed FF) or
// begins a marker; FF fill bytes may stand before a marker. SOFn: length,
// precision (1), height (2), width (2), Nf, Nf x (id, HV, Tq). DRI: length,
// Ri (2). SOS: length, Ns, Ns x (id, TdTa), Ss, Se, AhAl.
#include "platform/jpeg_splice.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/jpeg_errors.h"
#include "platform/jpeg_restamp.h"
#include "platform/pixel_buffer.h"
// clang-format on

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace tempoink {
namespace {

constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDht = 0xC4, kDri = 0xDD, kSof0 = 0xC0,
                  kSof1 = 0xC1, kCom = 0xFE, kRst0 = 0xD0, kApp0 = 0xE0, kApp15 = 0xEF;
constexpr int kMaxDimension = 65500;  // JPEG_MAX_DIMENSION

// SOI and the JFIF segment libjpeg's encoder writes with its defaults
// (version 1.01, no density unit, 1:1, no thumbnail).
constexpr uint8_t kOpening[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                  0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

struct Segment {
  uint8_t marker;
  std::size_t offset, size;  // marker and length bytes included
};

// Bytes [begin, end) of the scan data.
struct Span {
  std::size_t begin, end;
};

uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// The segments from SOI through SOS that a restamped stream carries (tables,
// frame, restart interval, scan header), and where the scan data begins.
// False for anything a baseline single-scan stream does not hold.
bool readSegments(std::span<const uint8_t> b, std::vector<Segment>* kept, std::size_t* scanStart) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != kSoi) return false;
  std::size_t at = 2;
  for (;;) {
    if (at >= b.size() || b[at] != 0xFF) return false;
    while (at + 1 < b.size() && b[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 3 >= b.size()) return false;
    const uint8_t marker = b[at + 1];
    const std::size_t size = 2 + static_cast<std::size_t>(be16(b, at + 2));
    if (size < 4 || size > b.size() - at) return false;
    if (marker == kDqt || marker == kDht || marker == kDri || marker == kSof0 || marker == kSof1 || marker == kSos)
      kept->push_back({marker, at, size});
    else if (!(marker >= kApp0 && marker <= kApp15) && marker != kCom)
      return false;  // another frame type, arithmetic conditioning, a stray marker
    at += size;
    if (marker == kSos) {
      *scanStart = at;
      return true;
    }
  }
}

// Cuts scan data into its restart intervals; the data ends at EOI, which
// must follow the last one. False for markers out of their order, or
// anything else in the data.
bool cutIntervals(std::span<const uint8_t> b, std::size_t start, std::vector<Span>* intervals) {
  std::size_t begin = start, at = start;
  for (;;) {
    const void* found = std::memchr(b.data() + at, 0xFF, b.size() - at);
    if (!found) return false;
    const std::size_t ff = static_cast<std::size_t>(static_cast<const uint8_t*>(found) - b.data());
    std::size_t code = ff + 1;
    while (code < b.size() && b[code] == 0xFF) ++code;
    if (code >= b.size()) return false;
    const uint8_t marker = b[code];
    if (marker == 0x00 && code == ff + 1) {
      at = code + 1;  // a stuffed FF
      continue;
    }
    if (marker >= kRst0 && marker <= kRst0 + 7) {
      if (marker != kRst0 + intervals->size() % 8) return false;
      intervals->push_back({begin, ff});
      begin = at = code + 1;
      continue;
    }
    if (marker != kEoi) return false;
    intervals->push_back({begin, ff});
    return true;
  }
}

// The photo as the splice sees it.
struct Stream {
  std::span<const uint8_t> bytes;
  std::vector<Segment> segments;
  std::vector<Span> intervals;
  int mcuW = 0, mcuH = 0, mcusPerRow = 0, mcuRows = 0, restart = 0;
};

// Reads the header with libjpeg (which checks what the walker does not) and
// the layout of the scan.
bool readStream(std::span<const uint8_t> bytes, Stream* s, std::string* message) {
  std::size_t scanStart = 0;
  if (!readSegments(bytes, &s->segments, &scanStart)) return false;
  jpeg_decompress_struct info;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&info));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    *message = err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool fits = !info.progressive_mode && !info.arith_code && info.data_precision == 8 &&
                    info.num_components == 3 && info.comps_in_scan == 3 && info.jpeg_color_space == JCS_YCbCr &&
                    info.restart_interval > 0 && JpegTablesUsable(info) &&
                    static_cast<std::size_t>(info.src->next_input_byte - bytes.data()) == scanStart;
  s->bytes = bytes;
  s->mcuW = DCTSIZE * info.max_h_samp_factor;
  s->mcuH = DCTSIZE * info.max_v_samp_factor;
  s->mcusPerRow = static_cast<int>((info.image_width + s->mcuW - 1) / s->mcuW);
  s->mcuRows = static_cast<int>((info.image_height + s->mcuH - 1) / s->mcuH);
  s->restart = static_cast<int>(info.restart_interval);
  jpeg_destroy_decompress(&info);
  if (!fits || static_cast<int64_t>(s->restart) * s->mcuW > kMaxDimension) return false;
  if (!cutIntervals(bytes, scanStart, &s->intervals)) return false;
  const int64_t mcus = static_cast<int64_t>(s->mcusPerRow) * s->mcuRows;
  return static_cast<int64_t>(s->intervals.size()) == (mcus + s->restart - 1) / s->restart;
}

// Intervals of one length, side by side one to a row of a JPEG of their own.
struct Group {
  int mcus = 0;                   // MCUs in each interval
  std::vector<int> intervals;     // which, top row first
  std::vector<uint8_t> stream;    // the JPEG they make
  jpeg_decompress_struct info{};  // reading it, with its coefficients
  jvirt_barray_ptr* arrays = nullptr;
  bool open = false;
  std::vector<uint8_t> written;                   // the group written again
  std::vector<std::span<const uint8_t>> encoded;  // each interval's new bytes in it
  ~Group() {
    if (open) jpeg_destroy_decompress(&info);
  }
};

void put(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void buildGroupStream(const Stream& s, Group& g) {
  std::vector<uint8_t>& out = g.stream;
  const int count = static_cast<int>(g.intervals.size());
  std::size_t size = 4 + 2 * static_cast<std::size_t>(count);
  for (const Segment& seg : s.segments) size += seg.size;
  for (const int k : g.intervals)
    size += s.intervals[static_cast<std::size_t>(k)].end - s.intervals[static_cast<std::size_t>(k)].begin;
  out.reserve(size);
  out = {0xFF, kSoi};
  for (const Segment& seg : s.segments) {
    const std::span<const uint8_t> bytes = s.bytes.subspan(seg.offset, seg.size);
    if (seg.marker == kDri && count == 1) continue;  // one interval, no markers
    const std::size_t at = out.size();
    put(out, bytes);
    if (seg.marker == kSof0 || seg.marker == kSof1) {
      const int height = count * s.mcuH, width = g.mcus * s.mcuW;
      out[at + 5] = static_cast<uint8_t>(height >> 8), out[at + 6] = static_cast<uint8_t>(height);
      out[at + 7] = static_cast<uint8_t>(width >> 8), out[at + 8] = static_cast<uint8_t>(width);
    }
  }
  for (int j = 0; j < count; ++j) {
    const Span& data = s.intervals[static_cast<std::size_t>(g.intervals[static_cast<std::size_t>(j)])];
    put(out, s.bytes.subspan(data.begin, data.end - data.begin));
    if (j + 1 < count) out.insert(out.end(), {0xFF, static_cast<uint8_t>(kRst0 + j % 8)});
  }
  out.insert(out.end(), {0xFF, kEoi});
}

// Where restart intervals are MCU rows, a group is a band of the picture,
// and the pass that reads its coefficients can decode the region's pixels.
struct BandPixels {
  PixelRect region;  // in the picture
  Bitmap* into;      // the region's pixels
  int mcuHeight;
  std::vector<uint8_t> row;  // one decoded row
};

// Reads the group's coefficients; with `band`, also decodes its rows inside
// the region into the region's pixels, in the same pass over its data.
bool openGroup(JpegErrorManager* err, Group* g, BandPixels* band, std::string* message) {
  AttachJpegErrors(*err, reinterpret_cast<j_common_ptr>(&g->info));
  if (setjmp(err->jump)) {
    *message = err->message;
    return false;
  }
  jpeg_create_decompress(&g->info);
  g->open = true;
  jpeg_mem_src(&g->info, g->stream.data(), static_cast<unsigned long>(g->stream.size()));
  jpeg_read_header(&g->info, TRUE);
  if (band) {
    // Buffered-image mode keeps the coefficients it decodes for
    // jpeg_read_coefficients after the output pass (libjpeg.txt).
    g->info.buffered_image = TRUE;
    g->info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&g->info);
    jpeg_start_output(&g->info, g->info.input_scan_number);
    const PixelRect& r = band->region;
    JDIMENSION x = static_cast<JDIMENSION>(r.x), width = static_cast<JDIMENSION>(r.width);
    jpeg_crop_scanline(&g->info, &x, &width);
    band->row.resize(static_cast<std::size_t>(width) * 3);
    while (g->info.output_scanline < g->info.output_height) {
      const int out = static_cast<int>(g->info.output_scanline);
      JSAMPROW row = band->row.data();
      jpeg_read_scanlines(&g->info, &row, 1);
      const int y =
          g->intervals[static_cast<std::size_t>(out / band->mcuHeight)] * band->mcuHeight + out % band->mcuHeight - r.y;
      if (y >= 0 && y < r.height)
        std::memcpy(band->into->ScanLine(y), row + 3 * (r.x - static_cast<int>(x)),
                    static_cast<std::size_t>(r.width) * 3);
    }
    jpeg_finish_output(&g->info);
  }
  g->arrays = jpeg_read_coefficients(&g->info);
  return true;
}

// The symbols a Huffman table codes.
std::bitset<256> symbolsOf(const JHUFF_TBL* table) {
  std::bitset<256> symbols;
  if (!table) return symbols;
  int count = 0;
  for (int length = 1; length <= 16; ++length) count += table->bits[length];
  for (int i = 0; i < count && i < 256; ++i) symbols.set(table->huffval[i]);
  return symbols;
}

// An encoder of the group's coefficients with the photo's Huffman tables.
void setUpEncoder(jpeg_compress_struct* enc, Group* g, const Stream* s) {
  jpeg_copy_critical_parameters(&g->info, enc);
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    for (const bool dc : {true, false}) {
      JHUFF_TBL* from = dc ? g->info.dc_huff_tbl_ptrs[t] : g->info.ac_huff_tbl_ptrs[t];
      JHUFF_TBL*& to = dc ? enc->dc_huff_tbl_ptrs[t] : enc->ac_huff_tbl_ptrs[t];
      if (!from) continue;
      if (!to) to = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(enc));
      std::memcpy(to->bits, from->bits, sizeof to->bits);
      std::memcpy(to->huffval, from->huffval, sizeof to->huffval);
    }
  }
  for (int ci = 0; ci < enc->num_components; ++ci) {
    enc->comp_info[ci].dc_tbl_no = g->info.comp_info[ci].dc_tbl_no;
    enc->comp_info[ci].ac_tbl_no = g->info.comp_info[ci].ac_tbl_no;
  }
  enc->restart_interval = g->intervals.size() > 1 ? static_cast<unsigned>(s->restart) : 0;
}

// Coefficients in zigzag order: their index in a block (natural order).
constexpr int kZigzag[DCTSIZE2] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

int magnitudeBits(int v) { return static_cast<int>(std::bit_width(static_cast<unsigned>(v < 0 ? -v : v))); }

// Symbols of the Huffman tables, by table number.
using SymbolSets = std::array<std::bitset<256>, NUM_HUFF_TBLS>;

// Whether the photo's tables code every symbol the group's blocks need
// (ITU T.81 F.1.2: a DC difference's size category; an AC run and size,
// ZRL for 16 zeros, EOB), in the order the scan codes them: MCU by MCU,
// each component's blocks row by row, the DC prediction afresh at each
// interval. Blocks the region leaves alone are checked too: damaged data can
// decode to coefficients that the photo's own tables cannot code again (a
// run past the end of a block, a symbol the decoder takes for an end).
bool tablesCover(JpegErrorManager* err, Group* g, bool* covered, std::string* message) {
  jpeg_decompress_struct& info = g->info;
  if (setjmp(err->jump)) {
    *message = err->message;
    return false;
  }
  SymbolSets dc, ac;
  // A table with every run and size of a coefficient up to 10 bits (as the
  // standard tables that cameras use have) codes any block whose AC
  // coefficients fit in 10 bits: those need no walk in zigzag order.
  std::array<bool, NUM_HUFF_TBLS> everyAc{};
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    const std::bitset<256> have = symbolsOf(info.ac_huff_tbl_ptrs[t]);
    bool all = have[0x00] && have[0xF0];
    for (int run = 0; run < 16 && all; ++run)
      for (int size = 1; size <= 10 && all; ++size) all = have[static_cast<std::size_t>(run << 4 | size)];
    everyAc[static_cast<std::size_t>(t)] = all;
  }
  const int count = static_cast<int>(g->intervals.size());
  for (int row = 0; row < count; ++row) {
    JBLOCKARRAY rows[MAX_COMPS_IN_SCAN];
    int prediction[MAX_COMPS_IN_SCAN] = {};
    for (int ci = 0; ci < info.comps_in_scan; ++ci) {
      const jpeg_component_info* c = info.cur_comp_info[ci];
      rows[ci] = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), g->arrays[c->component_index],
                                                 static_cast<JDIMENSION>(row * c->v_samp_factor),
                                                 static_cast<JDIMENSION>(c->v_samp_factor), FALSE);
    }
    for (int mcu = 0; mcu < g->mcus; ++mcu) {
      for (int ci = 0; ci < info.comps_in_scan; ++ci) {
        const jpeg_component_info* c = info.cur_comp_info[ci];
        for (int y = 0; y < c->v_samp_factor; ++y)
          for (int x = 0; x < c->h_samp_factor; ++x) {
            const JCOEF* block = rows[ci][y][mcu * c->h_samp_factor + x];
            dc[c->dc_tbl_no].set(static_cast<std::size_t>(std::min(255, magnitudeBits(block[0] - prediction[ci]))));
            prediction[ci] = block[0];
            if (everyAc[static_cast<std::size_t>(c->ac_tbl_no)]) {
              int widest = 0;
              for (int k = 1; k < DCTSIZE2; ++k) widest = std::max(widest, std::abs(static_cast<int>(block[k])));
              if (widest < 1024) continue;
            }
            int run = 0;
            for (int k = 1; k < DCTSIZE2; ++k) {
              const int v = block[kZigzag[k]];
              if (v == 0) {
                ++run;
                continue;
              }
              for (; run > 15; run -= 16) ac[c->ac_tbl_no].set(0xF0);
              ac[c->ac_tbl_no].set(static_cast<std::size_t>(std::min(255, run << 4 | magnitudeBits(v))));
              run = 0;
            }
            if (run > 0) ac[c->ac_tbl_no].set(0x00);
          }
      }
    }
  }
  *covered = true;
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    const std::bitset<256> haveDc = symbolsOf(info.dc_huff_tbl_ptrs[t]), haveAc = symbolsOf(info.ac_huff_tbl_ptrs[t]);
    if ((dc[t] & ~haveDc).any() || (ac[t] & ~haveAc).any()) *covered = false;
  }
  return true;
}

bool encodeGroup(JpegErrorManager* err, Group* g, const Stream* s, std::string* message) {
  jpeg_compress_struct enc;
  // Room for about what it read, so the library seldom grows the buffer.
  unsigned long size = static_cast<unsigned long>(g->stream.size() + g->stream.size() / 8 + 65536);
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size));
  unsigned char* const initial = buffer;
  if (!buffer) {
    *message = "out of memory";
    return false;
  }
  AttachJpegErrors(*err, reinterpret_cast<j_common_ptr>(&enc));
  if (setjmp(err->jump)) {
    *message = err->message;
    jpeg_destroy_compress(&enc);
    if (buffer != initial) std::free(buffer);
    std::free(initial);
    return false;
  }
  jpeg_create_compress(&enc);
  jpeg_mem_dest(&enc, &buffer, &size);
  setUpEncoder(&enc, g, s);
  jpeg_write_coefficients(&enc, g->arrays);
  jpeg_finish_compress(&enc);
  jpeg_destroy_compress(&enc);
  g->written.assign(buffer, buffer + size);
  if (buffer != initial) std::free(buffer);
  std::free(initial);
  return true;
}

// The new bytes of each interval of the group, in its stream written again.
bool cutEncoded(Group* g) {
  std::vector<Segment> segments;
  std::size_t scanStart = 0;
  std::vector<Span> pieces;
  const std::span<const uint8_t> stream = g->written;
  if (!readSegments(stream, &segments, &scanStart) || !cutIntervals(stream, scanStart, &pieces)) return false;
  if (pieces.size() != g->intervals.size()) return false;
  for (const Span& p : pieces) g->encoded.push_back(stream.subspan(p.begin, p.end - p.begin));
  return true;
}

}  // namespace

std::optional<SplicedJpeg> SpliceRestartIntervals(std::span<const uint8_t> jpeg, const PixelRect& region,
                                                  const std::function<void(Bitmap&)>& change) {
  JpegErrorManager err;  // outlives the groups' decoders
  Stream s;
  std::string message;
  if (!readStream(jpeg, &s, &message)) return std::nullopt;
  const int total = s.mcusPerRow * s.mcuRows;

  // The region's MCUs, and the intervals they lie in.
  std::map<int, std::pair<Group*, int>> where;  // interval -> its group and row there
  std::vector<std::unique_ptr<Group>> groups;
  int mx0 = 0, my0 = 0, mw = 0, mh = 0;
  if (region.width > 0 && region.height > 0) {
    if (region.x % s.mcuW || region.y % s.mcuH) throw JpegError("the region is not aligned to MCUs");
    mx0 = region.x / s.mcuW, my0 = region.y / s.mcuH;
    mw = (region.width + s.mcuW - 1) / s.mcuW, mh = (region.height + s.mcuH - 1) / s.mcuH;
    if (mx0 + mw > s.mcusPerRow || my0 + mh > s.mcuRows) throw JpegError("the region lies outside the picture");
    std::set<int> touched;
    for (int row = my0; row < my0 + mh; ++row)
      for (int m = row * s.mcusPerRow + mx0; m < row * s.mcusPerRow + mx0 + mw; m += 1) touched.insert(m / s.restart);
    // Full intervals in groups as tall as a frame may be; the last, shorter
    // one in a group of its own.
    const int rowsAtMost = kMaxDimension / s.mcuH;
    Group* open = nullptr;
    for (const int k : touched) {
      const int mcus = std::min(s.restart, total - k * s.restart);
      if (!open || open->mcus != mcus || static_cast<int>(open->intervals.size()) >= rowsAtMost) {
        groups.push_back(std::make_unique<Group>());
        open = groups.back().get();
        open->mcus = mcus;
      }
      where[k] = {open, static_cast<int>(open->intervals.size())};
      open->intervals.push_back(k);
    }
  }

  // Restart intervals one to an MCU row make every group a band of the
  // picture, whose pass over its data can decode the region's pixels too.
  const bool bands = s.restart == s.mcusPerRow && !groups.empty();
  Bitmap pixels;
  BandPixels band{region, &pixels, s.mcuH, {}};
  if (bands) pixels = Bitmap(region.width, region.height, 24, false);
  for (const auto& g : groups) {
    buildGroupStream(s, *g);
    if (!openGroup(&err, g.get(), bands ? &band : nullptr, &message)) throw JpegError(message);
  }
  if (!groups.empty()) {
    const jpeg_decompress_struct& like = groups.front()->info;
    // Box MCU (bx, by) lies in interval m / Ri, at column m % Ri of its row.
    auto each = [&](auto&& copy) {
      for (int by = 0; by < mh; ++by)
        for (int bx = 0; bx < mw; ++bx) {
          const int m = (my0 + by) * s.mcusPerRow + mx0 + bx;
          const auto& [group, row] = where.at(m / s.restart);
          copy(CoefficientArrays{reinterpret_cast<j_common_ptr>(&group->info), group->arrays}, m % s.restart, row, bx,
               by);
        }
    };
    if (!bands) {
      pixels = DecodeMcus(err, like, mw, mh, region.width, region.height, [&](CoefficientArrays part) {
        each([&](CoefficientArrays from, int x, int y, int bx, int by) {
          CopyMcu(from, x, y, part, bx, by, like.comp_info, like.num_components);
        });
      });
    }
    change(pixels);
    EncodeMcus(err, like, pixels, [&](CoefficientArrays part) {
      each([&](CoefficientArrays to, int x, int y, int bx, int by) {
        CopyMcu(part, bx, by, to, x, y, like.comp_info, like.num_components);
      });
    });
    for (const auto& g : groups) {
      bool covered = false;
      if (!tablesCover(&err, g.get(), &covered, &message)) throw JpegError(message);
      if (!covered) return std::nullopt;
      if (!encodeGroup(&err, g.get(), &s, &message)) throw JpegError(message);
      if (!cutEncoded(g.get())) throw JpegError("the re-encoded restart intervals do not match");
    }
  }

  // The new stream: the encoder's opening, the photo's tables, frame,
  // restart interval and scan header, the intervals and their markers.
  static constexpr uint8_t kMarkers[9][2] = {{0xFF, kRst0},     {0xFF, kRst0 + 1}, {0xFF, kRst0 + 2},
                                             {0xFF, kRst0 + 3}, {0xFF, kRst0 + 4}, {0xFF, kRst0 + 5},
                                             {0xFF, kRst0 + 6}, {0xFF, kRst0 + 7}, {0xFF, kEoi}};
  SplicedJpeg result;
  // The groups' streams written again hold the new intervals' bytes.
  for (const auto& g : groups) result.m_own.push_back(std::move(g->written));
  result.add(kOpening);
  for (const Segment& seg : s.segments) result.addSource(jpeg, seg.offset, seg.size);
  for (std::size_t k = 0; k < s.intervals.size(); ++k) {
    const auto found = where.find(static_cast<int>(k));
    if (found != where.end())
      result.add(found->second.first->encoded[static_cast<std::size_t>(found->second.second)]);
    else
      result.addSource(jpeg, s.intervals[k].begin, s.intervals[k].end - s.intervals[k].begin);
    // The source's own marker where it says the same, so that a run of
    // untouched intervals stays one run of the source.
    const uint8_t* marker = kMarkers[k + 1 < s.intervals.size() ? k % 8 : 8];
    const std::size_t end = s.intervals[k].end;
    if (jpeg[end] == marker[0] && jpeg[end + 1] == marker[1])
      result.addSource(jpeg, end, 2);
    else
      result.add(std::span<const uint8_t>(marker, 2));
  }
  return result;
}

void SplicedJpeg::add(std::span<const uint8_t> bytes) {
  m_pieces.push_back({bytes, false, 0});
  m_size += bytes.size();
}

void SplicedJpeg::addSource(std::span<const uint8_t> source, std::size_t offset, std::size_t size) {
  // A run that goes on where the last one ended makes one piece.
  if (!m_pieces.empty() && m_pieces.back().fromSource &&
      m_pieces.back().offset + m_pieces.back().bytes.size() == offset) {
    Piece& last = m_pieces.back();
    last.bytes = source.subspan(last.offset, last.bytes.size() + size);
  } else {
    m_pieces.push_back({source.subspan(offset, size), true, offset});
  }
  m_size += size;
}

bool SplicedJpeg::WriteTo(const std::function<bool(std::span<const uint8_t>)>& output,
                          const std::function<bool(std::size_t, std::size_t)>& sourceRun) const {
  for (const Piece& piece : m_pieces) {
    const bool ok = piece.fromSource && sourceRun ? sourceRun(piece.offset, piece.bytes.size()) : output(piece.bytes);
    if (!ok) return false;
  }
  return true;
}

std::vector<uint8_t> SplicedJpeg::Joined() const {
  std::vector<uint8_t> out;
  out.reserve(m_size);
  for (const Piece& piece : m_pieces) out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  return out;
}

EncodedJpeg SplicedJpeg::Encoded() const {
  // A photo's size: memory whose first touch costs few page faults.
  auto* out = static_cast<unsigned char*>(AllocateLarge(std::max<std::size_t>(m_size, 1)));
  if (!out) throw std::bad_alloc();
  std::size_t at = 0;
  for (const Piece& piece : m_pieces) {
    std::memcpy(out + at, piece.bytes.data(), piece.bytes.size());
    at += piece.bytes.size();
  }
  return EncodedJpeg(out, m_size);
}

}  // namespace tempoink
