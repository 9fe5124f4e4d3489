#pragma once
// The step that the whole-picture restamping (jpeg_lossless.cpp) and the
// restart-interval splice (jpeg_splice.cpp) share: the MCUs of a region
// decoded, changed and encoded again with the photo's own quantisation
// tables and sampling, so that their coefficients belong in the photo.
// Include after <cstdio> and <jpeglib.h>.

#include <functional>

#include "platform/bitmap.h"
#include "platform/jpeg_errors.h"

namespace tempoink {

// The coefficient arrays (one a component) of a libjpeg object.
struct CoefficientArrays {
  j_common_ptr owner;
  jvirt_barray_ptr* arrays;
};

// Copies the blocks of one MCU (h x v blocks of each component, with the
// sampling of `components`) from MCU (fromX, fromY) of one set of arrays to
// MCU (toX, toY) of another. Runs under the error manager of both owners.
void CopyMcu(CoefficientArrays from, int fromX, int fromY, CoefficientArrays to, int toX, int toY,
             const jpeg_component_info* components, int count);

// Restamps a region of mw x mh MCUs, width x height pixels of them inside
// the picture: `fill` puts its coefficients as they are into the arrays it
// is given (whole MCUs, from MCU 0, 0); the region is decoded, `change`
// alters it, it is encoded with `like`'s quantisation tables and sampling,
// and `take` receives the new coefficients (as `fill` gave them). The
// library calls of `fill` and `take` run under `err`. Throws JpegError.
void RestampMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, int mw, int mh, int width, int height,
                 const std::function<void(CoefficientArrays)>& fill, const std::function<void(Bitmap&)>& change,
                 const std::function<void(CoefficientArrays)>& take);

// The two halves of RestampMcus: the region's pixels from its coefficients
// (decoded on their own, as a JPEG of the region alone), and the new
// coefficients of changed pixels.
Bitmap DecodeMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, int mw, int mh, int width, int height,
                  const std::function<void(CoefficientArrays)>& fill);
void EncodeMcus(JpegErrorManager& err, const jpeg_decompress_struct& like, const Bitmap& pixels,
                const std::function<void(CoefficientArrays)>& take);

}  // namespace tempoink
