#pragma once
// The error manager every libjpeg object of the program uses: errors, and
// the warnings that mean picture data is missing or wrong, jump back to the
// call that started the work with the library's message; the library never
// ends the process. Include after <cstdio> and <jpeglib.h>.

#include <csetjmp>

namespace tempoink {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Makes `manager` the error manager of cinfo (several objects may share one).
void AttachJpegErrors(JpegErrorManager& manager, j_common_ptr cinfo);

// The components' quantisation tables exist and hold no zero: a decoder
// takes them (it multiplies by them); an encoder divides by them.
bool JpegTablesUsable(const jpeg_decompress_struct& info);

}  // namespace tempoink
