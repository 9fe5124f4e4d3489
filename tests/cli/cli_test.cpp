/*
 * Exercises the command-line tool's info, stamp, batch and help commands, mostly in process
 * through RunCli with string streams captured as a CliRun. Some tests instead start the
 * TEMPOINK_CLI binary with fork and exec, so it can be killed, interrupted or limited in file
 * size. The expected exit codes are 0 when everything is done, 1 when some file could not be read
 * or saved or the run was stopped, and 2 for usage errors and unusable shift or zone settings.
 * Saving in place must keep the original as a .bak and leave every photo whole after kills and
 * full disks. Damaged and hostile files must fail quickly without writing anything, and messages
 * are matched by substring in err.
 */
#include "cli/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "platform/file_replace.h"
#include "platform/jpeg_codec.h"
#include "platform/sjis.h"
#include "platform/temp_names.h"
#include "tests/support/byte_builder.h"
#include "tests/support/damaged_photos.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"
#include "tests/support/unprivileged.h"

namespace tempoink {
namespace {

using namespace test;

// Status plus everything one in-process run wrote to standard output and standard error; tests
// look in out for JSON records or the batch summary and in err for per-photo messages.
struct CliRun {
  int status;
  std::string out, err;
};

// Spells each byte as two lowercase hex digits, so a name byte 0xE9 becomes "e9"; the three-char
// buffer holds both digits plus the NUL that snprintf writes.
std::string HexOf(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) std::snprintf(two, sizeof two, "%02x", c), out += two;
  return out;
}

// Calls RunCli inside the test process with string streams in place of the console, so status and
// both outputs are seen without spawning anything; the working folder is the test process's own.
CliRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

// Help exits 0, no command or an unknown one exits 2, and the version line is matched exactly, so
// it must follow the version the tool prints.
TEST(TheCli, AnswersHelpAndVersionAndRefusesUnknownCommands) {
  EXPECT_EQ(run({"--help"}).status, 0);
  EXPECT_NE(run({"--help"}).out.find("info [--settings INI] [--decode] FILE"), std::string::npos);
  EXPECT_EQ(run({"--version"}).out, "tempoink-cli 0.32\n");
  EXPECT_EQ(run({}).status, 2);
  const CliRun unknown = run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command"), std::string::npos);
}

// One file for info: the name it is written under, its bytes, and the kindText info must report
// for it.
struct InfoCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* kind;
};

// Lets gtest show a failing case by its name instead of dumping the byte vector.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InfoOfAFile : public ::testing::TestWithParam<InfoCase> {};

// A JFIF opening with the text Exif placed at offset 128 and the data then grown; info still
// reports JF-ND for it, so an Exif text that far into the file does not make it an Exif photo.
std::vector<uint8_t> exifAt128() {
  Bytes b = JfifOpening();
  b.text(128, "Exif");
  b.grow(200);
  return b.data();
}

// Only kindText and the first character of shotDateText are checked; the date here comes from the
// file's time, whose year starts with 2.
TEST_P(InfoOfAFile, NamesItsLayout) {
  TempDir dir;
  const std::string path = dir.write(GetParam().name, GetParam().bytes);
  const CliRun r = run({"info", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(std::string("\"kindText\":\"") + GetParam().kind + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"shotDateText\":\"2"), std::string::npos) << r.out;  // the file time
}

// Empty, one-byte and other unrecognised openings are all reported as JP-ND with status 0 rather
// than as errors; the bitmap is BMP and both whole JFIF files are JF-ND.
INSTANTIATE_TEST_SUITE_P(Files, InfoOfAFile,
                         ::testing::Values(InfoCase{"a.bmp", BmpBytes(GradientBitmap(4, 4)), "BMP"},
                                           InfoCase{"empty.jpg", {}, "JP-ND"},
                                           InfoCase{"plain.jpg", JpegBytes(8, 8), "JF-ND"},
                                           InfoCase{"late.jpg", exifAt128(), "JF-ND"},
                                           InfoCase{"nosig.jpg", {0xFF, 0xD8, 0xFF, 0xE2, 0, 2}, "JP-ND"},
                                           InfoCase{"short.jpg", {0xFF}, "JP-ND"}),
                         [](const auto& info) {
                           // Test names are the file name up to its first dot, so "empty.jpg" runs
                           // as Files/InfoOfAFile.NamesItsLayout/empty.
                           const std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

// The whole JSON record is compared as one string, so any change to field order, number formatting
// or field names fails this test.
TEST(TheCli, PrintsTheWholeRecordOfAnExifPhoto) {
  TempDir dir;
  const std::string path = dir.write("exif.jpg", ExifJpeg(ExifBuilder(true)
                                                              .ascii(0x9003, "2003:04:05 06:07:08")
                                                              .srational(0x9204, 0, 1)
                                                              .rational(0x829D, 28, 10)
                                                              .shortTag(0x9209, 1)
                                                              .tiff()));
  const CliRun r = run({"info", path});
  // shotDate counts days with the time of day as the fraction: 06:07:08 is 22028 seconds and 22028
  // / 86400 ≈ 0.254954. The rational 28/10 comes back as fNumberX10 28 and F2.8, and the signed
  // 0/1 as ±0EV.
  EXPECT_EQ(
      r.out,
      "{\"file\":\"" + path +
          "\",\"kind\":0,\"kindText\":\"Exif\",\"shotDate\":37716.254953703705,"
          "\"shotDateText\":\"2003-04-05 06:07:08\",\"shutterUs\":0,\"fNumberX10\":28,\"focalX10\":0,"
          "\"flash\":1,\"iso\":0,\"exposureBias\":\"±0EV\",\"quality\":\"\","
          "\"shootingInfo\":\"±0EV F2.8 FL\",\"orientation\":0,\"iccProfile\":\"\",\"dateSource\":\"embedded\"}\n");
}

// Where the stamp's date of a file comes from, by the settings' date source.
struct DateSourceCase {
  // name labels the test, file picks both the file's name and its content, settings is the INI
  // text, and source is the dateSource info must print.
  const char* name;
  const char* file;
  const char* settings;
  const char* source;
};

class InfoDateSource : public ::testing::TestWithParam<DateSourceCase> {};

TEST_P(InfoDateSource, SaysWhereTheStampsDateComesFrom) {
  const DateSourceCase& c = GetParam();
  TempDir dir;
  const std::string file = std::string(c.file);
  // Content follows the name: a .bmp name gets a bitmap, a name starting with e gets a JPEG with
  // an embedded date, any other a plain JPEG, so both exif.jpg and e_20230704_091245.jpg carry a
  // date inside.
  const std::string path = file.ends_with(".bmp")  ? dir.write(file, BmpBytes(GradientBitmap(8, 8)))
                           : file.starts_with("e") ? dir.write(file, ExifJpegBytes(16, 16))
                                                   : dir.write(file, JpegBytes(16, 16));
  const CliRun r = run({"info", "--settings", dir.write("t.ini", c.settings), path});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  EXPECT_EQ(info.value("dateSource").toString().toStdString(), c.source) << r.out;
}

// An embedded date wins over a date in the name, a date name wins over the file time unless
// NameDate=0, and When=1, 0 and 3 force file, now and set whatever the photo holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoDateSource,
    ::testing::Values(DateSourceCase{"Embedded", "exif.jpg", "", "embedded"},
                      DateSourceCase{"Name", "IMG_20231224_153012.jpg", "", "name"},
                      DateSourceCase{"NameDateOff", "IMG_20231224_153012.jpg", "[DateTime]\nNameDate=0\n", "file"},
                      DateSourceCase{"NoDate", "plain.jpg", "", "file"}, DateSourceCase{"Bitmap", "a.bmp", "", "file"},
                      DateSourceCase{"BitmapWithADateName", "20230704_091245.bmp", "", "name"},
                      DateSourceCase{"EmbeddedBeforeName", "e_20230704_091245.jpg", "", "embedded"},
                      DateSourceCase{"FileTime", "exif.jpg", "[DateTime]\nWhen=1\n", "file"},
                      DateSourceCase{"Now", "exif.jpg", "[DateTime]\nWhen=0\n", "now"},
                      DateSourceCase{"Pickers", "exif.jpg", "[DateTime]\nWhen=3\n", "set"}),
    [](const auto& info) { return std::string(info.param.name); });

// The camera's clock corrected from the settings or --shift, read back from
// the output's name, which follows the stamp's date.
struct CliShiftCase {
  // iniShift is the settings' Shift, shift the --shift value when given (an empty string still
  // counts as given), and output the file name the corrected date must produce.
  const char* name;
  const char* iniShift;
  std::optional<std::string> shift;
  const char* output;
};

class TheCliShift : public ::testing::TestWithParam<CliShiftCase> {};

TEST_P(TheCliShift, CorrectsTheStampedDate) {
  const CliShiftCase& c = GetParam();
  // Each case runs through both stamp and batch, each in a fresh folder, since both verbs must
  // apply the shift the same way.
  for (const std::string verb : {"stamp", "batch"}) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("src"));
    std::filesystem::create_directories(dir.file("out"));
    const std::string photo = dir.write("src/a.jpg", ExifJpegBytes(32, 24, "2023:12:31 23:10:00"));
    // SaveFileName=2 with yyyy=1 names the output after the stamped date, as in
    // 20231231-231000.jpg for the photo's 2023:12:31 23:10:00, which is how the corrected date is
    // read back.
    const std::string settings =
        dir.write("t.ini", "[File]\nSaveFileName=2\nyyyy=1\n[DateTime]\nShift=" + std::string(c.iniShift) +
                               "\n[Font]\nName=DejaVu Sans\n");
    std::vector<std::string> args = {verb, "--settings", settings};
    if (c.shift) args.push_back("--shift=" + *c.shift);
    if (verb == "stamp")
      args.insert(args.end(), {photo, "--out", dir.file("out")});
    else
      args.insert(args.end(), {dir.file("src"), dir.file("out")});
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 0) << verb << ": " << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/") + c.output)) << verb << ": " << r.out << r.err;
  }
}

// The photo says 23:10:00 on the 31st: +1 2:00 adds a day and two hours, giving 20240102-011000; a
// given -0:15 replaces the settings and takes 15 minutes off, giving 22:55:00; an empty --shift
// means no shift; +0:00:30 adds 30 seconds.
INSTANTIATE_TEST_SUITE_P(Cases, TheCliShift,
                         ::testing::Values(CliShiftCase{"None", "", std::nullopt, "20231231-231000.jpg"},
                                           CliShiftCase{"FromTheSettings", "+1 2:00", std::nullopt,
                                                        "20240102-011000.jpg"},
                                           CliShiftCase{"GivenInTheirPlace", "+1 2:00", "-0:15", "20231231-225500.jpg"},
                                           CliShiftCase{"GivenAsNone", "+1 2:00", "", "20231231-231000.jpg"},
                                           CliShiftCase{"SecondsForward", "", "+0:00:30", "20231231-231030.jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shifts and a zone the tool will not take: each run must end with status 2, say nothing was
// stamped, and give its reason in Japanese, naming either the time shift or the time zone.
TEST(TheCli, RefusesAShiftItCannotUseWithItsReasonAndStampsNothing) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("out"));
  const std::string photo = dir.write("src/a.jpg", ExifJpegBytes(32, 24));
  const std::string good = dir.write("good.ini", "[Font]\nName=DejaVu Sans\n");
  const std::string bad = dir.write("bad.ini", "[DateTime]\nShift=+9\n[Font]\nName=DejaVu Sans\n");
  const std::string badZone = dir.write("zone.ini", "[DateTime]\nZone=+15:00\n[Font]\nName=DejaVu Sans\n");
  // The unusable values come from --shift (9 hours, +1:60) or from the settings (Shift=+9,
  // Zone=+15:00), and stamp, batch and watch must all refuse them.
  const std::vector<std::vector<std::string>> runs = {
      {"stamp", "--settings", good, "--shift=9 hours", photo, "--out", dir.file("out")},
      {"stamp", "--settings", bad, photo, "--out", dir.file("out")},
      {"stamp", "--settings", badZone, photo, "--out", dir.file("out")},
      {"batch", "--settings", good, "--shift=+1:60", dir.file("src"), dir.file("out")},
      {"batch", "--settings", bad, dir.file("src"), dir.file("out")},
      // A watch corrects the camera's dates by the settings too.
      {"watch", "--settings", bad, dir.file("src"), dir.file("out")}};
  for (const std::vector<std::string>& args : runs) {
    const CliRun r = run(args);
    // args[3] is either the --shift value or the first file, printed to tell failing runs apart.
    EXPECT_EQ(r.status, 2) << args[3];
    EXPECT_NE(r.err.find("nothing stamped"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.find("時刻のずれ") != std::string::npos || r.err.find("タイムゾーン") != std::string::npos)
        << r.err;
  }
  // out staying empty shows no refused run wrote a file; the final run shows a valid --shift takes
  // the place of the settings' unusable Shift=+9 and stamps with status 0.
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
  // A good --shift stands in for a bad one in the settings.
  EXPECT_EQ(run({"stamp", "--settings", bad, "--shift=+9:00", photo, "--out", dir.file("out")}).status, 0);
}

// A full date-time in the name is echoed with its time, a name holding only a day is echoed as a
// date alone, and a photo with its own date gets no such line although its name holds a date too.
TEST(TheCli, SaysWhenAPhotosDateIsTakenFromItsName) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const std::string named = dir.write("IMG_20231224_153012.jpg", JpegBytes(16, 16));
  const std::string dayOnly = dir.write("IMG-20231225-WA0001.jpg", JpegBytes(16, 16));
  const std::string dated = dir.write("IMG_20231226_000000.jpg", ExifJpegBytes(16, 16));
  const CliRun r = run({"stamp", "--settings", settings, named, dayOnly, dated, "--out", dir.file("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(named + ": no date in the photo, the date of its name stamped: 2023-12-24 15:30:12\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(dayOnly + ": no date in the photo, the date of its name stamped: 2023-12-25\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(dated + ": no date"), std::string::npos) << r.err;
}

// --decode adds width, height and sourceQuality, the bitmap reporting quality 100; the broken file
// alone makes the run's status 1 while the other two are still printed, and without --decode no
// width field appears.
TEST(TheCli, DecodesOnRequestForTheSizeAndQuality) {
  TempDir dir;
  const std::string jpeg = dir.write("a.jpg", JpegBytes(41, 35));
  const std::string bmp = dir.write("b.bmp", BmpBytes(GradientBitmap(9, 7)));
  const CliRun r = run({"info", "--decode", jpeg, bmp, dir.write("broken.jpg", std::string("xx"))});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\"width\":41,\"height\":35,\"sourceQuality\":"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"width\":9,\"height\":7,\"sourceQuality\":100}"), std::string::npos) << r.out;
  EXPECT_EQ(run({"info", jpeg}).out.find("width"), std::string::npos);
}

// A missing file gets a record with an error field in place of its layout and the next file is
// still described; one failure is enough for status 1.
TEST(TheCli, ReportsAFileItCannotReadAndGoesOn) {
  TempDir dir;
  const std::string good = dir.write("a.jpg", JpegBytes(8, 8));
  const CliRun r = run({"info", dir.file("missing.jpg"), good});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"file\":\"" + dir.file("missing.jpg") + "\",\"error\":"), std::string::npos);
  EXPECT_NE(r.out.find("\"kindText\":\"JF-ND\""), std::string::npos);
}

// When=0 stamps the current time, so only a change of bytes is checked; stamping into another
// folder keeps the name and leaves no .bak beside the source. Without --out, or with a folder that
// is not there, stamp exits 2.
TEST(TheCli, StampsIntoTheOutputFolderUnderTheProposedName) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("IMG_1.JPG", JpegBytes(64, 48));
  const std::string settings = dir.write("t.ini", "[DateTime]\nWhen=0\n[Font]\nName=DejaVu Sans\n");
  const CliRun r = run({"stamp", "--settings", settings, "--comment", "Hi", photo, "--out", dir.file("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(dir.file("out/IMG_1.JPG")));
  EXPECT_NE(ReadAll(dir.file("out/IMG_1.JPG")), ReadAll(photo));
  EXPECT_FALSE(std::filesystem::exists(dir.file("IMG_1.bak")));
  EXPECT_EQ(run({"stamp", photo}).status, 2);
  EXPECT_EQ(run({"stamp", photo, "--out", dir.file("nowhere")}).status, 2);
}

// With --fields, {file} becomes the name without extension and {n:2} the photo's place in the
// command as two digits, so the results must equal photos stamped one by one with beach #01 and
// dunes #02 typed in.
TEST(TheCli, FillsTheCommentsFieldsInForEachPhotoWhenAsked) {
  TempDir dir;
  for (const char* folder : {"fields", "typed", "braces"}) std::filesystem::create_directory(dir.file(folder));
  const std::string first = dir.write("beach.jpg", JpegBytes(160, 96));
  const std::string second = dir.write("dunes.jpg", JpegBytes(160, 96));
  const std::string settings = dir.write("t.ini", "[DateTime]\nWhen=0\n[Font]\nName=DejaVu Sans\n");
  auto stamp = [&](const std::vector<std::string>& extra, const std::vector<std::string>& photos,
                   const std::string& out) {
    std::vector<std::string> args{"stamp", "--settings", settings};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), photos.begin(), photos.end());
    args.insert(args.end(), {"--out", dir.file(out)});
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
  };
  // Compares decoded pixels rather than file bytes, so only what the stamp drew decides equality.
  auto pixels = [&](const std::string& path) {
    const Bitmap b = JpegImage::FromFile(path).Decode();
    return std::string(reinterpret_cast<const char*>(b.Bits()), b.ByteCount());
  };
  stamp({"--comment", "{file} #{n:2}", "--fields"}, {first, second}, "fields");
  stamp({"--comment", "beach #01"}, {first}, "typed");
  stamp({"--comment", "dunes #02"}, {second}, "typed");
  stamp({"--comment", "{file} #{n:2}"}, {first}, "braces");
  // Each photo carries its own name and number, as if typed by hand.
  EXPECT_EQ(pixels(dir.file("fields/beach.jpg")), pixels(dir.file("typed/beach.jpg")));
  EXPECT_EQ(pixels(dir.file("fields/dunes.jpg")), pixels(dir.file("typed/dunes.jpg")));
  // Without --fields (and Comment.Fields=0) the braces are stamped.
  EXPECT_NE(pixels(dir.file("braces/beach.jpg")), pixels(dir.file("fields/beach.jpg")));
}

// Charset=0 with a font that cannot show the Japanese comment: the tool asks for a Japanese font,
// reports the photo as not saved, ends with 1 and writes nothing into out.
TEST(TheCli, ReportsAJapaneseCommentTheFontCannotShow) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("a.jpg", JpegBytes(16, 16));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\nCharset=0\n");
  const CliRun r = run({"stamp", "--settings", settings, "--comment", "日本", photo, "--out", dir.file("out")});
  EXPECT_NE(r.err.find("日本語フォントを指定してください"), std::string::npos);
  // Nothing is written for a photo that cannot carry its stamp.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(photo + ": not saved"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

// With Charset=0 and a face that does not exist, the mixed Japanese, accented and circled-digit
// comment is still drawn and saved, and the settings file's bytes are compared to show the run
// writes nothing back into it.
TEST(TheCli, StampsAJapaneseCommentWhereTheChosenFaceIsMissingAndLeavesTheSettingsAlone) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("a.jpg", JpegBytes(64, 48));
  const std::string text = "[Font]\nName=Tempoink No Such Face\nCharset=0\n";
  const std::string settings = dir.write("t.ini", text);
  const CliRun r =
      run({"stamp", "--settings", settings, "--comment", "花火大会 Café ①", photo, "--out", dir.file("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(dir.file("out/a.jpg")), ReadAll(photo));
  EXPECT_EQ(ReadAll(settings), text);
}

// The three stampings differ only in SizeSelect: leaving it out must give the bytes of
// SizeSelect=1 and differ from SizeSelect=0. When=1 ties the date to the file's time so the three
// outputs are comparable byte for byte.
TEST(TheCli, SizesTheStampForThePrintWhenTheSettingsSayNothing) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", JpegBytes(640, 480));
  // The same photo, its file's time as the date, stamped three ways.
  auto stamped = [&](const std::string& name, const std::string& font) {
    std::filesystem::create_directory(dir.file(name));
    const std::string settings =
        dir.write(name + ".ini", "[DateTime]\nWhen=1\n[Font]\nName=DejaVu Sans\nSize=12\n" + font);
    const CliRun r = run({"stamp", "--settings", settings, photo, "--out", dir.file(name)});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadAll(dir.file(name + "/a.jpg"));
  };
  const std::string unsaid = stamped("unsaid", "");
  EXPECT_EQ(unsaid, stamped("print", "SizeSelect=1\n"));
  EXPECT_NE(unsaid, stamped("points", "SizeSelect=0\n"));
}

// Two good photos and one broken: the summary counts 2 of 3 and status is 1, the broken one is
// named with a load message in err, and the bitmap is saved as c.jpg. A batch without an output
// folder exits 2.
TEST(TheCli, RunsTheBatchAndSummarisesIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("dst"));
  dir.write("src/a.jpg", JpegBytes(16, 16));
  dir.write("src/b.jpg", std::string("broken"));
  dir.write("src/c.bmp", BmpBytes(GradientBitmap(8, 8)));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const CliRun r = run({"batch", "--settings", settings, dir.file("src"), dir.file("dst")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "2 of 3 photos stamped and saved, 1 not saved\n");
  EXPECT_NE(r.err.find(dir.file("src/b.jpg") + ": not saved"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("dst/a.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("dst/c.jpg")));
  EXPECT_NE(r.err.find("Load from b.jpg"), std::string::npos);
  EXPECT_EQ(run({"batch", dir.file("src")}).status, 2);
}

TEST(TheCli, KeepsTheOriginalOfABmpSavedOverItselfOnceRunAfterRun) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("s"));
  const std::string original = ReadAll(dir.write("s/b.bmp", BmpBytes(GradientBitmap(64, 48))));
  const std::string settings =
      dir.write("t.ini", "[Font]\nName=DejaVu Sans\n[JPEG]\nQuality=4\n[File]\nSaveFileName=1\n");
  for (int round = 0; round < 3; ++round) {
    const CliRun r = run({"batch", "--jobs", "1", "--settings", settings, dir.file("s"), dir.file("s")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("(1).bak"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadAll(dir.file("s/b.bak")), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("s/b(1).bak")));
  EXPECT_EQ(ReadAll(dir.file("s/b.bmp")).substr(0, 2), "BM");
}

// Runs the built binary through the shell: exit 0 with the kind in the redirected output for a
// good file, nonzero for a file that is not there.
TEST(TheProgram, RunsAsAWholeProcess) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", JpegBytes(8, 8));
  const std::string command = std::string(TEMPOINK_CLI) + " info " + photo + " > " + dir.file("out.txt");
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadAll(dir.file("out.txt")).find("JF-ND"), std::string::npos);
  const std::string failing = std::string(TEMPOINK_CLI) + " info " + dir.file("none.jpg") + " > /dev/null";
  EXPECT_NE(std::system(failing.c_str()), 0);
}

// Runs the tool with the current folder set to `folder`.
CliRun runIn(const std::string& folder, const std::vector<std::string>& args) {
  // The working folder belongs to the whole process, so it is set only for the call and put back
  // before returning; relative arguments are resolved against folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CliRun r = run(args);
  std::filesystem::current_path(before);
  return r;
}

class SameFolderSpelledTwoWays : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SameFolderSpelledTwoWays, KeepsTheOriginalAsABackup) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("d"));
  const std::string photo = dir.write("d/photo.jpg", JpegBytes(32, 24));
  const std::string original = ReadAll(photo);
  const std::string settings = dir.write("t.ini", "[File]\nSaveFileName=1\n[Font]\nName=DejaVu Sans\n");
  // A leading IN_D is dropped and makes d the working folder; $PWD at an argument's start becomes
  // that folder; --settings goes after the verb, so {batch, d, ./d} runs as batch --settings t.ini
  // d ./d.
  std::vector<std::string> args = GetParam();
  std::string folder = dir.path();
  if (args.front() == "IN_D") {
    args.erase(args.begin());
    folder = dir.file("d");
  }
  for (std::string& a : args)
    if (a.rfind("$PWD", 0) == 0) a = folder + a.substr(4);
  args.insert(args.begin() + 1, {"--settings", settings});
  const CliRun r = runIn(folder, args);
  EXPECT_EQ(r.status, 0) << r.err;
  // Each spelling names the photo's own folder as the output, so the photo is replaced in place
  // and its original must be kept as photo.bak.
  EXPECT_EQ(ReadAll(dir.file("d/photo.bak")), original);
  EXPECT_NE(ReadAll(photo), original);
}

// Relative, absolute, dot, trailing-slash, doubled-slash and .. spellings of d, for the photo, its
// input folder and the output.
INSTANTIATE_TEST_SUITE_P(Spellings, SameFolderSpelledTwoWays,
                         ::testing::Values(std::vector<std::string>{"stamp", "./d/photo.jpg", "--out", "d"},
                                           std::vector<std::string>{"stamp", "$PWD/d/photo.jpg", "--out", "d"},
                                           std::vector<std::string>{"IN_D", "stamp", "photo.jpg", "--out", "."},
                                           std::vector<std::string>{"batch", "d", "./d"},
                                           std::vector<std::string>{"batch", "d/", "d//"},
                                           std::vector<std::string>{"batch", "d", "$PWD/d/../d"}),
                         [](const auto& info) {
                           // Joins the arguments with single spaces and hands them to NameOf for
                           // the test's name.
                           std::string words;
                           for (const std::string& a : info.param) words += (words.empty() ? "" : " ") + a;
                           return test::NameOf(words);
                         });

// Two sources both named x.jpg into one folder: the second must become x(1).jpg, and the decoded
// widths 16 and 24 show which source went where.
TEST(TheCli, NeverWritesTwoOutputsUnderOneName) {
  TempDir dir;
  for (const char* f : {"a", "b", "o"}) std::filesystem::create_directory(dir.file(f));
  const std::string a = dir.write("a/x.jpg", JpegBytes(16, 16)), b = dir.write("b/x.jpg", JpegBytes(24, 16));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const CliRun r = run({"stamp", "--settings", settings, a, b, "--out", dir.file("o")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, a + " -> " + dir.file("o/x.jpg") + "\n" + b + " -> " + dir.file("o/x(1).jpg") + "\n");
  EXPECT_EQ(JpegImage::FromFile(dir.file("o/x.jpg")).Decode().Width(), 16);
  EXPECT_EQ(JpegImage::FromFile(dir.file("o/x(1).jpg")).Decode().Width(), 24);
}

// A missing path and a directory given as --settings both end stamp and batch with status 1, the
// message names the path, and nothing is written.
TEST(TheCli, RefusesASettingsFileThatIsNotThere) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("a.jpg", JpegBytes(16, 16));
  for (const std::string& settings : {dir.file("none.ini"), dir.path()}) {
    const CliRun r = run({"stamp", "--settings", settings, photo, "--out", dir.file("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(settings), std::string::npos) << r.err;
    EXPECT_EQ(run({"batch", "--settings", settings, dir.path(), dir.file("out")}).status, 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

// A comment given as raw bytes in the settings with Charset=0 cannot be drawn; the batch must say
// nothing was stamped, exit 1 and leave dst empty.
TEST(TheCli, EndsTheBatchWithAFailureWhenTheCommentCannotBeDrawn) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("dst"));
  dir.write("src/a.jpg", JpegBytes(16, 16));
  const std::string settings =
      dir.write("t.ini", "[Font]\nName=DejaVu Sans\nCharset=0\n[Comment]\nSelect=1\nComMessage=\x93\xFA\n");
  const CliRun r = run({"batch", "--settings", settings, dir.file("src"), dir.file("dst")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nothing stamped"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("dst")));
}

// With mode 0444 the stamp is refused with 1 even as root, who could write the file regardless,
// and neither the photo nor a backup changes.
TEST(TheCli, LeavesAWriteProtectedPhotoAsItIsForAnyUser) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", JpegBytes(16, 16));
  const std::string original = ReadAll(photo);
  ::chmod(photo.c_str(), 0444);
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const std::vector<std::string> args = {"stamp", "--settings", settings, photo, "--out", dir.path()};
  EXPECT_EQ(run(args).status, 1);  // as whoever runs the tests (root in CI)
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
  if (::geteuid() != 0) return;
  // And as an unprivileged owner of the folder and the photo.
  const uid_t nobody = 65534;
  ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown(photo.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped before the user because setgid fails once the process is no longer
    // root; exit 3 marks a failed drop, distinct from the tool's 1.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(3);
    std::ostringstream out, err;
    // _exit leaves without unwinding, so the child runs no destructor of the objects it shares
    // with the test, dir among them.
    _exit(RunCli(args, out, err));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bak")));
}

// A same-folder batch as a whole process, killed or starved of space at
// random moments: every photo is, under its own name, the original or the
// whole stamped photo.
class SameFolderBatchProcess : public ::testing::Test {
 protected:
  // Eight noise photos 300 + 150·i pixels wide, from 300 to 1350, so their sizes spread out for
  // the size limit below to fall between them.
  void SetUp() override {
    settings = dir.write("t.ini", "[File]\nSaveFileName=1\n[Font]\nName=DejaVu Sans\n");
    std::filesystem::create_directory(dir.file("d"));
    for (int i = 0; i < 8; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%d.jpg", i);
      originals[name] =
          ReadAll(dir.write(std::string("d/") + name, EncodeJpeg(NoiseBitmap(300 + 150 * i, 300, i), 90)));
    }
  }
  // Each photo must exist and be either its original or a decodable stamped JPEG with its original
  // as the .bak; the ASSERT returns only from this helper, ending the remaining checks of the
  // call.
  void expectEveryPhotoWhole() {
    for (const auto& [name, original] : originals) {
      const std::string now = ReadAll(dir.file("d/" + name));
      ASSERT_FALSE(now.empty()) << name << " is missing";
      if (now == original) continue;
      EXPECT_NO_THROW(JpegImage::FromFile(dir.file("d/" + name)).Decode()) << name;
      EXPECT_EQ(ReadAll(dir.file("d/" + ChangeExtension(name))), original) << name;
    }
  }
  // Cuts a four-character extension, so p3.jpg becomes p3.bak.
  static std::string ChangeExtension(const std::string& name) { return name.substr(0, name.size() - 4) + ".bak"; }
  // Starts the batch as a process of its own; with a size limit every file
  // it writes stops there, as on a full disk.
  pid_t start(std::optional<rlim_t> sizeLimit = std::nullopt) const {
    // The parent gets the pid at once; only the child continues to set limits and exec.
    const pid_t child = ::fork();
    if (child != 0) return child;
    // Past RLIMIT_FSIZE a write fails; ignoring SIGXFSZ makes that an EFBIG error the tool must
    // handle instead of a signal ending it.
    if (sizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {*sizeLimit, *sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Both outputs go to /dev/null so the child's messages do not mix with the test's.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(TEMPOINK_CLI, TEMPOINK_CLI, "batch", "--settings", settings.c_str(), dir.file("d").c_str(),
            dir.file("d").c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; 127 is the usual status for a command that could not be run.
    _exit(127);
  }
  TempDir dir;
  std::string settings;
  std::map<std::string, std::string> originals;
};

TEST_F(SameFolderBatchProcess, LosesNoPhotoWhenKilledAtAnyMoment) {
  // Kills 2 ms, 12 ms and so on up to 92 ms after the start, spread across the roughly 0.1 s run,
  // so the kill lands at different stages of reading, writing and replacing.
  for (int round = 0; round < 10; ++round) {
    // Each round starts from the originals; the whole run takes ~0.1 s here.
    for (const auto& [name, original] : originals) {
      std::filesystem::remove(dir.file("d/" + ChangeExtension(name)));
      dir.write("d/" + name, original);
    }
    const pid_t child = start();
    ASSERT_GT(child, 0);
    ::usleep(static_cast<useconds_t>(2000 + round * 10000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After every kill each photo must still be whole and any stamped one must have its original
    // beside it.
    expectEveryPhotoWhole();
    // A temporary the kill left names this host and the killed run.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("d"))) {
      const std::string name = e.path().filename().string();
      if (name.rfind(std::string(kTemporaryPrefix), 0) != 0) continue;
      // Each leftover temporary must parse as the tool's temporary name and carry this host's tag
      // and the killed child's pid, which is what lets a later run on this host treat it as ended.
      const std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
      ASSERT_TRUE(parts) << name;
      EXPECT_EQ(parts->host, TemporaryHostTag());
      EXPECT_EQ(parts->pid, child);
    }
  }
  // The next run clears what the killed ones left, and finishes the rest.
  int status = 0;
  ::waitpid(start(), &status, 0);
  // The run that is not killed exits 0, leaves no name starting with .tempoink, and finishes with
  // every photo whole.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const auto& e : std::filesystem::directory_iterator(dir.file("d")))
    EXPECT_NE(e.path().filename().string().rfind(".tempoink", 0), 0u) << e.path();
  expectEveryPhotoWhole();
}

TEST_F(SameFolderBatchProcess, LosesNoPhotoOnAFullDisk) {
  // A limit between the photos' sizes: the smaller ones save, the larger
  // ones fail part-way through their writing.
  std::vector<std::size_t> sizes;
  for (const auto& [name, original] : originals) sizes.push_back(original.size());
  std::sort(sizes.begin(), sizes.end());
  // Sorted sizes of eight originals, so sizes[8 / 2] = sizes[4] is the fifth smallest; some writes
  // fit under it and some do not, giving status 1 with some but not all photos stamped.
  const pid_t child = start(sizes[sizes.size() / 2]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  expectEveryPhotoWhole();
  int stamped = 0;
  for (const auto& [name, original] : originals) stamped += ReadAll(dir.file("d/" + name)) != original;
  EXPECT_GT(stamped, 0);
  EXPECT_LT(stamped, static_cast<int>(originals.size()));
}

// Hostile and damaged input: a clear message and exit status 1, quickly, and
// nothing written over a photo.
class HostileInput : public ::testing::Test {
 protected:
  // SIGALRM's default action ends the test process if a run blocks; TearDown cancels the alarm so
  // it cannot fire during a later test.
  void SetUp() override {
    std::filesystem::create_directory(dir.file("out"));
    settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
    ::alarm(20);  // a read that blocks fails the test instead of hanging it
  }
  void TearDown() override { ::alarm(0); }
  TempDir dir;
  std::string settings;
};

// For each damaged JPEG, info --decode reports an error with 1; stamp exits 1 with the Japanese
// load message and a not-saved line carrying the decoder's reason; the file keeps its written
// bytes.
TEST_F(HostileInput, DamagedJpegsAreNeitherStampedNorSaved) {
  for (const DamagedJpeg& damaged : DamagedJpegs()) {
    const std::string photo = dir.write(std::string(damaged.name) + ".jpg", damaged.bytes);
    const CliRun info = run({"info", "--decode", photo});
    EXPECT_EQ(info.status, 1) << damaged.name;
    EXPECT_NE(info.out.find("\"error\":"), std::string::npos) << damaged.name;
    const CliRun stamp = run({"stamp", "--settings", settings, photo, "--out", dir.path()});
    EXPECT_EQ(stamp.status, 1) << damaged.name;
    EXPECT_NE(stamp.err.find(photo + " を読み込めません"), std::string::npos) << stamp.err;
    // The reason is the library's own.
    EXPECT_NE(stamp.err.find(photo + ": not saved: " + damaged.reason), std::string::npos) << stamp.err;
    EXPECT_EQ(ReadAll(photo), std::string(damaged.bytes.begin(), damaged.bytes.end())) << damaged.name;
  }
}

// A JPEG segment length counts its own two bytes, so 0 or 1 cannot hold a header; the photo is
// still stamped, and the output starts with SOI then APP0, a plain JFIF file.
TEST_F(HostileInput, AnExifSegmentOfLengthZeroOrOneIsNoHeaderToKeep) {
  for (uint16_t length : {0, 1}) {
    const std::string photo = dir.write("exif" + std::to_string(length) + ".jpg", JpegWithExifLength(length));
    const CliRun r = run({"stamp", "--settings", settings, photo, "--out", dir.file("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string saved = ReadAll(dir.file("out/exif" + std::to_string(length) + ".jpg"));
    ASSERT_GT(saved.size(), 20u);
    EXPECT_EQ(saved.substr(0, 4), "\xFF\xD8\xFF\xE0");  // a plain JFIF file
    EXPECT_NO_THROW(JpegImage::FromFile(dir.file("out/exif" + std::to_string(length) + ".jpg")).Decode());
  }
}

// Opening a FIFO for reading waits for a writer, so info, info --decode and stamp must all refuse
// it with 1; then /dev/zero, the FIFO and a directory each fail both as --settings and as
// --comment-list, and out stays empty.
TEST_F(HostileInput, OnlyRegularFilesAreOpened) {
  const std::string fifo = dir.file("pipe.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(run({"info", fifo}).status, 1);
  EXPECT_EQ(run({"info", "--decode", fifo}).status, 1);
  EXPECT_EQ(run({"stamp", "--settings", settings, fifo, "--out", dir.file("out")}).status, 1);
  const std::string photo = dir.write("a.jpg", JpegBytes(16, 16));
  for (const std::string& bad : {std::string("/dev/zero"), fifo, dir.path()}) {
    const CliRun r = run({"stamp", "--settings", bad, photo, "--out", dir.file("out")});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find("settings file"), std::string::npos) << r.err;
    const CliRun list = run({"stamp", "--settings", settings, "--comment-list", bad, photo, "--out", dir.file("out")});
    EXPECT_EQ(list.status, 1) << bad;
    EXPECT_NE(list.err.find("は開けません"), std::string::npos) << list.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

// 500 runs of 255 pixels cover 127,500 pixels of a bitmap declared 15000 × 15000, that is
// 225,000,000; the load must be refused with 1 in under two seconds.
TEST_F(HostileInput, AnRleBombIsRefusedBeforeItCosts) {
  std::vector<uint8_t> runs;
  for (int i = 0; i < 500; ++i) runs.insert(runs.end(), {255, 1});
  const std::string bomb = dir.write("bomb.bmp", RleBitmap(15000, 15000, runs));
  const auto start = std::chrono::steady_clock::now();
  const CliRun r = run({"stamp", "--settings", settings, bomb, "--out", dir.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bomb + " を読み込めません"), std::string::npos) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Why a photo was not saved, in the words of what failed.
class ANotSavedPhoto : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir.path().c_str(), 0755);
    settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
    photo = dir.write("a.jpg", JpegBytes(32, 24));
    std::filesystem::create_directory(dir.file("out"));
  }
  TempDir dir;
  std::string settings, photo;
};

// The decoder's text for a bad Huffman code must appear twice: in parentheses after the Japanese
// load message, and after not saved in the line that starts tempoink-cli stamp.
TEST_F(ANotSavedPhoto, NamesLibjpegsReasonForADamagedPhoto) {
  const std::string bad =
      dir.write("bad.jpg", ReadAll(std::string(TEMPOINK_TEST_DATA) + "/damaged/bad-huffman-code.jpg"));
  const CliRun r = run({"stamp", "--settings", settings, bad, "--out", dir.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bad + " を読み込めません (Corrupt JPEG data: bad Huffman code)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tempoink-cli stamp: " + bad + ": not saved: Corrupt JPEG data: bad Huffman code\n"),
            std::string::npos)
      << r.err;
}

TEST_F(ANotSavedPhoto, SaysNoSpaceLeftOnDeviceOnAFullDisk) {
  // r is declared outside the block so the ScopedWriteFailure's lifetime ends before the checks;
  // the message names the output folder with a trailing slash and the system's text for ENOSPC.
  CliRun r;
  {
    ScopedWriteFailure full(ENOSPC);
    r = run({"stamp", "--settings", settings, photo, "--out", dir.file("out")});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(photo + ": not saved: cannot write into " + dir.file("out") + "/: No space left on device"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

TEST_F(ANotSavedPhoto, SaysPermissionDeniedForAFolderItMayNotWriteIn) {
  ::chmod(dir.file("out").c_str(), 0555);
  ::chmod(settings.c_str(), 0644);
  ::chmod(photo.c_str(), 0644);
  // out is 0555, so the refusal is seen only without root; the lambda hands back the status and
  // stderr, read as r.status and r.text.
  const UnprivilegedRun r = RunUnprivileged([&] {
    std::ostringstream out, err;
    const int status = RunCli({"stamp", "--settings", settings, photo, "--out", dir.file("out")}, out, err);
    return std::make_pair(status, err.str());
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  const std::string& err = r.text;
  EXPECT_NE(err.find(photo + ": not saved: cannot create a file in " + dir.file("out") + "/: Permission denied"),
            std::string::npos)
      << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

// Each command's --help exits 0 and starts with its usage line, and help COMMAND prints the same;
// an unknown option exits 2 and is named. After --, -dashed.jpg is taken as a file and stamped
// into out relative to the temp folder.
TEST(TheCli, DescribesEachCommandAndTakesFilesAfterTwoDashes) {
  for (const char* command : {"info", "stamp", "batch"}) {
    const CliRun help = run({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("Usage: tempoink-cli ") + command, 0), 0u) << help.out;
    EXPECT_EQ(run({"help", command}).out, help.out);
  }
  EXPECT_NE(run({"stamp", "--help"}).out.find("--comment-list FILE"), std::string::npos);
  const CliRun unknown = run({"stamp", "--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos) << unknown.err;
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const std::string dashed = dir.write("-dashed.jpg", JpegBytes(16, 16));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const CliRun r = run({"stamp", "--settings", settings, "--out", "out", "--", "-dashed.jpg"});
  std::filesystem::current_path(before);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/-dashed.jpg")));
  (void)dashed;
}

// The lone byte 0xE9 before a dot is not valid UTF-8: the output must still be valid UTF-8 JSON,
// set fileNameNotUtf8, and carry the path's exact bytes in fileNameHex.
TEST(TheCli, PrintsValidUtf8JsonForANameThatIsNot) {
  TempDir dir;
  const std::string photo = dir.write("caf\xE9.jpg", JpegBytes(8, 8));
  const CliRun r = run({"info", photo});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(IsValidUtf8(r.out));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
  EXPECT_TRUE(doc.object()["fileNameNotUtf8"].toBool());
  EXPECT_EQ(doc.object()["fileNameHex"].toString().toStdString(), HexOf(photo));
  EXPECT_EQ(doc.object()["kindText"].toString(), "JF-ND");
}

// --jobs needs a positive number as its value: 0, x and a missing value each exit 2.
TEST(TheCliBatch, TakesANumberOfJobs) {
  TempDir dir;
  EXPECT_EQ(run({"batch", "--jobs", "0", dir.path(), dir.path()}).status, 2);
  EXPECT_EQ(run({"batch", "--jobs", "x", dir.path(), dir.path()}).status, 2);
  EXPECT_EQ(run({"batch", "--jobs"}).status, 2);
}

// Ctrl+C during a batch on two cores with date names: the photos under way
// are saved whole, the summary says how many, and a second run gives "(1)"
// names to the saved ones only.
TEST(TheCliBatch, StopsStartingPhotosOnCtrlC) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("src"));
  std::filesystem::create_directories(dir.file("out"));
  // Photo i is dated 06:00:SS with SS = i, since i / 60 is 0 for all 40, so SaveFileName=2 gives
  // each its own name; 1000 × 750 makes each slow enough for the signal to land mid-run.
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2003:04:05 06:%02d:%02d", i / 60, i % 60);
    dir.write("src/p" + std::to_string(100 + i) + ".jpg",
              WithExifSegment(EncodeJpeg(NoiseBitmap(1000, 750, static_cast<uint32_t>(i)), 90),
                              ExifBuilder(false).ascii(0x9003, date).tiff()));
  }
  const std::string settings =
      dir.write("t.ini", "[File]\nSaveFileName=2\n[DateTime]\nWhen=2\n[Font]\nName=DejaVu Sans\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's stdout goes to summary.txt so the parent can read the summary after the signal;
    // its stderr is discarded.
    const int summary = ::open(dir.file("summary.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(summary, 1);
    ::dup2(null, 2);
    ::execl(TEMPOINK_CLI, TEMPOINK_CLI, "batch", "--jobs", "2", "--settings", settings.c_str(), dir.file("src").c_str(),
            dir.file("out").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Interrupted once the first photo is saved: the run is under way (the
  // folder's lock file and temporaries, whose names begin with a dot, come
  // before the run's stop signals are in place).
  auto savedOne = [&] {
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out")))
      if (e.path().filename().string()[0] != '.') return true;
    return false;
  };
  // Polls every 5 ms for up to 2000 tries, about 10 s, then sends SIGINT whether or not a photo
  // showed up.
  for (int waited = 0; waited < 2000 && !savedOne(); ++waited) ::usleep(5000);
  ::kill(child, SIGINT);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string summary = ReadAll(dir.file("summary.txt"));
  EXPECT_NE(summary.find("stopped by request"), std::string::npos) << summary;
  // The summary starts with the number saved, which atoi reads off its front.
  const int saved = std::atoi(summary.c_str());
  EXPECT_GT(saved, 0);
  EXPECT_LT(saved, n);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) {
    ++files;
    EXPECT_EQ(e.path().filename().string().find(".tempoink-"), std::string::npos);
    EXPECT_NO_THROW(JpegImage::FromFile(e.path().string()).Decode()) << e.path();
  }
  // Every file left in out decodes, none is a temporary, and their count equals the summary's
  // number.
  EXPECT_EQ(files, saved);
  // Again, to the end: the names taken get "(1)", the others their own.
  EXPECT_EQ(run({"batch", "--jobs", "2", "--settings", settings, dir.file("src"), dir.file("out")}).status, 0);
  int numbered = 0, all = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) {
    ++all;
    numbered += e.path().filename().string().find("(1)") != std::string::npos;
  }
  // The rerun stamps all 40: names already taken give the new copies a (1), so there are saved
  // numbered files and saved + 40 in all.
  EXPECT_EQ(numbered, saved);
  EXPECT_EQ(all, saved + n);
}

TEST(TheCli, StampsLosslesslyOnRequestOnOneCoreOrMany) {
  TempDir dir;
  for (const char* f : {"src", "one", "two"}) std::filesystem::create_directories(dir.file(f));
  for (int i = 0; i < 4; ++i)
    dir.write("src/p" + std::to_string(i) + ".jpg",
              WithExifSegment(EncodeJpeg(NoiseBitmap(96 + 16 * i, 64, static_cast<uint32_t>(i)), 90),
                              ExifBuilder(false).ascii(0x9003, "2003:04:05 06:07:08").tiff()));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const CliRun one =
      run({"stamp", "--settings", settings, "--lossless", dir.file("src/p0.jpg"), "--out", dir.file("one")});
  EXPECT_EQ(one.status, 0) << one.err;
  const Bitmap source = JpegImage::FromFile(dir.file("src/p0.jpg")).Decode();
  const Bitmap saved = JpegImage::FromFile(dir.file("one/p0.jpg")).Decode();
  // The top rows, away from the stamp's MCUs (and the decoder's smoothing
  // across them), are the camera's own.
  for (int y = 0; y < 12; ++y) EXPECT_EQ(std::memcmp(source.ScanLine(y), saved.ScanLine(y), 96 * 3), 0) << y;
  std::filesystem::remove(dir.file("one/p0.jpg"));
  EXPECT_EQ(
      run({"batch", "--settings", settings, "--lossless", "--jobs", "1", dir.file("src"), dir.file("one")}).status, 0);
  EXPECT_EQ(
      run({"batch", "--settings", settings, "--lossless", "--jobs", "2", dir.file("src"), dir.file("two")}).status, 0);
  // One job and two jobs must give byte-identical files, so the number of jobs cannot change the
  // output.
  for (int i = 0; i < 4; ++i) {
    const std::string name = "/p" + std::to_string(i) + ".jpg";
    EXPECT_EQ(ReadAll(dir.file("one") + name), ReadAll(dir.file("two") + name)) << name;
  }
}

TEST(TheCli, NamesEachPhotoSavedAnotherWayOrWithoutSomethingOfItsSource) {
  TempDir dir;
  for (const char* f : {"src", "usual", "lossless", "one"}) std::filesystem::create_directories(dir.file(f));
  const std::string data = TEMPOINK_TEST_DATA;
  // An index of pictures the file does not hold, a greyscale and a CMYK photo.
  for (const auto& [from, name] : std::vector<std::pair<std::string, std::string>>{
           {std::string(TEMPOINK_SAMPLE_PHOTOS) + "/ExifTool.jpg", "index.jpg"},
           {data + "/lossless/grey.jpg", "grey.jpg"},
           {data + "/metadata/cmyk-adobe.jpg", "cmyk.jpg"}})
    std::filesystem::copy_file(from, dir.file("src/" + name));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const std::string index =
      "tempoink-cli: " + dir.file("src/index.jpg") + ": マルチピクチャの索引が画像と合わないため索引を外しました\n";
  // A normal batch drops the multi-picture index and says so, but no photo gets the normal-save
  // notice since no lossless save was asked for.
  const CliRun usual = run({"batch", "--settings", settings, dir.file("src"), dir.file("usual")});
  EXPECT_EQ(usual.status, 0) << usual.err;
  EXPECT_NE(usual.err.find(index), std::string::npos) << usual.err;
  EXPECT_EQ(usual.err.find("通常の保存"), std::string::npos) << usual.err;
  const CliRun lossless = run({"batch", "--settings", settings, "--lossless", dir.file("src"), dir.file("lossless")});
  EXPECT_EQ(lossless.status, 0) << lossless.err;
  // With --lossless the greyscale and CMYK photos each get a line saying a normal save was made
  // instead; a single stamp of the CMYK photo prints the same note.
  for (const std::string& line :
       {index, "tempoink-cli: " + dir.file("src/grey.jpg") + ": グレースケールのJPEGのため通常の保存をしました\n",
        "tempoink-cli: " + dir.file("src/cmyk.jpg") + ": CMYKのJPEGのため通常の保存をしました\n"})
    EXPECT_NE(lossless.err.find(line), std::string::npos) << line << lossless.err;
  const CliRun one =
      run({"stamp", "--settings", settings, "--lossless", dir.file("src/cmyk.jpg"), "--out", dir.file("one")});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.err.find(dir.file("src/cmyk.jpg") + ": CMYKのJPEGのため通常の保存をしました"), std::string::npos)
      << one.err;
}

}  // namespace
}  // namespace tempoink
