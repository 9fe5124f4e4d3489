#pragma once
// The error manager every libjpeg object of the program uses: errors, and
// the warnings that mean picture data is missing or wrong, jump back to the
// call that started the work with the library's message; the library never
// ends the process. Include after <cstdio> and <jpeglib.h>.

#include <csetjmp>
#include <functional>
#include <string>

#include "platform/jpeg_codec.h"

namespace tempoink {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Makes `manager` the error manager of cinfo (several objects may share one).
void AttachJpegErrors(JpegErrorManager& manager, j_common_ptr cinfo);

// The layout of the stream whose header cinfo has read.
void FillJpegLayout(const jpeg_decompress_struct& cinfo, JpegLayout& layout);

// Decodes the stream that `attach` gives a fresh decoder (its source
// manager) into `out`, already of the output's size, as 24-bit pixels at
// 1/scale (CMYK and YCCK made RGB). False with the library's message.
bool DecodeJpegInto(const std::function<void(j_decompress_ptr)>& attach, int scale, Bitmap* out, std::string* message);

// Sets up a compressor whose destination is attached for a picture of
// width x height 24-bit BGR rows: the library's defaults (baseline, YCbCr,
// JFIF APP0 after SOI) at `quality` and `sampling` (Other: 4:2:0).
void SetUpJpegEncoder(jpeg_compress_struct& cinfo, int width, int height, int quality, ChromaSampling sampling);

// The components' quantisation tables exist and hold no zero: a decoder
// takes them (it multiplies by them); an encoder divides by them.
bool JpegTablesUsable(const jpeg_decompress_struct& info);

}  // namespace tempoink
