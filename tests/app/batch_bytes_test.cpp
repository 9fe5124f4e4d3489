// The files a folder batch writes, byte for byte: the SHA-256 of every file
// written for the sample photos under settings that reach every way of
// saving, against the list kept in tests/data/reference/batch-sha256.txt.
// A change that is meant to alter the output regenerates the list
// (TEMPOINK_WRITE_REFERENCE=1, see tests/data/reference/README.md) and says
// why; any other change must leave it as it is.
#include <fcntl.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/app/session_fixture.h"

namespace tempoink {
namespace {

using namespace test;

const std::string kReference = std::string(TEMPOINK_TEST_DATA) + "/reference/batch-sha256.txt";
const TDateTime kClock = EncodeDateTime({1998, 1, 1, 23, 59, 59}).value();

// One way of running the batch: the settings, the comment list's rows and
// where the photos come from.
struct BatchCase {
  const char* name;
  std::function<void(AppSettings&)> set;
  std::vector<const char*> folders = {"photos"};
  std::vector<std::string> listComments;
  bool intoTheSourceFolder = false;
};

std::vector<BatchCase> cases() {
  return {
      {"usual", [](AppSettings&) {}, {"photos"}, {}, false},
      {"lossless",
       [](AppSettings& s) {
         s.JpegLossless = true;
         s.DateTimePosition = StampCorner::TopLeft;
       },
       {"photos", "lossless"},
       {},
       false},
      {"bmp",
       [](AppSettings& s) {
         s.JpegQuality = OutputQuality::Bmp;
         s.DateTimeWhen = DateSource::FileTime;
         s.DateTimeDateFormat = 2;
         s.DateTimeTimeFormat = 2;
         s.DateTimeSecond = true;
       },
       {"photos"},
       {},
       false},
      {"date-names",
       [](AppSettings& s) {
         s.FileSaveFileName = SaveNaming::DateName;
         s.FileYyyy = true;
         s.FileSaveFileExtention = 1;
         s.DateTimeWhen = DateSource::Now;
         s.JpegQuality = OutputQuality::High;
       },
       {"photos"},
       {},
       false},
      {"comment-and-shooting-line",
       [](AppSettings& s) {
         s.Font.Name = "IPAGothic";
         s.Font.Charset = kShiftJisCharset;
         s.Font.Style = kStyleItalic;
         s.CommentSelect = CommentChoice::Common;
         s.CommentComMessage = "%R,テスト";
         s.BasicInfoSfz = 1;
         s.DateTimePosition = StampCorner::TopRight;
         s.DateTimeMaginUnit = 2;
         s.FontSizeSelect = 1;
         s.FontBackGroundColor = 2;
         s.FontAroundColor = 9;
       },
       {"photos"},
       {},
       false},
      {"list-and-emboss",
       [](AppSettings& s) {
         s.CommentSelect = CommentChoice::List;
         s.DateTimeWhen = DateSource::Pickers;
         s.JpegQuality = OutputQuality::Highest;
         s.FontStyle2Page = StampLook::Embossed;
         s.FontEmboss = 7;
         s.DateTimePosition = StampCorner::Centre;
       },
       {"photos"},
       {"first", "", "%L", "third row"},
       false},
      {"over-the-originals",
       [](AppSettings& s) {
         s.FileSaveFileName = SaveNaming::KeepWithBackup;
         s.JpegQuality = OutputQuality::Standard;
       },
       {"photos"},
       {},
       true},
  };
}

std::string sha256Of(const std::string& path) {
  const std::string bytes = ReadAll(path);
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// Every file of the folder (its name) and its hash.
std::map<std::string, std::string> hashesIn(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out[e.path().filename().string()] = sha256Of(e.path());
  return out;
}

// The sample photos copied into a folder, with three larger pictures of our
// own (the samples are mostly 8 x 8 pixels: a stamp covers them whole), every
// file dated alike (so the file-time date source is fixed too).
void copyPhotos(const std::vector<const char*>& folders, const std::string& into) {
  for (const char* folder : folders)
    for (const auto& e : std::filesystem::directory_iterator(std::string(TEMPOINK_TEST_DATA) + "/" + folder))
      if (e.path().extension() != ".md") std::filesystem::copy_file(e.path(), into + e.path().filename().string());
  TempDir made;
  const std::string turned = ReadAll(
      made.write("x", WithExifSegment(EncodeJpeg(NoiseBitmap(320, 240, 11), 92),
                                      ExifBuilder(false).orientation(6).ascii(0x9003, "2004:05:06 07:08:09").tiff())));
  std::ofstream(into + "zz-turned.jpg", std::ios::binary) << turned;
  std::ofstream(into + "zz-plain.jpg", std::ios::binary) << ReadAll(made.write("y", JpegBytes(203, 151, 85)));
  std::ofstream(into + "zz-odd.bmp", std::ios::binary) << ReadAll(made.write("z", BmpBytes(GradientBitmap(97, 131))));
  const int64_t seconds = UnixFromLocalDateTime(EncodeDateTime({2001, 2, 3, 4, 5, 6}).value());
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  for (const auto& e : std::filesystem::directory_iterator(into)) ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
}

// A folder batch as the desktop program runs it (one photo after the other,
// each kept beside a view), or as the headless tool does (on two workers,
// without a view).
void runFolderBatch(const BatchCase& c, const std::string& source, const std::string& destination, bool headless) {
  AppSettings settings;
  settings.Font.Name = "DejaVu Sans";
  // Points, as every case was first written with.
  settings.FontSizeSelect = 0;
  c.set(settings);
  settings.FileOpenFolder = source;
  ScriptedUi ui;
  SessionView view;
  PhotoSession session(
      settings, ui, view, [] { return kClock; }, PixelUse{!headless, !headless});
  session.SetPickers(EncodeDateTime({2005, 6, 7, 0, 0, 0}).value(), EncodeDateTime({1899, 12, 30, 8, 9, 10}).value());
  session.SetBatchJobs(headless ? 2 : 1);
  session.OpenFile(source + "zz-plain.jpg");
  for (std::size_t i = 0; i < c.listComments.size(); ++i)
    session.Comments().SetComment(static_cast<int>(i), c.listComments[i]);
  ui.fileAnswers.push_back(FileDialogResult{destination + "x.jpg", 1});
  session.StampFolder();
}

std::map<std::string, std::string> readReference() {
  std::map<std::string, std::string> out;
  std::ifstream in(kReference);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    out[line.substr(blank + 1)] = line.substr(0, blank);
  }
  return out;
}

class TheFolderBatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

TEST_F(TheFolderBatch, WritesTheSameBytesAsTheReferenceOnOneCoreOrTwo) {
  const bool write = std::getenv("TEMPOINK_WRITE_REFERENCE") != nullptr;
  // Case name / file name -> hash, as the desktop program and the headless
  // tool write them.
  std::map<std::string, std::string> made, headlessMade;
  for (const bool headless : {false, true}) {
    for (const BatchCase& c : cases()) {
      TempDir dir;
      const std::string source = dir.file("src") + "/";
      const std::string destination = c.intoTheSourceFolder ? source : dir.file("out") + "/";
      std::filesystem::create_directories(source);
      std::filesystem::create_directories(destination);
      copyPhotos(c.folders, source);
      runFolderBatch(c, source, destination, headless);
      const std::map<std::string, std::string> files = hashesIn(destination);
      EXPECT_GT(files.size(), 20u) << c.name;
      for (const auto& [name, hash] : files) (headless ? headlessMade : made)[std::string(c.name) + "/" + name] = hash;
    }
  }
  EXPECT_TRUE(headlessMade == made) << "the headless batch writes other files than the desktop's";
  if (write) {
    std::ofstream out(kReference);
    out << "# SHA-256 of every file a folder batch of the sample photos writes; see README.md\n";
    for (const auto& [key, hash] : made) out << hash << " " << key << "\n";
    return;
  }
  const std::map<std::string, std::string> reference = readReference();
  ASSERT_FALSE(reference.empty()) << kReference;
  for (const auto& [key, hash] : reference) {
    const auto found = made.find(key);
    ASSERT_NE(found, made.end()) << key << " was not written";
    EXPECT_EQ(found->second, hash) << key;
  }
  for (const auto& [key, hash] : made) EXPECT_TRUE(reference.count(key)) << key << " is not in the reference";
}

}  // namespace
}  // namespace tempoink
