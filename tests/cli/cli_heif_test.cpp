// HEIF and AVIF photos through the headless tool: their information, a
// stamp into a folder, and a folder batch mixing them with JPEGs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/jpeg_codec.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// The folder of HEIF fixtures; it ends in "/", so fixture names append directly.
const std::string kHeif = std::string(TEMPOINK_TEST_DATA) + "/heif/";

struct CliRun {
  int status;
  std::string out, err;
};

// Runs the tool in-process, capturing its status and both streams.
CliRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TheCliOnHeif, PrintsTheExifDateProfileAndReportedOrientation) {
  TempDir dir;
  struct Case {
    const char* fixture;
    const char* name;
    const char* fields;
  };
  // phone.jpg is a HEIC under a JPEG name and must still be reported as HEIF, so the kind comes
  // from the content. six.heic carries orientation 6 and no colour profile.
  for (const Case& c : {Case{"exif-icc.heic", "a.heic", "\"orientation\":1,\"iccProfile\":\"Adobe RGB (1998)\""},
                        Case{"exif-icc.avif", "a.avif", "\"orientation\":1,\"iccProfile\":\"Adobe RGB (1998)\""},
                        Case{"exif-icc.heic", "phone.jpg", "\"orientation\":1,\"iccProfile\":\"Adobe RGB (1998)\""},
                        Case{"exif-orientation-6.heic", "six.heic", "\"orientation\":6,\"iccProfile\":\"\""}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, ReadAll(kHeif + c.fixture));
    // --decode adds the decoded width and height.
    const CliRun r = run({"info", "--decode", path});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "\"kind\":15,\"kindText\":\"HEIF\"")) << r.out;
    EXPECT_TRUE(has(r.out, "\"shotDateText\":\"2001-05-19 18:36:41\"")) << r.out;
    EXPECT_TRUE(has(r.out, c.fields)) << r.out;
    EXPECT_TRUE(has(r.out, "\"width\":62,\"height\":46,\"sourceQuality\":")) << r.out;
  }
  // Without --decode; this fixture reports a different kind, 16, from the photos above.
  const CliRun undated = run({"info", dir.write("deep.heic", ReadAll(kHeif + "deep-10bit.heic"))});
  EXPECT_TRUE(has(undated.out, "\"kind\":16,\"kindText\":\"HF-ND\"")) << undated.out;
  // A cut file fails when decoded, with status 1 and an "error" field in the JSON on stdout.
  const CliRun cut = run({"info", "--decode", dir.write("cut.heic", ReadAll(kHeif + "cut.heic"))});
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(has(cut.out, "\"error\":")) << cut.out;
}

TEST(TheCliOnHeif, StampsBesideThePhotoWithoutReplacingAnything) {
  TempDir dir;
  const std::string photo = dir.write("IMG_1.HEIC", ReadAll(kHeif + "exif-icc.heic"));
  const std::string original = ReadAll(photo);
  dir.write("IMG_1.jpg", "another photo");
  const std::string settings = dir.write("t.ini", "[DateTime]\nWhen=2\n[Font]\nName=DejaVu Sans\n");
  // --out is the photo's own folder and the output is a JPEG. IMG_1.jpg is taken, so the output is
  // named IMG_1(1).jpg and nothing is replaced.
  const CliRun r = run({"stamp", "--settings", settings, photo, "--out", dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, photo + " -> " + dir.file("IMG_1(1).jpg") + "\n");
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_EQ(ReadAll(dir.file("IMG_1.jpg")), "another photo");
  // The output carries the HEIC's shot date from its EXIF.
  EXPECT_EQ(ReadDscInfo(dir.file("IMG_1(1).jpg")).ShotDate, EncodeDateTime({2001, 5, 19, 18, 36, 41}).value());
}

TEST(TheCliOnHeif, SavesNothingOfACutPhotoAndSaysWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("out"));
  const std::string photo = dir.write("cut.heic", ReadAll(kHeif + "cut.heic"));
  const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
  const CliRun r = run({"stamp", "--settings", settings, photo, "--out", dir.file("out")});
  // Status 1, the reader's reason passed on to stderr, and nothing written to out.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, photo + ": not saved")) << r.err;
  EXPECT_TRUE(has(r.err, "outside of file bounds")) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

TEST(TheCliOnHeif, BatchesAFolderOfJpegHeicAndAvifIntoThreeJpegs) {
  // The same batch with one and with two workers, each in a fresh folder.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    std::filesystem::create_directories(dir.file("src"));
    std::filesystem::create_directories(dir.file("dst"));
    dir.write("src/a.jpg", JpegBytes(16, 16));
    dir.write("src/b.heic", ReadAll(kHeif + "exif-icc.heic"));
    dir.write("src/c.avif", ReadAll(kHeif + "exif-icc.avif"));
    const std::string settings = dir.write("t.ini", "[Font]\nName=DejaVu Sans\n");
    const CliRun r = run({"batch", "--settings", settings, "--jobs", jobs, dir.file("src"), dir.file("dst")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 of 3 photos stamped and saved, 0 not saved\n");
    // All three sources give .jpg outputs under their own stems.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      ASSERT_TRUE(std::filesystem::exists(dir.file("dst/") + name)) << name;
      EXPECT_GT(JpegImage::FromFile(dir.file("dst/") + name).Decode().Width(), 0) << name;
    }
    // The AVIF's EXIF is carried into c.jpg, so its information reads as EXIF.
    EXPECT_EQ(ReadDscInfo(dir.file("dst/c.jpg")).Kind, kKindExif);
  }
}

}  // namespace
}  // namespace tempoink
