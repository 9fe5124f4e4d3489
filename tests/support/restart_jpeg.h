#pragma once
// Photos with restart markers, as cameras write them for robustness, made
// with libjpeg's own encoder. Include after <cstdio> and <jpeglib.h>.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bitmap.h"

namespace tempoink::test {

// A 24-bit bitmap encoded at quality 90 with a restart marker every
// `restart` MCUs, the given luma sampling (2, 2 for 4:2:0), and optimised
// Huffman tables (which hold only the symbols the photo uses) when asked.
inline std::vector<uint8_t> EncodeWithRestarts(const Bitmap& b, int restart, int h = 2, int v = 2,
                                               bool optimize = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(b.Width());
  cinfo.image_height = static_cast<JDIMENSION>(b.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.comp_info[0].h_samp_factor = h;
  cinfo.comp_info[0].v_samp_factor = v;
  cinfo.restart_interval = static_cast<unsigned>(restart);
  cinfo.optimize_coding = optimize;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(b.ScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace tempoink::test
