// What a JPEG file carries besides its picture: segments and trailers.
#include "photoinfo/jpeg_extras.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tests/support/byte_builder.h"
#include "tests/support/test_files.h"

namespace tempoink {
namespace {

using namespace test;

std::vector<uint8_t> plus(std::vector<uint8_t> a, const std::string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct EndCase {
  const char* name;
  std::vector<uint8_t> picture;
};

class APictureEnd : public ::testing::TestWithParam<EndCase> {};

// Where the picture ends as found in a file read a window at a time.
std::optional<std::size_t> endInFile(const std::vector<uint8_t>& bytes) {
  const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const std::optional<std::size_t> end = JpegPictureEndInFile(fd, bytes.size());
  ::close(fd);
  return end;
}

TEST_P(APictureEnd, IsFoundPastEveryScanWhateverFollows) {
  const std::vector<uint8_t>& picture = GetParam().picture;
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(JpegPictureEnd(picture), picture.size());
  // A trailer that holds markers and another picture changes nothing.
  const std::vector<uint8_t> withTrailer = plus(picture, std::string("\xFF\xD8\xFF\xD9trailer\xFF\xD9", 13));
  EXPECT_EQ(JpegPictureEnd(withTrailer), picture.size());
  // Cut short, the picture never ends.
  const std::vector<uint8_t> cut(picture.begin(), picture.end() - 2);
  EXPECT_FALSE(JpegPictureEnd(cut));
  // The same from a file, also with the picture past the first windows.
  EXPECT_EQ(endInFile(withTrailer), picture.size());
  EXPECT_FALSE(endInFile(cut));
  std::vector<uint8_t> padded(picture.begin(), picture.begin() + 2);
  const std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
  for (int i = 0; i < 3; ++i) {
    padded.insert(padded.end(), comment.begin(), comment.end());
    padded.resize(padded.size() + 0xFFFD, 0xFF);
  }
  padded.insert(padded.end(), picture.begin() + 2, picture.end());
  const std::size_t end = padded.size();
  padded = plus(padded, "trailer");
  EXPECT_EQ(JpegPictureEnd(padded), end);
  EXPECT_EQ(endInFile(padded), end);
}

INSTANTIATE_TEST_SUITE_P(Layouts, APictureEnd,
                         ::testing::Values(EndCase{"Baseline", TestData("lossless/s420.jpg")},
                                           EndCase{"Progressive", TestData("lossless/progressive.jpg")},
                                           EndCase{"RestartMarkers", TestData("lossless/restart.jpg")},
                                           EndCase{"Grey", TestData("lossless/grey.jpg")},
                                           EndCase{"CameraHeader", SamplePhoto("Canon.jpg")}),
                         [](const auto& info) { return info.param.name; });

TEST(APictureEnd, IsNotFoundInBytesThatAreNoJpeg) {
  EXPECT_FALSE(JpegPictureEnd(std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0}));
  EXPECT_FALSE(JpegPictureEnd(std::vector<uint8_t>{}));
  // A segment length that runs past the end.
  EXPECT_FALSE(JpegPictureEnd(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 0, 0}));
}

TEST(JpegExtras, CarryEveryAppSegmentButJfifAndAdobeAndFindTheTrailer) {
  const std::vector<uint8_t> file = SamplePhoto("ExifTool.jpg");
  const JpegExtras e = CollectJpegExtras(file);
  // 27 APPn segments; the JFIF and the Adobe segment stay behind (the JFXX,
  // CIFF and AVI1 APP0 segments are carried).
  EXPECT_EQ(e.segments.size(), 25u);
  for (const CarriedSegment& s : e.segments) {
    EXPECT_NE(s.role, SegmentRole::Jfif);
    EXPECT_NE(s.role, SegmentRole::Adobe);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(s.offset),
                                   file.begin() + static_cast<std::ptrdiff_t>(s.offset + s.bytes.size())),
              s.bytes);
  }
  EXPECT_EQ(e.segments.front().role, SegmentRole::Exif);
  EXPECT_EQ(e.exifEnd, 852u);
  // Its MPF index lists a picture five megabytes into a file of 26 KB.
  EXPECT_TRUE(e.mpfBroken);
  EXPECT_FALSE(e.mpf);
  // The AFCP trailer after the picture, with its start and two entries'
  // offsets counting from the file's start.
  ASSERT_TRUE(e.trailer);
  EXPECT_EQ(e.pictureEnd, 22193u);
  EXPECT_EQ(e.trailer->size(), file.size() - 22193);
  EXPECT_EQ(e.absoluteOffsets.size(), 3u);
}

TEST(JpegExtras, AreTheSameFromTheHeadAndTheTrailerAsFromTheWholeFile) {
  for (const std::vector<uint8_t>& file :
       {TestData("metadata/mpf-two-pictures.jpg"), TestData("metadata/motion-photo.jpg"), SamplePhoto("AFCP.jpg")}) {
    const JpegExtras whole = CollectJpegExtras(file);
    ASSERT_TRUE(whole.trailer && !whole.trailer->empty());
    const std::size_t end = *JpegPictureEnd(file);
    // The head through the first scan's header, as a decoder reads it.
    std::size_t sos = 2;
    while (!(file[sos] == 0xFF && file[sos + 1] == 0xDA)) ++sos;
    const std::span<const uint8_t> bytes(file);
    const JpegExtras parts = CollectJpegExtras(bytes.first(sos + 20), end, bytes.subspan(end));
    EXPECT_EQ(parts.pictureEnd, whole.pictureEnd);
    EXPECT_EQ(*parts.trailer, *whole.trailer);
    ASSERT_EQ(parts.segments.size(), whole.segments.size());
    for (std::size_t i = 0; i < whole.segments.size(); ++i) EXPECT_EQ(parts.segments[i].bytes, whole.segments[i].bytes);
    EXPECT_EQ(parts.mpf.has_value(), whole.mpf.has_value());
    if (whole.mpf) EXPECT_EQ(parts.mpf->pictureAt, whole.mpf->pictureAt);
    EXPECT_EQ(parts.absoluteOffsets.size(), whole.absoluteOffsets.size());
    EXPECT_EQ(parts.announcedTailFits, whole.announcedTailFits);
  }
}

TEST(JpegExtras, ReadTheIndexOfAMultiPictureFile) {
  const std::vector<uint8_t> file = TestData("metadata/mpf-two-pictures.jpg");
  const JpegExtras e = CollectJpegExtras(file);
  ASSERT_TRUE(e.mpf);
  EXPECT_FALSE(e.mpfBroken);
  EXPECT_EQ(e.segments[e.mpf->segment].role, SegmentRole::Mpf);
  ASSERT_EQ(e.mpf->pictureAt.size(), 1u);
  EXPECT_EQ(e.mpf->pictureAt[0], e.pictureEnd);  // the second picture follows the first
  EXPECT_EQ(e.trailer->size(), file.size() - e.pictureEnd);
  // The same index read against a file that lacks the second picture.
  const std::vector<uint8_t> alone(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(e.pictureEnd));
  EXPECT_TRUE(CollectJpegExtras(alone).mpfBroken);
}

TEST(JpegExtras, TellWhetherTheAnnouncedVideoIsThere) {
  const std::vector<uint8_t> file = TestData("metadata/motion-photo.jpg");
  const JpegExtras e = CollectJpegExtras(file);
  EXPECT_TRUE(e.announcesTail);
  EXPECT_EQ(e.announcedTailBytes, 1056u);
  EXPECT_EQ(e.trailer->size(), 1056u);
  EXPECT_TRUE(e.announcedTailFits);
  const std::vector<uint8_t> cut(file.begin(), file.end() - 100);
  EXPECT_FALSE(CollectJpegExtras(cut).announcedTailFits);
}

struct XmpCase {
  const char* name;
  const char* xmp;
  bool announced;
  uint64_t bytes;
};

class AnXmpPacket : public ::testing::TestWithParam<XmpCase> {};

TEST_P(AnXmpPacket, AnnouncesWhatFollowsThePicture) {
  const XmpTailAnnouncement a = ReadXmpTailAnnouncement(GetParam().xmp);
  EXPECT_EQ(a.announced, GetParam().announced);
  EXPECT_EQ(a.bytesFromEnd, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AnXmpPacket,
    ::testing::Values(
        XmpCase{"MicroVideo", R"(<d GCamera:MicroVideo="1" GCamera:MicroVideoOffset="4096"/>)", true, 4096},
        XmpCase{"ElementForm", "<GCamera:MicroVideoOffset>77</GCamera:MicroVideoOffset>", true, 77},
        XmpCase{"Directory",
                R"(<Container:Item Item:Semantic="Primary" Item:Length="0"/>)"
                R"(<Container:Item Item:Mime="image/jpeg" Item:Semantic="GainMap" Item:Length="300"/>)"
                R"(<Container:Item Item:Semantic='MotionPhoto' Item:Length='700'/>)",
                true, 1000},
        XmpCase{"OlderDirectory", R"(<GContainer:Item GContainerItem:Semantic="Depth" GContainerItem:Length="512"/>)",
                true, 512},
        XmpCase{"PrimaryOnly", R"(<Container:Item Item:Semantic="Primary" Item:Length="0"/>)", false, 0},
        XmpCase{"Nothing", R"(<rdf:Description xmp:Rating="5"/>)", false, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tempoink
