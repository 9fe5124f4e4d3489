// A source manager over a file descriptor and a destination manager over a
// callback, in the way of libjpeg's own stdio managers (jdatasrc.c,
// jdatadst.c), and the strip-by-strip transcoding loop on top of them. Each
// libjpeg call sequence runs in a function of its own whose locals are not
// changed after setjmp; what it fills lives in the caller's frame.
#include "platform/jpeg_stream.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/jpeg_errors.h"
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/file_read.h"

namespace tempoink {
namespace {

// Bytes read from the file, or given to the output, at a time.
constexpr std::size_t kChunk = std::size_t{64} << 10;
// Rows decoded and encoded at a time outside the changed rows.
constexpr int kStripRows = 16;

struct FdSource {
  jpeg_source_mgr pub;
  int fd = -1;
  off_t offset = 0;
  bool startOfFile = true;
  int readError = 0;
  uint8_t* buffer = nullptr;
  // When set, every byte read is kept here too (the file's head).
  std::vector<uint8_t>* kept = nullptr;
};

void initSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<FdSource*>(cinfo->src);
  ssize_t n;
  do {
    n = ::pread(src->fd, src->buffer, kChunk, src->offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    src->readError = errno;
    ERREXIT(cinfo, JERR_FILE_READ);
  }
  if (n == 0) {
    // As the library's own sources do: an empty file is an error; the end
    // of a file cut short is a warning (which the program treats as an
    // error) and a fake EOI marker.
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    src->offset += n;
    if (src->kept) src->kept->insert(src->kept->end(), src->buffer, src->buffer + n);
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
  src->startOfFile = false;
  return TRUE;
}

void skipSource(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<FdSource*>(cinfo->src);
  if (count <= 0) return;
  // Bytes that are kept are read; others are passed by.
  while (src->kept && static_cast<std::size_t>(count) > src->pub.bytes_in_buffer) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    fillSource(cinfo);
  }
  if (static_cast<std::size_t>(count) <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
    return;
  }
  src->offset += count - static_cast<off_t>(src->pub.bytes_in_buffer);
  src->pub.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

void attachSource(j_decompress_ptr cinfo, FdSource& src, int fd, uint8_t* buffer, std::vector<uint8_t>* kept) {
  src.pub.init_source = initSource;
  src.pub.fill_input_buffer = fillSource;
  src.pub.skip_input_data = skipSource;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = termSource;
  src.pub.next_input_byte = nullptr;
  src.pub.bytes_in_buffer = 0;
  src.fd = fd;
  src.buffer = buffer;
  src.kept = kept;
  cinfo->src = &src.pub;
}

struct OutputDestination {
  jpeg_destination_mgr pub;
  const JpegOutput* output = nullptr;
  uint8_t* buffer = nullptr;
  int writeError = 0;
  std::exception_ptr thrown;
};

void initDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<OutputDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kChunk;
}

// Hands bytes to the output; an output that fails (or throws: nothing may
// unwind through the library) ends the coding with the library's write error.
void deliver(j_compress_ptr cinfo, std::size_t size) {
  auto* dest = reinterpret_cast<OutputDestination*>(cinfo->dest);
  bool ok = false;
  try {
    ok = (*dest->output)(std::span<const uint8_t>(dest->buffer, size));
    if (!ok) dest->writeError = errno ? errno : EIO;
  } catch (...) {
    dest->thrown = std::current_exception();
  }
  if (!ok) ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean emptyDestination(j_compress_ptr cinfo) {
  deliver(cinfo, kChunk);
  initDestination(cinfo);
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  const std::size_t used = kChunk - cinfo->dest->free_in_buffer;
  if (used > 0) deliver(cinfo, used);
}

void attachDestination(j_compress_ptr cinfo, OutputDestination& dest, const JpegOutput* output, uint8_t* buffer) {
  dest.pub.init_destination = initDestination;
  dest.pub.empty_output_buffer = emptyDestination;
  dest.pub.term_destination = termDestination;
  dest.output = output;
  dest.buffer = buffer;
  cinfo->dest = &dest.pub;
}

// Reads the header of the file at fd, keeping the bytes read.
bool readHead(int fd, JpegLayout* layout, std::vector<uint8_t>* head, std::string* message) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  FdSource src;
  std::vector<uint8_t> buffer(kChunk);
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    *message = err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  attachSource(&cinfo, src, fd, buffer.data(), head);
  jpeg_read_header(&cinfo, TRUE);
  FillJpegLayout(cinfo, *layout);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool decodeFile(int fd, Bitmap* out, std::string* message) {
  FdSource src;
  std::vector<uint8_t> buffer(kChunk);
  return DecodeJpegInto([&](j_decompress_ptr cinfo) { attachSource(cinfo, src, fd, buffer.data(), nullptr); }, 1, out,
                        message);
}

// The decoder and the encoder of one transcoding, and everything they work
// in: all of it in the caller's frame.
struct Transcoding {
  JpegErrorManager err;
  jpeg_decompress_struct in;
  jpeg_compress_struct out;
  FdSource src;
  OutputDestination dest;
  std::vector<uint8_t> input = std::vector<uint8_t>(kChunk), output = std::vector<uint8_t>(kChunk);
  // The strip, the changed rows of the batch under way (`batch` rows at
  // most), and row pointers for the tallest of them.
  Bitmap strip, band;
  int batch = 0;
  std::vector<JSAMPROW> rows;
  int top = 0, bottom = 0;
  std::exception_ptr changeFailed;
};

void readRows(j_decompress_ptr in, Transcoding* t, Bitmap& into, int count) {
  for (int i = 0; i < count; ++i) t->rows[static_cast<std::size_t>(i)] = into.ScanLine(i);
  int done = 0;
  while (done < count) {
    const JDIMENSION n = jpeg_read_scanlines(in, t->rows.data() + done, static_cast<JDIMENSION>(count - done));
    if (n == 0) ERREXIT(in, JERR_BAD_STATE);  // a source that never suspends always gives rows
    done += static_cast<int>(n);
  }
}

void writeRows(j_compress_ptr out, Transcoding* t, int count) {
  int done = 0;
  while (done < count)
    done += static_cast<int>(jpeg_write_scanlines(out, t->rows.data() + done, static_cast<JDIMENSION>(count - done)));
}

bool transcode(Transcoding* t, const JpegFile* file, int quality, ChromaSampling sampling, const RowChange* change,
               std::string* message) {
  AttachJpegErrors(t->err, reinterpret_cast<j_common_ptr>(&t->in));
  AttachJpegErrors(t->err, reinterpret_cast<j_common_ptr>(&t->out));
  if (setjmp(t->err.jump)) {
    jpeg_destroy_decompress(&t->in);
    jpeg_destroy_compress(&t->out);
    *message = t->err.message;
    return false;
  }
  jpeg_create_decompress(&t->in);
  jpeg_create_compress(&t->out);
  attachSource(&t->in, t->src, file->Descriptor(), t->input.data(), nullptr);
  jpeg_read_header(&t->in, TRUE);
  t->in.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&t->in);
  const int width = static_cast<int>(t->in.output_width), height = static_cast<int>(t->in.output_height);
  if (width != t->strip.Width() || height != file->Height()) {
    jpeg_destroy_decompress(&t->in);
    jpeg_destroy_compress(&t->out);
    *message = "unexpected output size";
    return false;
  }
  // The encoder exactly as EncodeJpegBuffer sets it up.
  attachDestination(&t->out, t->dest, t->dest.output, t->output.data());
  SetUpJpegEncoder(t->out, width, height, quality, sampling);
  jpeg_start_compress(&t->out, TRUE);

  while (static_cast<int>(t->in.output_scanline) < height) {
    const int y = static_cast<int>(t->in.output_scanline);
    if (y >= t->top && y < t->bottom) {
      // The changed rows, a batch at a time; the last, shorter batch in a
      // buffer of its own size, made once the batches before it are done.
      const int count = std::min(t->batch, t->bottom - y);
      Bitmap& band = t->band;
      try {
        if (band.Height() != count) {
          band = Bitmap();
          band = Bitmap(width, count, 24, false);
        }
      } catch (...) {
        t->changeFailed = std::current_exception();
        jpeg_destroy_decompress(&t->in);
        jpeg_destroy_compress(&t->out);
        return false;
      }
      readRows(&t->in, t, band, count);
      try {
        change->change(band, y);
      } catch (...) {
        t->changeFailed = std::current_exception();
        jpeg_destroy_decompress(&t->in);
        jpeg_destroy_compress(&t->out);
        return false;
      }
      for (int i = 0; i < band.Height(); ++i) t->rows[static_cast<std::size_t>(i)] = band.ScanLine(i);
      writeRows(&t->out, t, band.Height());
    } else {
      const int end = y < t->top ? t->top : height;
      const int count = std::min(kStripRows, end - y);
      readRows(&t->in, t, t->strip, count);
      writeRows(&t->out, t, count);
    }
  }
  // The rest of the file is read first: a fault after the last row fails
  // the save before the encoder's last bytes are out.
  jpeg_finish_decompress(&t->in);
  jpeg_finish_compress(&t->out);
  jpeg_destroy_decompress(&t->in);
  jpeg_destroy_compress(&t->out);
  return true;
}

}  // namespace

JpegFile JpegFile::Open(const std::string& path) {
  std::size_t size = 0;
  return FromDescriptor(OpenJpegFile(path, size));
}

JpegFile JpegFile::FromDescriptor(int fd) {
  JpegFile file;
  file.m_fd = fd;  // closed by the destructor, also when this throws
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw JpegError("cannot read the photo file");
  file.m_size = static_cast<std::size_t>(st.st_size);
  file.m_snapshot = SnapshotOf(st);
  if (file.m_size == 0) throw JpegError("Empty input file");
  std::string message;
  if (!readHead(fd, &file.m_layout, &file.m_head, &message)) throw JpegError(message);
  if (!Bitmap::SizeAllowed(file.Width(), file.Height()))
    throw JpegError("image size " + std::to_string(file.Width()) + " x " + std::to_string(file.Height()) +
                    " is not supported");
  return file;
}

JpegFile::JpegFile(JpegFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_size(other.m_size),
      m_layout(other.m_layout),
      m_head(std::move(other.m_head)),
      m_snapshot(std::move(other.m_snapshot)) {}

JpegFile& JpegFile::operator=(JpegFile&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_size = other.m_size;
    m_layout = other.m_layout;
    m_head = std::move(other.m_head);
    m_snapshot = std::move(other.m_snapshot);
  }
  return *this;
}

JpegFile::~JpegFile() {
  if (m_fd >= 0) ::close(m_fd);
}

Bitmap JpegFile::Decode() const {
  Bitmap out(Width(), Height(), 24, false);
  std::string message;
  if (!decodeFile(m_fd, &out, &message)) throw JpegError(message);
  return out;
}

std::vector<uint8_t> JpegFile::ReadAt(std::size_t offset, std::size_t size) const {
  std::vector<uint8_t> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(m_fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw JpegError(std::string("cannot read the photo file: ") + std::generic_category().message(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool CanRecodeInStrips(const JpegLayout& layout) {
  return layout.singleScan &&
         (layout.colour == JpegColour::Grey || layout.colour == JpegColour::YCbCr || layout.colour == JpegColour::Rgb);
}

void RecodeJpegInStrips(const JpegFile& file, int quality, ChromaSampling sampling, const RowChange& rows,
                        const JpegOutput& output) {
  Transcoding t;
  t.dest.output = &output;
  const int width = file.Width(), height = file.Height();
  t.strip = Bitmap(width, std::min(kStripRows, std::max(1, height)), 24, false);
  int tallest = t.strip.Height();
  if (rows.change) {
    t.top = std::clamp(rows.top, 0, height);
    t.bottom = std::clamp(rows.bottom, t.top, height);
  }
  const int changed = t.bottom - t.top;
  if (changed > 0) {
    const int batch = rows.maxRows > 0 ? std::min(rows.maxRows, changed) : changed;
    t.batch = batch;
    tallest = std::max(tallest, batch);
  }
  t.rows.resize(static_cast<std::size_t>(tallest));
  std::string message;
  if (transcode(&t, &file, quality, sampling, &rows, &message)) return;
  if (t.changeFailed) std::rethrow_exception(t.changeFailed);
  if (t.dest.thrown) std::rethrow_exception(t.dest.thrown);
  if (t.dest.writeError) throw std::system_error(t.dest.writeError, std::generic_category(), message);
  if (t.src.readError) throw JpegError(message + ": " + std::generic_category().message(t.src.readError));
  throw JpegError(message);
}

}  // namespace tempoink
