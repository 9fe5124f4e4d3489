// Maker, model, lens and position from the Exif TIFF block: built blocks in
// both byte orders, and the sample photos (values worked out by hand from
// their tags).
#include "photoinfo/camera_tags.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using test::Bytes;

// One entry of a built directory: its type, count and value bytes in the
// block's byte order.
struct Tag {
  // Type codes follow TIFF: 2 is ASCII text, 4 a LONG and 5 a RATIONAL. Count is in values of that
  // type, so ascii() counts the closing zero byte and rationals() counts pairs.
  uint16_t tag, type;
  uint32_t count;
  std::vector<uint8_t> value;
};

// Lays out a TIFF block in one byte order from lists of entries. Each build() call starts from a
// fresh Bytes, so one writer can build many blocks.
class TiffWriter {
 public:
  explicit TiffWriter(bool bigEndian) : m_be(bigEndian) {}
  Tag ascii(uint16_t tag, const std::string& text) const {
    std::vector<uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    // The closing zero is counted: "M" gives count 2 and fits inline in the entry, while a 20-byte
    // maker name goes to the value area.
    return {tag, 2, static_cast<uint32_t>(v.size()), v};
  }
  Tag rationals(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values) const {
    Bytes b(m_be);
    // Each rational takes 8 bytes, numerator then denominator, so {{35,1},{39,1}} fills bytes 0 to
    // 15.
    for (std::size_t i = 0; i < values.size(); ++i) b.u32(8 * i, values[i].first).u32(8 * i + 4, values[i].second);
    return {tag, 5, static_cast<uint32_t>(values.size()), b.data()};
  }
  // IFD0 at 8, then the Exif and GPS directories (each only when it has
  // entries), their pointers added to IFD0; values after each directory.
  std::vector<uint8_t> build(std::vector<Tag> ifd0, const std::vector<Tag>& exif, const std::vector<Tag>& gps) const {
    Bytes b(m_be);
    // The standard TIFF header is the byte-order mark, the number 42 in that order, and IFD0's
    // offset 8, which falls right after these eight bytes.
    b.text(0, m_be ? "MM" : "II").u16(2, 42).u32(4, 8);
    // The pointer entries are added before IFD0 is written, so its entry count includes them.
    // Their values stay empty here, and pointer() patches them once the target offset is known.
    if (!exif.empty()) ifd0.push_back({0x8769, 4, 1, {}});
    if (!gps.empty()) ifd0.push_back({0x8825, 4, 1, {}});
    std::size_t at = 8;
    const std::size_t ifd0At = at;
    at = directory(b, ifd0At, ifd0);
    if (!exif.empty()) {
      // Exif goes right after IFD0's value area and GPS after Exif's, so each pointer can only be
      // written after the directory before it has moved at.
      pointer(b, ifd0At, ifd0, 0x8769, at);
      at = directory(b, at, exif);
    }
    if (!gps.empty()) {
      pointer(b, ifd0At, ifd0, 0x8825, at);
      at = directory(b, at, gps);
    }
    return b.data();
  }

 private:
  // Writes a directory at `at`; returns where the next one may start.
  std::size_t directory(Bytes& b, std::size_t at, const std::vector<Tag>& tags) const {
    b.u16(at, static_cast<uint16_t>(tags.size()));
    // The layout is a 2-byte count, 12 bytes per entry, a zero next-directory offset, then the
    // value area. Three entries at 8 put the values at 8 + 2 + 36 + 4 = 50.
    std::size_t data = at + 2 + 12 * tags.size() + 4;
    b.u32(data - 4, 0);
    for (std::size_t i = 0; i < tags.size(); ++i) {
      const Tag& t = tags[i];
      const std::size_t e = at + 2 + 12 * i;
      b.u16(e, t.tag).u16(e + 2, t.type).u32(e + 4, t.count);
      // Values of up to 4 bytes sit left-justified in the entry's value field. Longer ones get an
      // offset into the value area, which advances by an even amount, so a 21-byte text moves data
      // on by 22.
      if (t.value.size() <= 4) {
        for (std::size_t k = 0; k < t.value.size(); ++k) b.u8(e + 8 + k, t.value[k]);
      } else {
        b.u32(e + 8, static_cast<uint32_t>(data));
        for (std::size_t k = 0; k < t.value.size(); ++k) b.u8(data + k, t.value[k]);
        data += t.value.size() + (t.value.size() & 1);
      }
    }
    // The block always reaches the end of this directory's value area, which the next directory
    // starts from, even when no value was written there.
    b.grow(data);
    return data;
  }
  void pointer(Bytes& b, std::size_t ifd0At, const std::vector<Tag>& ifd0, uint16_t tag, std::size_t target) const {
    // The value field lies 8 bytes into entry i. The entry is found by its tag because build()
    // appended it at the end of ifd0.
    for (std::size_t i = 0; i < ifd0.size(); ++i)
      if (ifd0[i].tag == tag) b.u32(ifd0At + 2 + 12 * i + 8, static_cast<uint32_t>(target));
  }
  bool m_be;
};

// The parameter true builds big-endian blocks and false little-endian ones, so each test runs in
// both orders.
class CameraTagsOfABlock : public ::testing::TestWithParam<bool> {
 protected:
  TiffWriter w{GetParam()};
  // GPS tags 1 to 4 are latitude reference, latitude, longitude reference and longitude, each
  // position as degrees, minutes and seconds. For example, 3093/100 gives 30.93 seconds.
  std::vector<Tag> tokyo() const {
    return {w.ascii(1, "N"), w.rationals(2, {{35, 1}, {39, 1}, {3093, 100}}), w.ascii(3, "E"),
            w.rationals(4, {{139, 1}, {44, 1}, {4356, 100}})};
  }
};

TEST_P(CameraTagsOfABlock, ReadsMakerModelLensAndPosition) {
  // Maker and model carry trailing spaces that must be dropped. The lens lies in the Exif
  // directory and the position in the GPS directory, so all three directories are read.
  const std::vector<uint8_t> tiff =
      w.build({w.ascii(kTagMake, "PENTAX Corporation "), w.ascii(kTagModel, "PENTAX K10D        ")},
              {w.ascii(kTagLensModel, "smc PENTAX-DA 18-55mm")}, tokyo());
  const CameraTags tags = ReadCameraTags(TiffBlock(tiff));
  EXPECT_EQ(tags.make, "PENTAX Corporation");
  EXPECT_EQ(tags.model, "PENTAX K10D");
  EXPECT_EQ(tags.lens, "smc PENTAX-DA 18-55mm");
  ASSERT_TRUE(tags.gps);
  // 35 + 0.65 + 0.0085917 gives 35.6585917 degrees north.
  EXPECT_NEAR(tags.gps->latitude, 35 + 39 / 60.0 + 30.93 / 3600, 1e-9);
  EXPECT_NEAR(tags.gps->longitude, 139 + 44 / 60.0 + 43.56 / 3600, 1e-9);
}

TEST_P(CameraTagsOfABlock, GivesSouthAndWestAsNegativeDegrees) {
  // IFD0 holds nothing but the GPS pointer, so maker and lens read back empty.
  const std::vector<uint8_t> tiff = w.build({}, {},
                                            {w.ascii(1, "S"), w.rationals(2, {{33, 1}, {52, 1}, {0, 1}}),
                                             w.ascii(3, "W"), w.rationals(4, {{70, 1}, {30, 1}, {0, 1}})});
  const CameraTags tags = ReadCameraTags(TiffBlock(tiff));
  ASSERT_TRUE(tags.gps);
  // S and W negate the degrees: 33 + 52/60 gives -33.8667, and 70 + 30/60 gives -70.5.
  EXPECT_NEAR(tags.gps->latitude, -(33 + 52 / 60.0), 1e-9);
  EXPECT_NEAR(tags.gps->longitude, -70.5, 1e-9);
  EXPECT_EQ(tags.make, "");
  EXPECT_EQ(tags.lens, "");
}

TEST_P(CameraTagsOfABlock, LeavesOutAPositionItCannotTrust) {
  // Each case alone must drop the position, while the maker tag still gives IFD0 an entry of its
  // own.
  const std::vector<std::vector<Tag>> broken = {
      // The receiver marked it void.
      {w.ascii(1, "N"), w.rationals(2, {{35, 1}, {0, 1}, {0, 1}}), w.ascii(3, "E"),
       w.rationals(4, {{139, 1}, {0, 1}, {0, 1}}), w.ascii(kTagGpsStatus, "V")},
      // A zero denominator (an unknown value written as 0/0).
      {w.ascii(1, "N"), w.rationals(2, {{0, 0}, {0, 0}, {0, 0}}), w.ascii(3, "E"),
       w.rationals(4, {{139, 1}, {0, 1}, {0, 1}})},
      // No hemisphere.
      {w.rationals(2, {{35, 1}, {0, 1}, {0, 1}}), w.ascii(3, "E"), w.rationals(4, {{139, 1}, {0, 1}, {0, 1}})},
      // Beyond the pole.
      {w.ascii(1, "N"), w.rationals(2, {{91, 1}, {0, 1}, {0, 1}}), w.ascii(3, "E"),
       w.rationals(4, {{139, 1}, {0, 1}, {0, 1}})},
      // Only two of the three numbers.
      {w.ascii(1, "N"), w.rationals(2, {{35, 1}, {0, 1}}), w.ascii(3, "E"), w.rationals(4, {{139, 1}, {0, 1}})},
  };
  // The index is streamed into the failure message, so a failure names the broken case.
  for (std::size_t i = 0; i < broken.size(); ++i)
    EXPECT_FALSE(ReadCameraTags(TiffBlock(w.build({w.ascii(kTagMake, "M")}, {}, broken[i]))).gps) << i;
}

TEST_P(CameraTagsOfABlock, ReadsAJapaneseModelWrittenInCodePage932) {
  // The model text is written as code page 932 bytes and expected back as UTF-8 bytes.
  const std::vector<uint8_t> tiff = w.build({w.ascii(kTagModel, "\x83\x4A\x83\x81\x83\x89")}, {}, {});  // カメラ
  EXPECT_EQ(ReadCameraTags(TiffBlock(tiff)).model, "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9");
}

TEST_P(CameraTagsOfABlock, ReadsNothingPastTheEndOfACutBlock) {
  const std::vector<uint8_t> whole =
      w.build({w.ascii(kTagMake, "A long maker name")}, {w.ascii(kTagLensModel, "A long lens name")}, tokyo());
  // Every length from 0 to one short of the whole block is tried, cutting through the header, each
  // directory and each value. A text must then be either missing or complete, never partial or
  // misread.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const CameraTags tags = ReadCameraTags(TiffBlock(cut));
    EXPECT_TRUE(tags.make.empty() || tags.make == "A long maker name") << size;
    EXPECT_TRUE(tags.lens.empty() || tags.lens == "A long lens name") << size;
  }
  // The uncut block must give the lens, so the loop cannot pass merely because nothing is ever
  // read.
  EXPECT_EQ(ReadCameraTags(TiffBlock(whole)).lens, "A long lens name");
}

// The name generator turns the bool into a readable suffix for each test name.
INSTANTIATE_TEST_SUITE_P(ByteOrders, CameraTagsOfABlock, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// Reads the whole file from the directory given by TEMPOINK_SAMPLE_PHOTOS. A file that cannot be
// opened yields an empty vector, so the test then fails on its expected values.
std::vector<uint8_t> sample(const std::string& name) {
  std::ifstream in(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Holds the expected values for one sample file. An empty lens means no lens text is expected, and
// latitude and longitude are compared only when gps is true.
struct SampleCase {
  const char* file;
  const char* make;
  const char* model;
  const char* lens;
  bool gps;
  double latitude, longitude;
};

class CameraTagsOfASample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CameraTagsOfASample, AreWhatItsTagsSay) {
  const SampleCase& c = GetParam();
  // ReadCameraTagsFromJpeg finds the TIFF block in the file bytes itself. The BMP sample checks
  // that a file with no Exif gives empty texts and no position.
  const CameraTags tags = ReadCameraTagsFromJpeg(sample(c.file));
  EXPECT_EQ(tags.make, c.make);
  EXPECT_EQ(tags.model, c.model);
  EXPECT_EQ(tags.lens, c.lens);
  // ASSERT stops the test before the optional is dereferenced when no position was found.
  ASSERT_EQ(tags.gps.has_value(), c.gps);
  if (c.gps) {
    EXPECT_NEAR(tags.gps->latitude, c.latitude, 1e-6);
    EXPECT_NEAR(tags.gps->longitude, c.longitude, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, CameraTagsOfASample,
                         ::testing::Values(
                             // 53 22 58.25 N, 1 27 24.04 W.
                             SampleCase{"Apple.jpg", "Apple", "iPhone 7", "iPhone 7 back camera 3.99mm f/1.8", true,
                                        53 + 22 / 60.0 + 58.25 / 3600, -(1 + 27 / 60.0 + 24.04 / 3600)},
                             SampleCase{"Google.jpg", "Google", "Pixel 8 Pro", "Pixel 8 Pro back camera 6.9mm f/1.68",
                                        true, 40 + 24 / 60.0 + 0.25 / 3600, -(3 + 42 / 60.0 + 52.73 / 3600)},
                             // 54 59.38' N, 1 54.85' W: minutes with decimals, no seconds.
                             SampleCase{"GPS.jpg", "FUJIFILM", "FinePixS1Pro", "", true, 54 + 59.38 / 60,
                                        -(1 + 54.85 / 60)},
                             SampleCase{"Pentax.jpg", "PENTAX Corporation", "PENTAX K10D", "", false, 0, 0},
                             // A GPS directory without a position.
                             SampleCase{"Motorola.jpg", "Motorola", "XT1575", "", false, 0, 0},
                             SampleCase{"Canon.jpg", "Canon", "Canon EOS DIGITAL REBEL", "", false, 0, 0},
                             SampleCase{"BMP.bmp", "", "", "", false, 0, 0}),
                         [](const auto& info) {
                           // The case name is the file name up to its first dot, so BMP.bmp gives
                           // BMP. Every file name here is unique before the dot.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tempoink
