// Conformance against real camera headers (the sample photos in the tree). The
// expected records were worked out by hand from each file's tags and the
// reader's rules, not taken from this program's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "photoinfo/read_dsc_info.h"
#include "photoinfo/shooting_info.h"

namespace tempoink {
namespace {

// Folder of the sample photos, from the TEMPOINK_SAMPLE_PHOTOS macro; each Sample's file name is
// joined to it with a slash.
const std::string kSamples = TEMPOINK_SAMPLE_PHOTOS;

// One expected record: kind indexes DscKindTexts, and the other fields mirror the TDscData fields
// the test compares, together with the shooting line built from them.
struct Sample {
  const char* file;
  int kind;
  const char* date;  // empty: the file's own time
  // Shutter is in microseconds, aperture and focal length in tenths, so 49925 shows as 1/20S, 18
  // as F1.8 and 40 as 4.0mm. Zero adds no piece, and a flash of -1 adds no flash piece, which is
  // why the FLIR line ends in a space.
  int32_t shutterUs, fNumberX10, focalX10, flash, iso;
  const char* bias;  // UTF-8
  const char* quality;
  const char* line;  // UTF-8
};

// Lets gtest name a failing parameter by its file alone instead of printing the whole struct.
void PrintTo(const Sample& s, std::ostream* os) { *os << s.file; }

// The file's last-write time in local time, odd seconds taken down.
std::string dosFileTime(const std::string& path) {
  struct stat st {};
  // A failed stat yields "?", which no formatted date can equal, so the comparison fails.
  if (::stat(path.c_str(), &st) != 0) return "?";
  std::time_t t = st.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  // Same layout as FormatDateTime's text; clearing the low bit of the seconds gives the two-second
  // steps of a DOS time, so 11 becomes 10 and 59 becomes 58.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec & ~1);
  return buf;
}

class ASampleFile : public ::testing::TestWithParam<Sample> {};

TEST_P(ASampleFile, GivesTheRecordItsHeaderDefines) {
  const Sample& s = GetParam();
  const std::string path = kSamples + "/" + s.file;
  // The ASSERT ends this instance, printing the path, before any field is compared.
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const TDscData d = ReadDscInfo(path);
  EXPECT_EQ(d.Kind, s.kind);
  EXPECT_EQ(d.KindText, DscKindTexts[s.kind]);
  // An empty date expects the file's own last-write time, computed at run time because it is not
  // fixed by the file's bytes and is shown in local time.
  EXPECT_EQ(FormatDateTime(d.ShotDate), *s.date ? std::string(s.date) : dosFileTime(path));
  EXPECT_EQ(d.ShutterUs, s.shutterUs);
  EXPECT_EQ(d.FNumberX10, s.fNumberX10);
  EXPECT_EQ(d.FocalX10, s.focalX10);
  EXPECT_EQ(d.Flash, s.flash);
  EXPECT_EQ(d.Iso, s.iso);
  // The bias carries its sign in the text: ±0EV for none, otherwise a plus or minus sign with two
  // decimals, as -0.65EV and +0.70EV show.
  EXPECT_EQ(d.ExposureBias, s.bias);
  EXPECT_EQ(d.Quality, s.quality);
  // The line joins quality, ISO, bias, shutter, aperture, focal length and flash in that order.
  // Each piece but flash ends in a space. Canon's 4000000 µs shows as 4.0S, and Canon1DmkIII's
  // 7813 µs as 1/128S.
  EXPECT_EQ(BuildShootingInfo(d), s.line);
}

// Files without a layout the reader knows, and the other layouts.
INSTANTIATE_TEST_SUITE_P(
    OtherLayouts, ASampleFile,
    ::testing::Values(Sample{"BMP.bmp", 14, "", 0, 0, 0, -1, 0, "", "", ""},
                      Sample{"CasioQVCI.jpg", 8, "1998-10-24 12:08:57", 0, 0, 0, -1, 0, "", "", ""},
                      Sample{"AFCP.jpg", 13, "", 0, 0, 0, -1, 0, "", "", ""},         // "Exif" at 503
                      Sample{"ExtendedXMP.jpg", 13, "", 0, 0, 0, -1, 0, "", "", ""},  // "Exif" at 317
                      Sample{"IPTC.jpg", 12, "", 0, 0, 0, -1, 0, "", "", ""},         // JFIF, "Exif" at 327
                      Sample{"FotoStation.jpg", 13, "", 0, 0, 0, -1, 0, "", "", ""},
                      Sample{"PhotoMechanic.jpg", 13, "", 0, 0, 0, -1, 0, "", "", ""},
                      Sample{"Writer.jpg", 13, "", 0, 0, 0, -1, 0, "", "", ""},
                      Sample{"InfiRay.jpg", 1, "", 0, 0, 0, -1, 0, "", "", ""}),  // Exif IFD without tags we use
    [](const auto& info) { return std::filesystem::path(info.param.file).stem().string(); });

// Exif layouts, all of kind 0; test names come from each file's stem, so Apple.jpg runs as
// Exif/ASampleFile.GivesTheRecordItsHeaderDefines/Apple.
INSTANTIATE_TEST_SUITE_P(
    Exif, ASampleFile,
    ::testing::Values(
        Sample{"Apple.jpg", 0, "2016-09-28 18:18:05", 49925, 18, 40, 16, 0, "±0EV", "", "±0EV 1/20S F1.8 4.0mm FL"},
        Sample{"Canon.jpg", 0, "2003-12-04 06:46:52", 4000000, 140, 340, 0, 100, "±0EV", "Fine",
               "Fine ISO100 ±0EV 4.0S F14 34.0mm NF"},
        Sample{"Canon1DmkIII.jpg", 0, "2007-02-22 17:02:42", 7813, 57, 350, 9, 3200, "±0EV", "",
               "ISO3200 ±0EV 1/128S F5.7 35.0mm FL"},
        Sample{"Casio.jpg", 0, "2000-03-31 10:44:15", 8770, 20, 133, 0, 0, "±0EV", "Fine",
               "Fine ±0EV 1/114S F2.0 13.3mm NF"},
        Sample{"Casio2.jpg", 0, "2003-06-18 16:54:37", 12500, 39, 122, 16, 0, "±0EV", "Basic",
               "Basic ±0EV 1/80S F3.9 12.2mm FL"},
        Sample{"ExifTool.jpg", 0, "2001-05-19 18:36:41", 15625, 35, 60, 1, 100, "±0EV", "Norm",
               "Norm ISO100 ±0EV 1/64S F3.5 6.0mm FL"},
        Sample{"FLIR.jpg", 0, "2012-02-11 14:17:08", 31348, 0, 67, -1, 0, "", "", "1/32S 6.7mm "},
        Sample{"GE.jpg", 0, "2008-09-17 04:18:57", 12958, 51, 225, 24, 64, "±0EV", "",
               "ISO64 ±0EV 1/77S F5.1 22.5mm FL"},
        Sample{"GPS.jpg", 0, "2002-07-13 15:58:28", 1381, 160, 0, 0, 0, "-0.65EV", "", "-0.65EV 1/724S F16 NF"},
        Sample{"GoPro.jpg", 0, "2017-10-03 10:58:29", 977, 28, 30, 32, 100, "±0EV", "Basic",
               "Basic ISO100 ±0EV 1/1024S F2.8 3.0mm FL"},
        Sample{"Google.jpg", 0, "2023-10-06 22:53:51", 29977, 17, 69, 16, 1160, "±0EV", "",
               "ISO1160 ±0EV 1/33S F1.7 6.9mm FL"},
        Sample{"JVC.jpg", 0, "2004-06-26 12:36:46", 40000, 110, 84, 16, 0, "±0EV", "", "±0EV 1/25S F11 8.4mm FL"},
        Sample{"JVC2.jpg", 0, "2002-07-14 22:59:31", 33333, 38, 175, 0, 80, "±0EV", "",
               "ISO80 ±0EV 1/30S F3.8 17.5mm NF"},
        Sample{"Kodak.jpg", 0, "2002-05-01 10:22:28", 5524, 67, 102, 0, 0, "±0EV", "", "±0EV 1/181S F6.7 10.2mm NF"},
        Sample{"MWG.jpg", 0, "2001-01-01 01:11:11", 0, 0, 0, -1, 0, "", "", ""},
        Sample{"Minolta.jpg", 0, "2002-06-01 12:37:27", 5556, 56, 423, 16, 100, "±0EV", "",
               "ISO100 ±0EV 1/180S F5.6 42.3mm FL"},
        Sample{"Motorola.jpg", 0, "2015-09-18 11:23:37", 520, 20, 47, 16, 50, "±0EV", "",
               "ISO50 ±0EV 1/1923S F2.0 4.7mm FL"},
        Sample{"Nikon.jpg", 0, "2001-08-01 12:57:23", 4686, 94, 86, 0, 100, "±0EV", "Fine",
               "Fine ISO100 ±0EV 1/213S F9.4 8.6mm NF"},
        Sample{"NikonD70.jpg", 0, "2005-01-14 08:57:59", 16667, 50, 560, 31, 0, "±0EV", "Fine",
               "Fine ±0EV 1/60S F5.0 56.0mm FL"},
        Sample{"Olympus.jpg", 0, "1999-12-06 16:38:40", 33333, 20, 70, 1, 100, "±0EV", "Basic",
               "Basic ISO100 ±0EV 1/30S F2.0 7.0mm FL"},
        Sample{"Olympus2.jpg", 0, "2007-02-16 15:09:13", 4000, 160, 195, 16, 80, "-0.70EV", "",
               "ISO80 -0.70EV 1/250S F16 19.5mm FL"},
        Sample{"Pentax.jpg", 0, "2008-03-02 12:01:23", 10000, 130, 100, 16, 100, "+0.70EV", "",
               "ISO100 +0.70EV 1/100S F13 10.0mm FL"},
        Sample{"Ricoh.jpg", 0, "2001-11-07 13:08:41", 3645, 26, 75, 0, 150, "±0EV", "Fine",
               "Fine ISO150 ±0EV 1/274S F2.6 7.5mm NF"},
        Sample{"Ricoh2.jpg", 0, "2006-05-26 11:48:48", 575, 57, 57, 24, 125, "-1.00EV", "Fine",
               "Fine ISO125 -1.00EV 1/1739S F5.7 5.7mm FL"},
        Sample{"Sigma.jpg", 0, "2003-11-27 10:31:34", 3125, 80, 600, 0, 100, "±0EV", "",
               "ISO100 ±0EV 1/320S F8.0 60.0mm NF"},
        Sample{"Unknown.jpg", 0, "2005-08-10 06:24:38", 4809, 31, 570, 16, 125, "±0EV", "Fine",
               "Fine ISO125 ±0EV 1/208S F3.1 57.0mm FL"}),
    [](const auto& info) { return std::filesystem::path(info.param.file).stem().string(); });

}  // namespace
}  // namespace tempoink
