/*
 * Checks how output file names are built: zero-padded digit tails, date-and-time names from a
 * TDateTime, counted "(n)" suffixes that free a name in the target folder, and save names chosen
 * from the naming mode, the extension choice and the output quality. MakeSaveFileName draws on the
 * rest. It keeps or replaces the source name and sets the extension by format and quality. It
 * counts the name up when it is a date name that is taken, or a kept name that would land on a
 * file beside its own HEIF photo. An optional NameTaken callback adds names a run has handed out
 * but not yet written, so a name is taken if a file has it or the callback says so.
 */
#include "output/output_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace tempoink {
namespace {

using test::TempDir;

// A fraction of a second past the last second of 1 January 1998: 0.4 / 86400 adds 0.4 s to a
// TDateTime counted in days, so every name built from it must read 235959 with the fraction
// dropped.
const TDateTime kMoment = EncodeDateTime({1998, 1, 1, 23, 59, 59}).value() + 0.4 / 86400;

// LastDigits pads with zeros up to the width and keeps only the last width digits, so a year of
// four digits at width 2 loses its century.
TEST(LastDigitsOf, PadWithZerosAndKeepTheEnd) {
  EXPECT_EQ(LastDigits(7, 2), "07");
  EXPECT_EQ(LastDigits(1998, 2), "98");
  EXPECT_EQ(LastDigits(1998, 4), "1998");
  EXPECT_EQ(LastDigits(5, 4), "0005");
}

TEST(ADateName, DropsTheMillisecondsAndCarriesTheOutputsExtension) {
  SaveNameOptions o;
  // Defaults give a two-digit year and .jpg; each later step changes one option and keeps the
  // earlier ones, so the last name has both the four-digit year and the .bmp that the Bmp quality
  // puts in place of the .jpeg choice.
  EXPECT_EQ(MakeDateFileName(kMoment, o), "980101-235959.jpg");
  o.yyyy = true;
  EXPECT_EQ(MakeDateFileName(kMoment, o), "19980101-235959.jpg");
  o.saveFileExtention = 1;
  EXPECT_EQ(MakeDateFileName(kMoment, o), "19980101-235959.jpeg");
  o.quality = OutputQuality::Bmp;
  EXPECT_EQ(MakeDateFileName(kMoment, o), "19980101-235959.bmp");
}

TEST(AUniqueName, CountsUpInBracketsInTheTargetFolderOnly) {
  TempDir target, source;
  // A clash only in the source folder must not count: a(1).jpg there leaves the target's numbering
  // untouched.
  source.write("a(1).jpg", "x");
  EXPECT_EQ(MakeUniqueFileName("a.jpg", target.path()), "a.jpg");
  target.write("a.jpg", "x");
  EXPECT_EQ(MakeUniqueFileName("a.jpg", target.path()), "a(1).jpg");
  target.write("a(1).jpg", "x");
  EXPECT_EQ(MakeUniqueFileName("a.jpg", target.path()), "a(2).jpg");
  // With a(1) through a(9) taken, the count goes on to two digits rather than stopping at 9.
  for (int i = 2; i <= 9; ++i) target.write("a(" + std::to_string(i) + ").jpg", "x");
  EXPECT_EQ(MakeUniqueFileName("a.jpg", target.path()), "a(10).jpg");
  target.write("noext", "x");
  // With no extension the counter goes at the very end of the name.
  EXPECT_EQ(MakeUniqueFileName("noext", target.path()), "noext(1)");
}

// One parameterised case: saveFileName and quality are raw numbers cast to SaveNaming and
// OutputQuality, extention picks .jpg (0) or .jpeg (1) as the cases show, and name is the expected
// bare file name.
struct NameCase {
  const char* source;
  PhotoFormat format;
  int saveFileName, extention, quality;
  const char* name;
};

// Lets gtest print a failing case as its source and expected name instead of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.source << " as " << c.name; }

class ASaveName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ASaveName, FollowsTheNamingAndTheOutputFormat) {
  const NameCase& c = GetParam();
  TempDir dir;
  const SaveNameOptions o{static_cast<SaveNaming>(c.saveFileName), c.extention, false,
                          static_cast<OutputQuality>(c.quality)};
  // The source sits in /photos/, not in the empty temporary folder, so no clash can add a counter
  // and only naming and format decide the result.
  EXPECT_EQ(MakeSaveFileName(dir.path(), std::string("/photos/") + c.source, c.format, kMoment, o), c.name);
}

// In these cases naming 0 keeps the source name and 2 gives the date name; a JPEG source under
// naming 0 keeps its own extension, even upper case; quality 4 always ends in .bmp; only the last
// extension changes (a.b.jpg); BMP and HEIF sources take the chosen JPEG extension.
INSTANTIATE_TEST_SUITE_P(Names, ASaveName,
                         ::testing::Values(NameCase{"IMG_1.JPG", PhotoFormat::Jpeg, 0, 0, 0, "IMG_1.JPG"},
                                           NameCase{"IMG_1.jpeg", PhotoFormat::Jpeg, 1, 1, 2, "IMG_1.jpeg"},
                                           NameCase{"pic.bmp", PhotoFormat::Bmp, 1, 1, 0, "pic.jpeg"},
                                           NameCase{"pic.bmp", PhotoFormat::Bmp, 1, 0, 3, "pic.jpg"},
                                           NameCase{"pic.jpg", PhotoFormat::Jpeg, 1, 0, 4, "pic.bmp"},
                                           NameCase{"a.b.jpg", PhotoFormat::Jpeg, 0, 0, 4, "a.b.bmp"},
                                           NameCase{"pic.jpg", PhotoFormat::Jpeg, 2, 0, 0, "980101-235959.jpg"},
                                           NameCase{"pic.bmp", PhotoFormat::Bmp, 2, 1, 4, "980101-235959.bmp"},
                                           NameCase{"IMG_1.HEIC", PhotoFormat::Heif, 0, 0, 0, "IMG_1.jpg"},
                                           NameCase{"IMG_1.heic", PhotoFormat::Heif, 1, 1, 2, "IMG_1.jpeg"},
                                           NameCase{"pic.avif", PhotoFormat::Heif, 0, 0, 4, "pic.bmp"},
                                           NameCase{"pic.hif", PhotoFormat::Heif, 2, 0, 0, "980101-235959.jpg"}),
                         [](const auto& info) {
                           // Several cases share a source, but none shares both source and result,
                           // so joining the two gives every instance a distinct test name as gtest
                           // requires.
                           return test::NameOf(info.param.source) + "_As_" + test::NameOf(info.param.name);
                         });

TEST(ASaveName, MakesDateNamesUniqueInTheFolder) {
  TempDir dir;
  const SaveNameOptions o{SaveNaming::DateName, 0, false, OutputQuality::Auto};
  dir.write("980101-235959.jpg", "x");
  // The date name is already on disk, so the first free count, (1), is added before the extension.
  EXPECT_EQ(MakeSaveFileName(dir.path(), "/p/x.jpg", PhotoFormat::Jpeg, kMoment, o), "980101-235959(1).jpg");
}

// A HEIF photo's output beside it replaces neither the photo (a HEIF
// photo named .jpg) nor a file of its name; in another folder it is named
// as any other.
TEST(ASaveName, OfAHeifPhotoBesideItIsAFreeName) {
  TempDir dir, other;
  dir.write("IMG_1.jpg", "x");
  // IMG_2.jpg is itself the HEIF photo in the second call, so keeping its name would overwrite the
  // source.
  dir.write("IMG_2.jpg", "heif");
  const SaveNameOptions o{SaveNaming::Keep, 0, false, OutputQuality::Auto};
  // IMG_1.jpg exists beside IMG_1.heic, so the JPEG output is counted up instead of replacing it.
  EXPECT_EQ(MakeSaveFileName(dir.path(), dir.path() + "IMG_1.heic", PhotoFormat::Heif, kMoment, o), "IMG_1(1).jpg");
  EXPECT_EQ(MakeSaveFileName(dir.path(), dir.path() + "IMG_2.jpg", PhotoFormat::Heif, kMoment, o), "IMG_2(1).jpg");
  EXPECT_EQ(MakeSaveFileName(dir.path(), dir.path() + "IMG_3.heic", PhotoFormat::Heif, kMoment, o), "IMG_3.jpg");
  // The callback receives full paths; dir.path() already ends in a separator, so the bare name is
  // appended directly.
  const NameTaken taken = [&](const std::string& path) { return path == dir.path() + "IMG_3.jpg"; };
  EXPECT_EQ(MakeSaveFileName(dir.path(), dir.path() + "IMG_3.heic", PhotoFormat::Heif, kMoment, o, taken),
            "IMG_3(1).jpg");
  other.write("IMG_1.jpg", "x");
  // The same photo saved into another folder keeps IMG_1.jpg although a file of that name is
  // there.
  EXPECT_EQ(MakeSaveFileName(other.path(), dir.path() + "IMG_1.heic", PhotoFormat::Heif, kMoment, o), "IMG_1.jpg");
}

// A run names its outputs before it writes them: a name it has given is taken
// though no file is there yet, for the date names it makes unique and for
// any other name.
TEST(AUniqueName, AvoidsTheNamesARunHasGivenAlready) {
  TempDir dir;
  const std::string given = dir.path() + "980101-235959.jpg";
  // Only this callback marks the date name as given; no file of that name is ever written.
  const NameTaken taken = [&](const std::string& path) { return path == given; };
  const SaveNameOptions o{SaveNaming::DateName, 0, false, OutputQuality::Auto};
  EXPECT_EQ(MakeSaveFileName(dir.path(), "/p/x.jpg", PhotoFormat::Jpeg, kMoment, o), "980101-235959.jpg");
  EXPECT_EQ(MakeSaveFileName(dir.path(), "/p/x.jpg", PhotoFormat::Jpeg, kMoment, o, taken), "980101-235959(1).jpg");
  EXPECT_EQ(MakeUniqueFileName("980101-235959.jpg", dir.path(), taken), "980101-235959(1).jpg");
  // Neither call created a file, so the counting came from the callback alone.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ChangeFileExt, ReplacesOrAppends) {
  EXPECT_EQ(ChangeFileExt("a.jpg", ".bak"), "a.bak");
  // The dot in the folder name is not an extension, so .bak is appended to a.
  EXPECT_EQ(ChangeFileExt("/x.y/a", ".bak"), "/x.y/a.bak");
  EXPECT_EQ(ChangeFileExt("a", ".bmp"), "a.bmp");
}

}  // namespace
}  // namespace tempoink
