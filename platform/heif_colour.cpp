#include "platform/heif_colour.h"

#include <QList>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace tempoink {
namespace {

struct Chromaticities {
  QPointF white, red, green, blue;
};

const QPointF kD65(0.3127, 0.3290);
const QPointF kIlluminantC(0.310, 0.316);

// The primaries of H.273 table 2; false for an unknown or unspecified code
// point (and for the XYZ primaries, which no RGB profile describes).
bool chromaticitiesOf(int primaries, Chromaticities* c) {
  switch (primaries) {
    case 1:  // BT.709, sRGB
      *c = {kD65, {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};
      return true;
    case 4:  // BT.470 System M
      *c = {kIlluminantC, {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}};
      return true;
    case 5:  // BT.470 System B, G; BT.601 625 lines
      *c = {kD65, {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
      return true;
    case 6:  // BT.601 525 lines, SMPTE 170M
    case 7:  // SMPTE 240M
      *c = {kD65, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}};
      return true;
    case 8:  // generic film
      *c = {kIlluminantC, {0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}};
      return true;
    case 9:  // BT.2020, BT.2100
      *c = {kD65, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}};
      return true;
    case 11:  // SMPTE RP 431-2 (DCI-P3)
      *c = {{0.314, 0.351}, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
      return true;
    case 12:  // SMPTE EG 432-1 (Display P3)
      *c = {kD65, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
      return true;
    case 22:  // EBU Tech. 3213-E
      *c = {kD65, {0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}};
      return true;
    default:
      return false;
  }
}

enum class Curve { Srgb, Bt709, Smpte240, Gamma22, Gamma26, Gamma28, Linear, Pq, Hlg };

Curve curveOf(int transfer) {
  switch (transfer) {
    case 1:   // BT.709
    case 6:   // BT.601
    case 11:  // IEC 61966-2-4 (the BT.709 curve within 0..1)
    case 12:  // BT.1361 (likewise)
    case 14:  // BT.2020, 10 bits
    case 15:  // BT.2020, 12 bits
      return Curve::Bt709;
    case 4:
      return Curve::Gamma22;
    case 5:
      return Curve::Gamma28;
    case 7:
      return Curve::Smpte240;
    case 8:
      return Curve::Linear;
    case 16:
      return Curve::Pq;
    case 17:  // SMPTE ST 428-1
      return Curve::Gamma26;
    case 18:
      return Curve::Hlg;
    default:  // 13 sRGB; unspecified, reserved, and the logarithmic curves
      return Curve::Srgb;
  }
}

}  // namespace

double NclxLinearLight(int transfer, double v) {
  v = std::clamp(v, 0.0, 1.0);
  switch (curveOf(transfer)) {
    case Curve::Srgb:
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    case Curve::Bt709:
      return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
    case Curve::Smpte240:
      return v < 0.0913 ? v / 4.0 : std::pow((v + 0.1115) / 1.1115, 1 / 0.45);
    case Curve::Gamma22:
      return std::pow(v, 2.2);
    case Curve::Gamma26:
      return std::pow(v, 2.6);
    case Curve::Gamma28:
      return std::pow(v, 2.8);
    case Curve::Linear:
      return v;
    case Curve::Pq: {
      constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
      constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
      const double p = std::pow(v, 1 / m2);
      const double nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
      return std::min(nits / 203, 1.0);
    }
    case Curve::Hlg: {
      constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
      return std::min(v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12, 1.0);
    }
  }
  return v;
}

bool NclxIsSrgb(const NclxColour& nclx) {
  Chromaticities c;
  const bool srgbPrimaries = nclx.primaries == 1 || !chromaticitiesOf(nclx.primaries, &c);
  const Curve curve = curveOf(nclx.transfer);
  return srgbPrimaries && (curve == Curve::Srgb || curve == Curve::Bt709);
}

QColorSpace ColourSpaceOfNclx(const NclxColour& nclx) {
  Chromaticities c;
  if (!chromaticitiesOf(nclx.primaries, &c)) chromaticitiesOf(1, &c);
  const Curve curve = curveOf(nclx.transfer);
  switch (curve) {
    case Curve::Srgb:
      return QColorSpace(c.white, c.red, c.green, c.blue, QColorSpace::TransferFunction::SRgb);
    case Curve::Linear:
      return QColorSpace(c.white, c.red, c.green, c.blue, QColorSpace::TransferFunction::Linear);
    case Curve::Gamma22:
    case Curve::Gamma26:
    case Curve::Gamma28: {
      const float gamma = curve == Curve::Gamma22 ? 2.2f : curve == Curve::Gamma26 ? 2.6f : 2.8f;
      return QColorSpace(c.white, c.red, c.green, c.blue, QColorSpace::TransferFunction::Gamma, gamma);
    }
    default:
      break;
  }
  // The other curves as a table. (Qt takes a table with custom primaries
  // only by replacing the transfer of a space made with a named one.)
  constexpr int kEntries = 4096;
  QList<uint16_t> table(kEntries);
  for (int i = 0; i < kEntries; ++i)
    table[i] = static_cast<uint16_t>(std::lround(NclxLinearLight(nclx.transfer, i / double(kEntries - 1)) * 65535));
  return QColorSpace(c.white, c.red, c.green, c.blue, QColorSpace::TransferFunction::Linear)
      .withTransferFunction(table);
}

}  // namespace tempoink
