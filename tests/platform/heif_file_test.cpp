// The HEIF reader on the fixtures of tests/data/heif (see its README for
// what each holds and how it was made).
#include "platform/heif_file.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QRgba64>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "photoinfo/head_window.h"
#include "photoinfo/jpeg_metadata.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/date_time.h"
#include "platform/heif_colour.h"

namespace tempoink {
namespace {

const std::string kDir = std::string(TEMPOINK_TEST_DATA) + "/heif/";

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Rgb {
  int r, g, b;
};
Rgb pixel(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

const Rgb kRed{230, 30, 30}, kGreen{30, 200, 30}, kBlue{30, 30, 230}, kYellow{230, 230, 30};

// The colours at the middle of each quadrant (top left, top right, bottom
// left, bottom right), within the coding's noise.
void expectQuadrants(const Bitmap& b, const Rgb (&want)[4], int tolerance = 12) {
  const int xs[2] = {b.Width() / 4, b.Width() * 3 / 4}, ys[2] = {b.Height() / 4, b.Height() * 3 / 4};
  for (int i = 0; i < 4; ++i) {
    const Rgb got = pixel(b, xs[i % 2], ys[i / 2]);
    EXPECT_NEAR(got.r, want[i].r, tolerance) << "quadrant " << i;
    EXPECT_NEAR(got.g, want[i].g, tolerance) << "quadrant " << i;
    EXPECT_NEAR(got.b, want[i].b, tolerance) << "quadrant " << i;
  }
}

TEST(AHeifImage, DecodesHeicAndAvifWithTheirExifAndProfile) {
  // The Adobe RGB profile and the Exif block of the JPEG they were made from.
  const std::vector<uint8_t> source = fileBytes(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg");
  const std::vector<uint8_t> profile = AssembleIccProfile(source);
  ASSERT_EQ(profile.size(), 560u);
  for (const char* name : {"exif-icc.heic", "exif-icc.avif"}) {
    SCOPED_TRACE(name);
    HeifImage image = HeifImage::FromFile(kDir + name);
    const HeifMetadata& m = image.Metadata();
    EXPECT_EQ(m.type, std::string(name).ends_with(".avif") ? HeifType::Avif : HeifType::Heic);
    EXPECT_EQ(m.width, 62);
    EXPECT_EQ(m.height, 46);
    EXPECT_EQ(m.bitDepth, 8);
    EXPECT_FALSE(m.hasAlpha);
    EXPECT_EQ(m.icc, profile);
    EXPECT_EQ(IccProfileDescription(m.icc), "Adobe RGB (1998)");
    EXPECT_FALSE(m.convertedToSrgb);
    ASSERT_GE(m.exif.size(), 8u);
    EXPECT_TRUE(m.exif[0] == m.exif[1] && (m.exif[0] == 'I' || m.exif[0] == 'M'));
    EXPECT_EQ(m.exifOrientation, 1);
    const std::string xmp(m.xmp.begin(), m.xmp.end());
    EXPECT_TRUE(xmp.starts_with("<?xpacket begin=")) << xmp;
    EXPECT_NE(xmp.find("tiff:Orientation='1'"), std::string::npos) << xmp;
    EXPECT_EQ(image.FileSize(), fileBytes(kDir + name).size());

    // The Exif reader takes the block as it takes a JPEG's Exif segment.
    std::vector<uint8_t> head = {0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    head[4] = static_cast<uint8_t>((m.exif.size() + 8) >> 8),
    head[5] = static_cast<uint8_t>((m.exif.size() + 8) & 0xFF);
    head.insert(head.end(), m.exif.begin(), m.exif.end());
    const DscDetection found = DetectDscInfo(HeadWindow(head.data(), head.size()), false);
    EXPECT_EQ(found.data.Kind, kKindExif);
    EXPECT_EQ(FormatDateTime(found.data.ShotDate), "2001-05-19 18:36:41");

    const Bitmap b = image.Decode();
    EXPECT_EQ(b.Width(), 62);
    EXPECT_EQ(b.Height(), 46);
    EXPECT_EQ(b.BitCount(), 24);
    expectQuadrants(b, {kRed, kGreen, kBlue, kYellow});
  }
}

TEST(AHeifImage, StandsPicturesUprightByTheContainerNeverByTheExif) {
  struct Case {
    const char* name;
    int width, height, exifOrientation;
    Rgb quadrants[4];
  };
  const Case cases[] = {
      // Exif 6 without a turn in the container: as stored.
      {"exif-orientation-6.heic", 62, 46, 6, {kRed, kGreen, kBlue, kYellow}},
      // irot: turned clockwise once, whatever the Exif adds.
      {"rotated.heic", 46, 62, 6, {kBlue, kRed, kYellow, kGreen}},
      // irot and imir: mirrored about the diagonal from top left.
      {"transposed.heic", 46, 62, 5, {kRed, kBlue, kGreen, kYellow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeifImage image = HeifImage::FromFile(kDir + c.name);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.Metadata().exifOrientation, c.exifOrientation);
    const Bitmap b = image.Decode();
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    expectQuadrants(b, c.quadrants);
  }
}

TEST(AHeifImage, PutsEveryGridTileInItsPlaceEveryTime) {
  // libheif's parallel tile decoding of this version misplaces tiles in
  // most runs; ten decodes in a row all right show it is not used.
  for (int run = 0; run < 10; ++run) {
    HeifImage image = HeifImage::FromFile(kDir + "grid.heic");
    const Bitmap b = image.Decode();
    ASSERT_EQ(b.Width(), 60);
    ASSERT_EQ(b.Height(), 52);
    // The 32-pixel tiles, cropped on the right and bottom by the canvas.
    const Rgb want[4] = {kRed, kGreen, kBlue, kYellow};
    const int xs[2] = {10, 50}, ys[2] = {10, 45};
    for (int i = 0; i < 4; ++i) {
      const Rgb got = pixel(b, xs[i % 2], ys[i / 2]);
      ASSERT_NEAR(got.r, want[i].r, 8) << "run " << run << " tile " << i;
      ASSERT_NEAR(got.g, want[i].g, 8) << "run " << run << " tile " << i;
      ASSERT_NEAR(got.b, want[i].b, 8) << "run " << run << " tile " << i;
    }
  }
}

TEST(AHeifImage, LaysAlphaOntoWhite) {
  // Lossless but for the colour matrix: opaque colours, alpha 128 mixed
  // with white, alpha 0 white, each within one step. Colours stored
  // multiplied by alpha already give the same picture.
  auto over = [](int v, int a) { return (v * a + 255 * (255 - a) + 127) / 255; };
  const Rgb halfGreen{over(30, 128), over(200, 128), over(30, 128)};
  for (const char* name : {"alpha.heic", "alpha-premultiplied.heic"}) {
    SCOPED_TRACE(name);
    HeifImage image = HeifImage::FromFile(kDir + name);
    EXPECT_TRUE(image.Metadata().hasAlpha);
    expectQuadrants(image.Decode(), {kRed, halfGreen, kBlue, {255, 255, 255}}, 1);
  }
}

TEST(AHeifImage, BringsTenBitSamplesToEightByRounding) {
  HeifImage image = HeifImage::FromFile(kDir + "deep-10bit.heic");
  EXPECT_EQ(image.Metadata().bitDepth, 10);
  const Bitmap b = image.Decode();
  ASSERT_EQ(b.Width(), 64);
  // The 16-bit ramp x * 65535 / 63, through 10 bits, to 8 bits.
  for (int x = 0; x < 64; ++x) {
    const Rgb got = pixel(b, x, 4);
    EXPECT_NEAR(got.g, std::lround(x * 255.0 / 63), 1) << x;
    EXPECT_EQ(got.r, got.g);
    EXPECT_EQ(got.b, got.g);
  }
  EXPECT_EQ(pixel(b, 0, 0).g, 0);
  EXPECT_EQ(pixel(b, 63, 0).g, 255);
}

// sRGB's transfer curve and its inverse.
double srgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linearToSrgb(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

TEST(AHeifImage, ConvertsDisplayP3ToSrgbAndLeavesBt709Alone) {
  const Rgb tones[4] = {{200, 100, 50}, {60, 160, 90}, {70, 90, 190}, {128, 128, 128}};
  {
    HeifImage image = HeifImage::FromFile(kDir + "bt709.avif");
    EXPECT_TRUE(image.Metadata().hasNclx);
    EXPECT_EQ(image.Metadata().nclx.primaries, 1);
    const Bitmap b = image.Decode();
    EXPECT_FALSE(image.Metadata().convertedToSrgb);
    EXPECT_TRUE(image.Metadata().icc.empty());
    for (int i = 0; i < 4; ++i) {
      const Rgb got = pixel(b, 8 * i + 4, 4);
      EXPECT_EQ(got.r, tones[i].r);
      EXPECT_EQ(got.g, tones[i].g);
      EXPECT_EQ(got.b, tones[i].b);
    }
  }
  HeifImage image = HeifImage::FromFile(kDir + "p3.avif");
  EXPECT_EQ(image.Metadata().nclx, (NclxColour{12, 13, 0, true}));
  EXPECT_TRUE(image.Metadata().convertedToSrgb);
  EXPECT_TRUE(image.Metadata().icc.empty());
  const Bitmap b = image.Decode();
  // Display P3 to sRGB in linear light (the primaries' matrix, both with
  // the D65 white), worked out here apart from the colour library.
  const double m[3][3] = {
      {1.2249401, -0.2249404, 0.0}, {-0.0420569, 1.0420571, 0.0}, {-0.0196376, -0.0786361, 1.0982735}};
  for (int i = 0; i < 4; ++i) {
    const double in[3] = {srgbToLinear(tones[i].r / 255.0), srgbToLinear(tones[i].g / 255.0),
                          srgbToLinear(tones[i].b / 255.0)};
    int want[3];
    for (int c = 0; c < 3; ++c) {
      const double l = m[c][0] * in[0] + m[c][1] * in[1] + m[c][2] * in[2];
      want[c] = static_cast<int>(std::lround(255 * linearToSrgb(std::clamp(l, 0.0, 1.0))));
    }
    const Rgb got = pixel(b, 8 * i + 4, 4);
    EXPECT_NEAR(got.r, want[0], 1) << i;
    EXPECT_NEAR(got.g, want[1], 1) << i;
    EXPECT_NEAR(got.b, want[2], 1) << i;
  }
  // Grey stays grey; the first patch really moved.
  EXPECT_EQ(pixel(b, 28, 4).r, 128);
  EXPECT_GT(pixel(b, 4, 4).r, 210);
}

TEST(AHeifImage, RefusesACutFileWithLibheifsReason) {
  try {
    HeifImage::FromFile(kDir + "cut.heic");
    FAIL() << "a cut file was read";
  } catch (const HeifError& e) {
    EXPECT_NE(std::string(e.what()).find("outside of file bounds"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).back(), '\n');
  }
}

TEST(AHeifImage, RefusesWhatIsNoHeifOrNoFile) {
  EXPECT_THROW(HeifImage::FromBytes({}), HeifError);
  const std::vector<uint8_t> jpeg = fileBytes(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/Canon.jpg");
  EXPECT_THROW(HeifImage::FromBytes(jpeg), HeifError);
  EXPECT_THROW(HeifImage::FromFile(kDir + "no-such-file.heic"), HeifError);
  EXPECT_THROW(HeifImage::FromFile(kDir), HeifError);  // a folder
}

// The first `type` box's payload (after its version and flags).
std::size_t boxAt(const std::vector<uint8_t>& bytes, const char* type) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t at = all.find(type);
  EXPECT_NE(at, std::string_view::npos) << type;
  return at + 4;
}
void putBe(std::vector<uint8_t>& b, std::size_t at, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

TEST(AHeifImage, RefusesAnImageNoBitmapCanHoldBeforeDecoding) {
  // The grid's declared size made 20000 x 20000: within libheif's limits,
  // beyond the program's.
  std::vector<uint8_t> bytes = fileBytes(kDir + "grid.heic");
  const std::size_t ispe = boxAt(bytes, "ispe") + 4;
  putBe(bytes, ispe, 20000, 4);
  putBe(bytes, ispe + 4, 20000, 4);
  try {
    HeifImage::FromBytes(bytes);
    FAIL() << "an oversized image was taken";
  } catch (const HeifError& e) {
    EXPECT_STREQ(e.what(), "image size 20000 x 20000 is not supported");
  }
}

TEST(AHeifImage, KeepsAGridsCanvasToItsDeclaredSize) {
  // The grid's own description asks for a 30000 x 30000 canvas behind its
  // declared 60 x 52: refused before any of it is allocated.
  std::vector<uint8_t> bytes = fileBytes(kDir + "grid.heic");
  const std::size_t idat = boxAt(bytes, "idat");
  putBe(bytes, idat + 4, 30000, 2);
  putBe(bytes, idat + 6, 30000, 2);
  HeifImage image = HeifImage::FromBytes(bytes);
  EXPECT_EQ(image.Width(), 60);
  try {
    image.Decode();
    FAIL() << "the canvas was made";
  } catch (const HeifError& e) {
    EXPECT_NE(std::string(e.what()).find("Security limit exceeded"), std::string::npos) << e.what();
  }
}

// An ftyp box: size, "ftyp", the major brand, minor version 0, the
// compatible brands.
std::vector<uint8_t> ftyp(const std::string& major, const std::vector<std::string>& compatible) {
  std::string box = std::string(4, '\0') + "ftyp" + major + std::string(4, '\0');
  for (const std::string& c : compatible) box += c;
  std::vector<uint8_t> b(box.begin(), box.end());
  putBe(b, 0, static_cast<uint32_t>(b.size()), 4);
  return b;
}

TEST(DetectHeifType, TellsTheKindByTheBrands) {
  struct Case {
    std::vector<uint8_t> head;
    HeifType want;
  };
  std::vector<uint8_t> beyondBox = ftyp("mif1", {"avif"});
  putBe(beyondBox, 0, 16, 4);  // the compatible brand lies past the box
  const std::vector<uint8_t> heicBox = ftyp("heic", {});
  const Case cases[] = {
      {ftyp("heic", {"mif1", "heic"}), HeifType::Heic},
      {ftyp("heix", {}), HeifType::Heic},
      {ftyp("hevc", {"msf1"}), HeifType::Heic},
      {ftyp("avif", {"mif1", "miaf"}), HeifType::Avif},
      {ftyp("avis", {}), HeifType::Avif},
      {ftyp("mif1", {"mif1", "heic"}), HeifType::Heic},
      {ftyp("mif1", {"miaf", "avif"}), HeifType::Avif},
      {ftyp("msf1", {"iso8"}), HeifType::Heif},
      {ftyp("isom", {"isom", "mif1"}), HeifType::Heif},
      {ftyp("isom", {"iso2", "mp41"}), HeifType::None},  // a video
      {beyondBox, HeifType::Heif},
      {std::vector<uint8_t>(heicBox.begin(), heicBox.begin() + 12), HeifType::None},
      {{0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0}, HeifType::None},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(DetectHeifType(cases[i].head), cases[i].want) << i;
  std::vector<uint8_t> small = ftyp("heic", {});
  putBe(small, 0, 12, 4);  // a box smaller than its own fields
  EXPECT_EQ(DetectHeifType(small), HeifType::None);
  EXPECT_EQ(DetectHeifType(fileBytes(kDir + "exif-icc.avif")), HeifType::Avif);
  EXPECT_STREQ(HeifTypeName(HeifType::Heic), "HEIC");
  EXPECT_STREQ(HeifTypeName(HeifType::None), "");
}

TEST(HasHeifExtension, TakesTheFourExtensionsInAnyCase) {
  for (const char* yes : {"a.heic", "A.HEIC", "dir/b.Heif", "c.hif", "d.AVIF", ".heic"})
    EXPECT_TRUE(HasHeifExtension(yes)) << yes;
  for (const char* no : {"a.jpg", "a.heic.jpg", "heic", "dir.heic/file", "a.heics", "a.avi"})
    EXPECT_FALSE(HasHeifExtension(no)) << no;
}

std::vector<uint8_t> tiffWithOrientation(bool big, int count, uint16_t value, uint16_t type = 3) {
  std::vector<uint8_t> t =
      big ? std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8} : std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](uint16_t v) {
    t.push_back(static_cast<uint8_t>(big ? v >> 8 : v & 0xFF));
    t.push_back(static_cast<uint8_t>(big ? v & 0xFF : v >> 8));
  };
  u16(static_cast<uint16_t>(count));
  u16(0x010F), u16(2), u16(1), u16(0), u16(0), u16(0);  // Make, ASCII: not it
  u16(0x0112), u16(type), u16(1), u16(0), u16(value), u16(0);
  return t;
}

TEST(TiffOrientation, ReadsTheTagOfTheFirstIfdOnly) {
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(false, 2, 6)), 6);
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(true, 2, 8)), 8);
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(false, 2, 9)), 0);     // out of range
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(false, 2, 6, 4)), 0);  // not a SHORT
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(false, 1, 6)), 0);     // the IFD ends before it
  // A count that runs past the data, and the entry cut in half.
  EXPECT_EQ(TiffOrientation(tiffWithOrientation(false, 500, 3)), 3);
  std::vector<uint8_t> cut = tiffWithOrientation(false, 2, 6);
  cut.resize(cut.size() - 6);
  EXPECT_EQ(TiffOrientation(cut), 0);
  std::vector<uint8_t> farIfd = tiffWithOrientation(false, 2, 6);
  farIfd[4] = 0xF0, farIfd[7] = 0xFF;
  EXPECT_EQ(TiffOrientation(farIfd), 0);
  EXPECT_EQ(TiffOrientation(std::vector<uint8_t>{}), 0);
}

TEST(ExifTiffFromBlock, FindsTheHeaderByTheBlocksOffset) {
  const std::vector<uint8_t> tiff = tiffWithOrientation(true, 2, 6);
  auto block = [&](uint32_t offset, const std::string& between) {
    const std::string head = std::string(4, '\0') + between;
    std::vector<uint8_t> b(head.begin(), head.end());
    putBe(b, 0, offset, 4);
    b.insert(b.end(), tiff.begin(), tiff.end());
    return b;
  };
  EXPECT_EQ(ExifTiffFromBlock(block(0, "")), tiff);
  EXPECT_EQ(ExifTiffFromBlock(block(6, std::string("Exif\0\0", 6))), tiff);
  // A wrong offset before "Exif\0\0" and the header: taken after the name.
  EXPECT_EQ(ExifTiffFromBlock(block(0, std::string("Exif\0\0", 6))), tiff);
  EXPECT_TRUE(ExifTiffFromBlock(block(3, "abc")).size() == tiff.size());
  EXPECT_TRUE(ExifTiffFromBlock(block(2, "abc")).empty());
  EXPECT_TRUE(ExifTiffFromBlock(block(0xFFFFFFFF, "")).empty());
  EXPECT_TRUE(ExifTiffFromBlock(block(static_cast<uint32_t>(tiff.size()), "")).empty());
  EXPECT_TRUE(ExifTiffFromBlock(std::vector<uint8_t>{0, 0, 0}).empty());
}

TEST(IsRgbIccProfile, TakesWholeRgbProfilesOnly) {
  const std::vector<uint8_t> adobe =
      AssembleIccProfile(fileBytes(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg"));
  EXPECT_TRUE(IsRgbIccProfile(adobe));
  std::vector<uint8_t> cut(adobe.begin(), adobe.end() - 1);
  EXPECT_FALSE(IsRgbIccProfile(cut));
  std::vector<uint8_t> grey = adobe;
  std::copy_n("GRAY", 4, grey.begin() + 16);
  EXPECT_FALSE(IsRgbIccProfile(grey));
  EXPECT_FALSE(IsRgbIccProfile(std::vector<uint8_t>(100, 0)));
}

TEST(Nclx, KeepsSrgbAndBt709AndDescribesTheRest) {
  struct Case {
    int primaries, transfer;
    bool srgb;
  };
  const Case cases[] =
      {
          {1, 13, true},   {1, 1, true},    {2, 2, true},    {1, 6, true},
          {1, 14, true},   {200, 13, true},  // unknown: as sRGB
          {12, 13, false}, {9, 14, false},  {9, 16, false},  {9, 18, false},
          {1, 8, false},   {1, 4, false},   {11, 13, false},
      };
  for (const Case& c : cases) {
    EXPECT_EQ(NclxIsSrgb({c.primaries, c.transfer, 6, true}), c.srgb) << c.primaries << "/" << c.transfer;
    EXPECT_TRUE(ColourSpaceOfNclx({c.primaries, c.transfer, 6, true}).isValid()) << c.primaries << "/" << c.transfer;
  }
  EXPECT_EQ(ColourSpaceOfNclx({12, 13, 6, true}), QColorSpace(QColorSpace::DisplayP3));
  EXPECT_EQ(ColourSpaceOfNclx({1, 13, 6, true}), QColorSpace(QColorSpace::SRgb));
  EXPECT_EQ(ColourSpaceOfNclx({1, 8, 6, true}), QColorSpace(QColorSpace::SRgbLinear));
}

TEST(Nclx, TransferCurvesMeetTheirReferencePoints) {
  EXPECT_NEAR(NclxLinearLight(1, 0.081), 0.018, 1e-4);    // BT.709: the knee
  EXPECT_NEAR(NclxLinearLight(13, 0.5), 0.21404, 1e-4);   // sRGB mid grey
  EXPECT_NEAR(NclxLinearLight(16, 0.58069), 1.0, 0.005);  // PQ: 203 cd/m²
  EXPECT_DOUBLE_EQ(NclxLinearLight(16, 1.0), 1.0);        // brighter clips
  EXPECT_NEAR(NclxLinearLight(18, 0.5), 1.0 / 12, 1e-9);  // HLG: the knee
  EXPECT_DOUBLE_EQ(NclxLinearLight(18, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(NclxLinearLight(8, 0.25), 0.25);
  // A table curve converts like the formula, through Qt's transform.
  const QColorTransform toLinear =
      ColourSpaceOfNclx({9, 14, 9, true}).transformationToColorSpace(ColourSpaceOfNclx({9, 8, 9, true}));
  const QRgba64 grey = toLinear.map(QRgba64::fromRgba64(40000, 40000, 40000, 65535));
  EXPECT_NEAR(grey.red() / 65535.0, NclxLinearLight(14, 40000 / 65535.0), 0.002);
}

}  // namespace
}  // namespace tempoink
