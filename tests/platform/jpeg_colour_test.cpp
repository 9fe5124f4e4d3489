// The colours and chroma sampling of JPEG streams: told from the header,
// decoded to RGB whatever the stream stores, kept by the encoder on request.
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>

#include "platform/jpeg_errors.h"
// clang-format on

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

#include "platform/jpeg_codec.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/test_files.h"

namespace tempoink {
namespace {

using namespace test;

double meanDifference(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / (a.Width() * 3.0 * a.Height());
}

// A BGR bitmap as four-channel ink (black as far as the brightest channel
// leaves room, the colours for the rest: R = (1 - C)(1 - K)), stored inverted
// as Adobe's writers do, or as it is.
std::vector<JSAMPLE> cmykRow(const Bitmap& b, int y, bool inverted) {
  std::vector<JSAMPLE> row;
  const uint8_t* p = b.ScanLine(y);
  for (int x = 0; x < b.Width(); ++x) {
    const int r = p[3 * x + 2], g = p[3 * x + 1], bl = p[3 * x];
    const int top = std::max({r, g, bl});
    const int k = 255 - top;
    auto ink = [&](int v) { return top == 0 ? 0 : 255 - (v * 255 + top / 2) / top; };
    for (int v : {ink(r), ink(g), ink(bl), k}) row.push_back(static_cast<JSAMPLE>(inverted ? 255 - v : v));
  }
  return row;
}

// Encodes in a colour space the program never writes. `adobe`: with Adobe's
// APP14 segment (and inverted CMYK).
std::vector<uint8_t> encodeIn(const Bitmap& b, J_COLOR_SPACE space, bool adobe) {
  jpeg_compress_struct c;
  JpegErrorManager err;
  AttachJpegErrors(err, reinterpret_cast<j_common_ptr>(&c));
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    ADD_FAILURE() << err.message;
    return {};
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
  c.image_width = static_cast<JDIMENSION>(b.Width());
  c.image_height = static_cast<JDIMENSION>(b.Height());
  c.input_components = cmyk ? 4 : 3;
  c.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, space);
  c.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < b.Height(); ++y) {
    std::vector<JSAMPLE> row =
        cmyk ? cmykRow(b, y, adobe) : std::vector<JSAMPLE>(b.ScanLine(y), b.ScanLine(y) + 3 * b.Width());
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

struct ColourCase {
  const char* name;
  J_COLOR_SPACE space;
  bool adobe;
  JpegColour colour;
};

class AStoredColourSpace : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AStoredColourSpace, IsToldAndDecodedToThePicturesColours) {
  const ColourCase& c = GetParam();
  const Bitmap picture = GradientBitmap(41, 35);
  const JpegImage image = JpegImage::FromBytes(encodeIn(picture, c.space, c.adobe));
  EXPECT_EQ(image.Layout().colour, c.colour);
  EXPECT_EQ(image.Layout().ycbcr, c.colour == JpegColour::YCbCr);
  EXPECT_EQ(image.Layout().sampling, c.colour == JpegColour::YCbCr ? ChromaSampling::S420 : ChromaSampling::Other);
  const Bitmap decoded = image.Decode();
  EXPECT_LT(meanDifference(decoded, picture), 3.0);
  // At a reduced scale too (the view's path).
  EXPECT_EQ(image.Decode(2).Width(), 21);
}

INSTANTIATE_TEST_SUITE_P(Spaces, AStoredColourSpace,
                         ::testing::Values(ColourCase{"YCbCr", JCS_YCbCr, false, JpegColour::YCbCr},
                                           ColourCase{"Rgb", JCS_RGB, false, JpegColour::Rgb},
                                           ColourCase{"AdobeCmyk", JCS_CMYK, true, JpegColour::Cmyk},
                                           ColourCase{"PlainCmyk", JCS_CMYK, false, JpegColour::Cmyk},
                                           ColourCase{"AdobeYcck", JCS_YCCK, true, JpegColour::Ycck}),
                         [](const auto& info) { return info.param.name; });

TEST(AStoredColourSpace, IsReadFromFilesOtherWritersMade) {
  // PIL's CMYK (Adobe's inverted form) and cjpeg's RGB, of a picture with a
  // red block in its top-left corner.
  for (const char* name : {"metadata/cmyk-adobe.jpg", "metadata/rgb.jpg"}) {
    const Bitmap b = JpegImage::FromBytes(TestData(name)).Decode();
    const uint8_t* red = b.ScanLine(2) + 3 * 2;
    EXPECT_GT(red[2], 200) << name;
    EXPECT_LT(red[1], 60) << name;
    EXPECT_LT(red[0], 60) << name;
  }
  EXPECT_EQ(ReadJpegLayout(TestData("metadata/cmyk-adobe.jpg")).colour, JpegColour::Cmyk);
  EXPECT_EQ(ReadJpegLayout(TestData("metadata/rgb.jpg")).colour, JpegColour::Rgb);
  EXPECT_EQ(ReadJpegLayout(TestData("lossless/grey.jpg")).colour, JpegColour::Grey);
}

TEST(AChromaSampling, IsReadFromTheFrame) {
  EXPECT_EQ(ReadJpegLayout(TestData("lossless/s444.jpg")).sampling, ChromaSampling::S444);
  EXPECT_EQ(ReadJpegLayout(TestData("lossless/s422.jpg")).sampling, ChromaSampling::S422);
  EXPECT_EQ(ReadJpegLayout(TestData("lossless/s420.jpg")).sampling, ChromaSampling::S420);
  EXPECT_EQ(ReadJpegLayout(TestData("lossless/grey.jpg")).sampling, ChromaSampling::Other);
}

TEST(AChromaSampling, IsWhatTheEncoderIsAskedFor) {
  const Bitmap picture = GradientBitmap(35, 39);
  for (ChromaSampling s :
       {ChromaSampling::S420, ChromaSampling::S422, ChromaSampling::S440, ChromaSampling::S444, ChromaSampling::S411}) {
    const std::vector<uint8_t> bytes = EncodeJpeg(picture, 90, s);
    EXPECT_EQ(ReadJpegLayout(bytes).sampling, s) << static_cast<int>(s);
    EXPECT_LT(meanDifference(JpegImage::FromBytes(bytes).Decode(), picture), 3.0);
  }
  // 4:2:0 is the library's default: the bytes of a save that names it are
  // the bytes of one that does not.
  EXPECT_EQ(EncodeJpeg(picture, 90, ChromaSampling::S420), EncodeJpeg(picture, 90));
  EXPECT_EQ(ReadJpegLayout(EncodeJpeg(picture, 90, ChromaSampling::Other)).sampling, ChromaSampling::S420);
}

}  // namespace
}  // namespace tempoink
