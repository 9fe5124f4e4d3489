// HEIF and AVIF photos through the stamping job: read with their Exif block,
// upright by their container, stamped and saved as JPEG with the Exif
// header, the colour profile and the XMP packet, and never over the photo.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/folder_list.h"
#include "app/gui_application.h"
#include "app/messages.h"
#include "app/stamp_job.h"
#include "photoinfo/exif_segment.h"
#include "photoinfo/jpeg_metadata.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
#include "platform/heif_file.h"
#include "tests/app/session_fixture.h"
#include "tests/support/job_context.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace tempoink {
namespace {

using namespace test;

// Fixture folder of the HEIF and AVIF samples. copy() reads from here and writes into the test's
// own temporary folder, so no test works on these files directly.
const std::string kHeif = std::string(TEMPOINK_TEST_DATA) + "/heif/";
// The shot date that the Exif block of the exif-icc fixtures holds. It is also the date the saved
// JPEG must still carry.
const TDateTime kShot = EncodeDateTime({2001, 5, 19, 18, 36, 41}).value();

struct Rgb {
  int r, g, b;
};
// Reads one pixel of a 24-bit bitmap, three bytes per pixel from the start of the scan line. The
// bytes are stored blue, green, red, so they are returned in reverse order.
Rgb pixel(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}
// The picture of the fixtures stands upright: red top left, green top right.
void expectUpright(const Bitmap& b) {
  // Samples a quarter of the way in from the left and right edges, away from the border between
  // the colour areas. The loose thresholds leave room for lossy decoding.
  const Rgb topLeft = pixel(b, b.Width() / 4, b.Height() / 4), topRight = pixel(b, b.Width() * 3 / 4, b.Height() / 4);
  EXPECT_GT(topLeft.r, 180);
  EXPECT_LT(topLeft.g, 80);
  EXPECT_GT(topRight.g, 150);
  EXPECT_LT(topRight.r, 80);
}

// The TIFF structure of a saved JPEG's Exif segment.
std::vector<uint8_t> savedExifTiff(const std::vector<uint8_t>& jpeg) {
  const std::optional<JpegSegment> s = FindExifSegment(jpeg);
  if (!s) return {};
  // The 10 skipped bytes are the APP1 marker, its length and the six-byte Exif identifier, so the
  // result starts at the TIFF header. Without a segment the result is empty, and the comparison
  // that uses it fails.
  return {jpeg.begin() + static_cast<std::ptrdiff_t>(s->offset + 10),
          jpeg.begin() + static_cast<std::ptrdiff_t>(s->offset + s->size)};
}

// The source's Exif block with its Orientation tag set to 1.
std::vector<uint8_t> uprightTiff(std::vector<uint8_t> tiff) {
  // Works on a copy taken by value. ReadExifTiff reports where the Orientation value sits and the
  // byte order, and SetExifOrientation rewrites only that value, so every other byte stays as the
  // source had it. Without the tag, orientationAt is negative and the block comes back unchanged.
  const ExifRead read = ReadExifTiff(tiff);
  if (read.orientationAt >= 0)
    SetExifOrientation(tiff, static_cast<std::size_t>(read.orientationAt), read.bigEndian, 1);
  return tiff;
}

class AHeifJob : public ::testing::Test {
 protected:
  // Prepares the GUI application once for the whole suite, before any job is built.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  // Embedded dating and kept metadata are what the Exif, profile and XMP checks rely on. The out
  // folder must exist before any Run writes into it.
  AHeifJob() {
    settings.Font.Name = "DejaVu Sans";
    settings.DateTimeWhen = DateSource::Embedded;
    settings.PhotoKeepMetadata = true;
    std::filesystem::create_directory(dir.file("out"));
  }
  // Builds a fresh job from the settings as they stand. A test that changes settings must do so
  // before calling this, as the lossless and BMP tests do.
  StampJob job() const { return StampJob(ContextAt(settings)); }
  std::string out() const { return dir.file("out") + "/"; }
  // Copies a fixture under a new name and returns its path, so the job works on a copy whose bytes
  // can be compared afterwards.
  std::string copy(const std::string& fixture, const std::string& name) {
    return dir.write(name, ReadAll(kHeif + fixture));
  }

  TempDir dir;
  AppSettings settings;
  SaveLedger ledger;
};

TEST_F(AHeifJob, SavesAJpegWithTheExifBlockProfileAndXmpOfHeicAndAvif) {
  // The same expectations run for both containers, and SCOPED_TRACE tags each failure with the
  // stem. The copy is named IMG_heic.heic or IMG_avif.avif, so the expected output name differs
  // only in its .jpg extension.
  for (const std::string stem : {"heic", "avif"}) {
    SCOPED_TRACE(stem);
    const std::string photo = copy("exif-icc." + stem, "IMG_" + stem + "." + stem);
    const std::string original = ReadAll(photo);
    // The source is read on its own through HeifImage, so its width, height, Exif and ICC serve as
    // the expected values.
    HeifImage heif = HeifImage::FromFile(photo);
    heif.Decode();
    const HeifMetadata& source = heif.Metadata();
    const JobResult r = job().Run({photo, -1}, out(), ledger);
    ASSERT_TRUE(r.ok()) << r.failure->Reason();
    EXPECT_EQ(r.saved->path, out() + "IMG_" + stem + ".jpg");
    // The photo itself stays byte for byte as it was.
    EXPECT_EQ(ReadAll(photo), original);
    const std::vector<uint8_t> saved = FileBytes(r.saved->path);
    const Bitmap pixels = JpegImage::FromBytes(saved).Decode();
    EXPECT_EQ(pixels.Width(), source.width);
    EXPECT_EQ(pixels.Height(), source.height);
    // The whole Exif block (date, camera, shooting data) as the photo had it.
    EXPECT_EQ(savedExifTiff(saved), uprightTiff(source.exif));
    // Read back as a JPEG, the kind is Exif rather than HEIF. Orientation is 1 because the pixels
    // were already turned upright.
    const TDscData read = ReadDscInfoFromBytes(saved, PhotoFormat::Jpeg, std::nullopt);
    EXPECT_EQ(read.Kind, kKindExif);
    EXPECT_EQ(read.ShotDate, kShot);
    EXPECT_EQ(read.Orientation, 1);
    // The profile is reassembled from the saved JPEG and must equal the source's profile byte for
    // byte.
    EXPECT_EQ(AssembleIccProfile(saved), source.icc);
    EXPECT_EQ(IccProfileDescription(AssembleIccProfile(saved)), "Adobe RGB (1998)");
    // Passes only if an XMP packet is present and states Orientation 1. If several XMP segments
    // exist, the last one decides.
    bool xmp = false;
    for (const MetadataSegment& s : CollectMetadata(saved))
      if (s.kind == MetadataKind::Xmp)
        xmp = std::string(s.bytes.begin(), s.bytes.end()).find("tiff:Orientation='1'") != std::string::npos;
    EXPECT_TRUE(xmp);
  }
}

TEST_F(AHeifJob, ReadsTheDateAndShootingDataAsHeifKinds) {
  // Load reads and decodes without stamping or saving, giving the document state a session would
  // hold.
  const Result<DocumentState> doc = job().Load(copy("exif-icc.heic", "a.heic"));
  ASSERT_TRUE(doc.ok()) << doc.failure().Reason();
  EXPECT_EQ(doc->CurrentDscData.Kind, kKindHeif);
  EXPECT_EQ(doc->CurrentDscData.KindText, "HEIF");
  EXPECT_EQ(doc->CurrentDscData.ShotDate, kShot);
  EXPECT_EQ(doc->StampDate, kShot);
  EXPECT_TRUE(doc->IsHeif);
  EXPECT_FALSE(doc->IsBmp);
  // The same Exif data in a JPEG reads the same but for the kind.
  const std::vector<uint8_t> exifJpeg = ReadJpegExif(SamplePhoto("ExifTool.jpg"))->header;
  TDscData asJpeg = ReadDscInfoFromBytes(exifJpeg, PhotoFormat::Jpeg, std::nullopt);
  asJpeg.Kind = kKindHeif;
  asJpeg.KindText = "HEIF";
  EXPECT_EQ(doc->CurrentDscData, asJpeg);
  // Guards the next two checks, which would otherwise test a focal text with no focal length
  // behind it.
  ASSERT_NE(asJpeg.FocalX10, 0);
  EXPECT_NE(BuildShootingInfo(doc->CurrentDscData).find(FocalText(doc->CurrentDscData)), std::string::npos);
  // substr(size - 2) takes the last two characters, so the focal text must end in the unit.
  EXPECT_EQ(FocalText(doc->CurrentDscData).substr(FocalText(doc->CurrentDscData).size() - 2), "mm");
}

TEST_F(AHeifJob, DatesAPhotoWithoutExifByTheFileAsHfNd) {
  // This fixture has no Exif block, so the kind falls back to HF-ND and the shot date to the
  // file's DOS time.
  const std::string photo = copy("deep-10bit.heic", "deep.heic");
  const Result<DocumentState> doc = job().Load(photo);
  ASSERT_TRUE(doc.ok()) << doc.failure().Reason();
  EXPECT_EQ(doc->CurrentDscData.Kind, kKindHeifNoDate);
  EXPECT_EQ(doc->CurrentDscData.KindText, "HF-ND");
  EXPECT_EQ(doc->CurrentDscData.ShotDate, FileDosDateTime(photo).value());
  EXPECT_TRUE(doc->ExifHeader.empty());
  EXPECT_EQ(doc->WorkBitmap.Width(), 64);
}

// The container stands the picture upright; the Exif tag is reported but
// never applied (that would turn it twice), and the output says 1.
TEST_F(AHeifJob, StandsThePhotoUprightByItsContainerAndWritesOrientationOne) {
  // reported is the Exif Orientation the document shows. width and height are those of the
  // decoded, already upright bitmap.
  struct Case {
    const char* fixture;
    int reported, width, height;
  };
  // Both fixtures report orientation 6, yet one decodes landscape and the other portrait. The size
  // follows the container's transform, not the tag.
  for (const Case& c : {Case{"exif-orientation-6.heic", 6, 62, 46}, Case{"rotated.heic", 6, 46, 62}}) {
    SCOPED_TRACE(c.fixture);
    const std::string photo = copy(c.fixture, c.fixture);
    const Result<DocumentState> doc = job().Load(photo);
    ASSERT_TRUE(doc.ok()) << doc.failure().Reason();
    EXPECT_EQ(doc->CurrentDscData.Orientation, c.reported);
    EXPECT_EQ(doc->WorkBitmap.Width(), c.width);
    EXPECT_EQ(doc->WorkBitmap.Height(), c.height);
    // expectUpright assumes the landscape picture with red and green side by side, so the portrait
    // case is checked only by its size.
    if (c.width > c.height) expectUpright(doc->WorkBitmap);
    const JobResult r = job().Run({photo, -1}, out(), ledger);
    ASSERT_TRUE(r.ok()) << r.failure->Reason();
    const std::vector<uint8_t> saved = FileBytes(r.saved->path);
    EXPECT_EQ(ReadDscInfoFromBytes(saved, PhotoFormat::Jpeg, std::nullopt).Orientation, 1);
    const Bitmap pixels = JpegImage::FromBytes(saved).Decode();
    // The saved JPEG keeps the work bitmap's size, so no second turn happened on save.
    EXPECT_EQ(pixels.Width(), c.width);
    EXPECT_EQ(pixels.Height(), c.height);
    HeifImage heif = HeifImage::FromFile(photo);
    // The saved Exif is the source block with only the Orientation value changed to 1.
    EXPECT_EQ(savedExifTiff(saved), uprightTiff(heif.Metadata().exif));
  }
}

TEST_F(AHeifJob, RefusesACutPhotoWithLibheifsReasonAndWritesNothing) {
  const std::string photo = copy("cut.heic", "cut.heic");
  const JobResult r = job().Run({photo, -1}, out(), ledger);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->kind, FailureKind::CannotRead);
  // The text is the path followed by the standard cannot-read message. The reader's own words go
  // into detail, which the next check prints if it fails.
  EXPECT_EQ(r.failure->text, photo + msg::kCannotRead);
  EXPECT_NE(r.failure->detail.find("outside of file bounds"), std::string::npos) << r.failure->detail;
  // Nothing may be left in out, not even a partial file.
  EXPECT_TRUE(std::filesystem::is_empty(out()));
}

TEST_F(AHeifJob, MakesTheUsualSaveWhenALosslessOneIsChosenAndSaysSo) {
  // Set before job() builds the job from the settings.
  settings.JpegLossless = true;
  const StampJob j = job();
  Result<DocumentState> doc = j.Load(copy("exif-icc.heic", "a.heic"));
  ASSERT_TRUE(doc.ok());
  std::vector<Failure> notices;
  // Does Run's steps one at a time, so the prepared save can be inspected before anything is
  // written. Stamp works on the loaded document and Encode on the stamped one.
  ASSERT_TRUE(j.Stamp(*doc, -1, notices).ok());
  const Result<PreparedSave> encoded = j.Encode(*doc);
  ASSERT_TRUE(encoded.ok());
  // A HEIF source gets the ordinary encode, and the note says why. jpeg holds the encoded bytes,
  // 62 pixels wide like the fixture.
  EXPECT_EQ(encoded->note, msg::kLosslessHeif);
  ASSERT_TRUE(encoded->jpeg);
  EXPECT_EQ(JpegImage::FromBytes({encoded->jpeg->bytes().begin(), encoded->jpeg->bytes().end()}).Decode().Width(), 62);
}

// Saved into its own folder, a HEIF photo's JPEG replaces neither the photo
// (also one named .jpg) nor a file of the output's name.
TEST_F(AHeifJob, NeverReplacesThePhotoOrAFileBesideIt) {
  // This copy is HEIF bytes under a .jpg name, the very name its own output would take.
  const std::string photo = copy("exif-icc.heic", "IMG_1.heic");
  const std::string disguised = copy("exif-icc.heic", "IMG_2.jpg");
  const std::string heifBytes = ReadAll(photo);
  // Another file already holds IMG_1.jpg, the name the first save would take.
  dir.write("IMG_1.jpg", "someone else's");
  const JobResult first = job().Run({photo, -1}, dir.path(), ledger);
  ASSERT_TRUE(first.ok()) << first.failure->Reason();
  // The taken name gets the (1) suffix rather than being overwritten.
  EXPECT_EQ(first.saved->path, dir.file("IMG_1(1).jpg"));
  EXPECT_FALSE(first.saved->replacedSource);
  const JobResult second = job().Run({disguised, -1}, dir.path(), ledger);
  ASSERT_TRUE(second.ok()) << second.failure->Reason();
  // Saving IMG_2.jpg as IMG_2.jpg would overwrite the source, so this save gets the suffix too.
  EXPECT_EQ(second.saved->path, dir.file("IMG_2(1).jpg"));
  EXPECT_EQ(ReadAll(photo), heifBytes);
  EXPECT_EQ(ReadAll(disguised), heifBytes);
  EXPECT_EQ(ReadAll(dir.file("IMG_1.jpg")), "someone else's");
  // No backup file is made, since nothing was replaced.
  EXPECT_FALSE(std::filesystem::exists(dir.file("IMG_1.bak")));
  EXPECT_EQ(JpegImage::FromFile(dir.file("IMG_2(1).jpg")).Decode().Width(), 62);
}

TEST_F(AHeifJob, SavesABmpWhenThatIsTheOutput) {
  // The BMP output swaps the extension to .bmp. Width 62 shows the decoded pixels went into it.
  settings.JpegQuality = OutputQuality::Bmp;
  const JobResult r = job().Run({copy("exif-icc.avif", "a.avif"), -1}, out(), ledger);
  ASSERT_TRUE(r.ok()) << r.failure->Reason();
  EXPECT_EQ(r.saved->path, out() + "a.bmp");
  EXPECT_EQ(LoadBmpFile(r.saved->path).Width(), 62);
}

class AHeifSession : public SessionTest {};

// Saving over a HEIF photo writes its JPEG beside it and says so; "/A" does
// the same, unasked.
TEST_F(AHeifSession, SavesBesideThePhotoWhenAskedToSaveOverIt) {
  settings.DateTimeWhen = DateSource::Embedded;
  const std::string photo = dir.write("IMG_1.heic", ReadAll(kHeif + "exif-icc.heic"));
  const std::string original = ReadAll(photo);
  open(photo);
  ASSERT_TRUE(session->Document().IsHeif);
  // Panel 7 shows the kind text of the document.
  EXPECT_EQ(view.panels[7], "HEIF");
  // Writes IMG_1.jpg beside the photo and reports the saved name through a status note.
  session->SaveOver();
  EXPECT_EQ(ReadAll(photo), original);
  ASSERT_TRUE(std::filesystem::exists(dir.file("IMG_1.jpg")));
  ASSERT_FALSE(view.notes.empty());
  EXPECT_EQ(view.notes.front(), photo + msg::kHeifSavedBeside + "IMG_1.jpg");

  // IMG_1.jpg now exists from the first save, so this save takes IMG_1(1).jpg. notes.back() holds
  // the latest note.
  EXPECT_TRUE(session->StampAndSaveOver(photo));
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_TRUE(std::filesystem::exists(dir.file("IMG_1(1).jpg")));
  EXPECT_EQ(view.notes.back(), photo + msg::kHeifSavedBeside + "IMG_1(1).jpg");
  // The shot date survives into the JPEG written beside the photo.
  EXPECT_EQ(ReadDscInfo(dir.file("IMG_1(1).jpg")).ShotDate, kShot);

  // As BMP, the note says so.
  settings.JpegQuality = OutputQuality::Bmp;
  // No IMG_1.bmp existed yet, so the BMP save takes the plain name. Its first two bytes are the
  // BMP signature.
  EXPECT_TRUE(session->StampAndSaveOver(photo));
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_EQ(ReadAll(dir.file("IMG_1.bmp")).substr(0, 2), "BM");
  EXPECT_EQ(view.notes.back(), photo + msg::kHeifSavedBesideBmp + "IMG_1.bmp");
}

TEST_F(AHeifSession, SavesBesideAPhotoNamedLikeAJpegWhenItIsChosenAsTheOutput) {
  const std::string photo = dir.write("IMG_2.jpg", ReadAll(kHeif + "exif-icc.heic"));
  const std::string original = ReadAll(photo);
  open(photo);
  ASSERT_TRUE(session->Document().IsHeif);
  // Choosing the photo's own path as output would overwrite HEIF bytes named .jpg, so the save
  // goes to IMG_2(1).jpg instead.
  session->SaveImage(photo);
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_EQ(JpegImage::FromFile(dir.file("IMG_2(1).jpg")).Decode().Width(), 62);
  EXPECT_EQ(view.notes.back(), photo + msg::kHeifSavedBeside + "IMG_2(1).jpg");
}

TEST_F(AHeifSession, ListsHeifPhotosInTheFolderOrder) {
  // b.jpg sits between the HEIF names, so the order is by name whatever the format. a.HEIC is
  // listed despite its upper-case extension.
  writeJpeg("b.jpg", 16, 16);
  dir.write("a.HEIC", ReadAll(kHeif + "exif-icc.heic"));
  dir.write("c.avif", ReadAll(kHeif + "exif-icc.avif"));
  dir.write("d.hif", ReadAll(kHeif + "exif-icc.heic"));
  dir.write("e.txt", "x");
  FolderList list;
  list.Read(dir.path());
  // Four photos: e.txt is left out while .heic, .avif and .hif files are all listed.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf("a.HEIC"), 0);
  EXPECT_EQ(list.IndexOf("b.jpg"), 1);
  EXPECT_EQ(list.IndexOf("c.avif"), 2);
  EXPECT_EQ(list.IndexOf("d.hif"), 3);
}

}  // namespace
}  // namespace tempoink
