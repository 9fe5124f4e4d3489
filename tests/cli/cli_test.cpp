#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/byte_builder.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

struct CliRun {
  int status;
  std::string out, err;
};

CliRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(TheCli, AnswersHelpAndVersionAndRefusesUnknownCommands) {
  EXPECT_EQ(run({"--help"}).status, 0);
  EXPECT_NE(run({"--help"}).out.find("info [--decode] FILE"), std::string::npos);
  EXPECT_EQ(run({"--version"}).out, "tempoink-cli 0.32\n");
  EXPECT_EQ(run({}).status, 2);
  const CliRun unknown = run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command"), std::string::npos);
}

struct InfoCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* kind;
};

class InfoOfAFile : public ::testing::TestWithParam<InfoCase> {};

std::vector<uint8_t> exifAt128() {
  Bytes b = JfifOpening();
  b.text(128, "Exif");
  b.grow(200);
  return b.data();
}

TEST_P(InfoOfAFile, NamesItsLayout) {
  TempDir dir;
  const std::string path = dir.write(GetParam().name, GetParam().bytes);
  const CliRun r = run({"info", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(std::string("\"kindText\":\"") + GetParam().kind + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"shotDateText\":\"2"), std::string::npos) << r.out;  // the file time
}

INSTANTIATE_TEST_SUITE_P(Files, InfoOfAFile,
                         ::testing::Values(InfoCase{"a.bmp", BmpBytes(GradientBitmap(4, 4)), "BMP"},
                                           InfoCase{"empty.jpg", {}, "JP-ND"},
                                           InfoCase{"plain.jpg", JpegBytes(8, 8), "JF-ND"},
                                           InfoCase{"late.jpg", exifAt128(), "JF-ND"},
                                           InfoCase{"nosig.jpg", {0xFF, 0xD8, 0xFF, 0xE2, 0, 2}, "JP-ND"},
                                           InfoCase{"short.jpg", {0xFF}, "JP-ND"}),
                         [](const auto& info) {
                           const std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST(TheCli, PrintsTheWholeRecordOfAnExifPhoto) {
  TempDir dir;
  const std::string path = dir.write("exif.jpg", ExifJpeg(ExifBuilder(true)
                                                              .ascii(0x9003, "2003:04:05 06:07:08")
                                                              .srational(0x9204, 0, 1)
                                                              .rational(0x829D, 28, 10)
                                                              .shortTag(0x9209, 1)
                                                              .tiff()));
  const CliRun r = run({"info", path});
  EXPECT_EQ(r.out, "{\"file\":\"" + path +
                       "\",\"kind\":0,\"kindText\":\"Exif\",\"shotDate\":37716.254953703705,"
                       "\"shotDateText\":\"2003-04-05 06:07:08\",\"shutterUs\":0,\"fNumberX10\":28,\"focalX10\":0,"
                       "\"flash\":1,\"iso\":0,\"exposureBias\":\"±0EV\",\"quality\":\"\","
                       "\"shootingInfo\":\"±0EV F2.8 FL\"}\n");
}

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

TEST(TheCli, ReportsAFileItCannotReadAndGoesOn) {
  TempDir dir;
  const std::string good = dir.write("a.jpg", JpegBytes(8, 8));
  const CliRun r = run({"info", dir.file("missing.jpg"), good});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"file\":\"" + dir.file("missing.jpg") + "\",\"error\":"), std::string::npos);
  EXPECT_NE(r.out.find("\"kindText\":\"JF-ND\""), std::string::npos);
}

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

TEST(TheCli, ReportsAJapaneseCommentTheFontCannotShow) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("a.jpg", JpegBytes(16, 16));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\nCharset=0\n");
  const CliRun r = run({"stamp", "--settings", settings, "--comment", "日本", photo, "--out", dir.file("out")});
  EXPECT_NE(r.err.find("日本語フォントを指定してください"), std::string::npos);
}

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
  EXPECT_EQ(r.out, "2 of 3 photos stamped and saved, 1 failed\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("dst/a.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("dst/c.jpg")));
  EXPECT_NE(r.err.find("Load from b.jpg"), std::string::npos);
  EXPECT_EQ(run({"batch", dir.file("src")}).status, 2);
}

TEST(TheProgram, RunsAsAWholeProcess) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", JpegBytes(8, 8));
  const std::string command = std::string(TEMPOINK_CLI) + " info " + photo + " > " + dir.file("out.txt");
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadAll(dir.file("out.txt")).find("JF-ND"), std::string::npos);
  const std::string failing = std::string(TEMPOINK_CLI) + " info " + dir.file("none.jpg") + " > /dev/null";
  EXPECT_NE(std::system(failing.c_str()), 0);
}

}  // namespace
}  // namespace tempoink
