#pragma once
// The colour space an nclx description (ITU-T H.273 code points) stands
// for. A photo described as sRGB or BT.709 is taken as it is; any other
// description (Display P3, BT.2020, a linear or HDR transfer) is converted
// to sRGB on decoding, so that the pixels are never passed on as sRGB when
// they are not.

#include <QColorSpace>

#include "platform/heif_metadata.h"

namespace tempoink {

// The description stands for sRGB: BT.709 or unspecified (or unknown)
// primaries with the sRGB or BT.709 transfer, or an unspecified one.
bool NclxIsSrgb(const NclxColour& nclx);

// The colour space of the description: its primaries and white point, and
// its transfer curve (sRGB, a gamma, linear, or a table for the BT.709, PQ
// and HLG curves; PQ is scaled so that 203 cd/m², the reference white of
// HDR video, is full scale). Unknown code points count as sRGB's.
QColorSpace ColourSpaceOfNclx(const NclxColour& nclx);

// The transfer curve of an H.273 transfer code point at V in 0..1: the
// relative linear light, 0..1.
double NclxLinearLight(int transfer, double v);

}  // namespace tempoink
