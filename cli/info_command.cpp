/*
 * Prints one JSON object per file for the info command. Each object holds the recorded shooting
 * data, the colour-profile description, the date source a stamp would use under the given
 * settings, and, with --decode, the decoded size and estimated quality. A file PhotoFormatOf
 * judges HEIF from its name and first 16 bytes goes through the HEIF container. Other files are
 * read as DSC records and, when decoding, as BMP or JPEG by extension. A file that throws yields
 * an error object instead, and the status becomes 1 while later files are still printed.
 */
#include "cli/info_command.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/photo_stamp.h"
#include "app/stamp_moment.h"
#include "cli/headless_run.h"
#include "cli/json_text.h"
#include "photoinfo/heif_photo_info.h"
#include "photoinfo/jpeg_metadata.h"
#include "photoinfo/read_dsc_info.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
#include "platform/file_read.h"
#include "platform/heif_file.h"
#include "platform/jpeg_codec.h"
#include "platform/sjis.h"

namespace tempoink {

namespace {

// The file's name; one that is not UTF-8 is shown with its bad bytes
// replaced, and said so with its bytes in hexadecimal.
std::string fileFields(const std::string& file) {
  // A valid UTF-8 name needs only the file field; otherwise the replaced form is flagged and its
  // raw bytes are added as hexadecimal.
  if (IsValidUtf8(file)) return "\"file\":" + JsonString(file);
  return "\"file\":" + JsonString(file) + ",\"fileNameNotUtf8\":true,\"fileNameHex\":\"" + HexBytes(file) + "\"";
}

// The colour profile's description from the segments before the scan;
// empty for a BMP, or a photo without a profile.
std::string iccDescription(const std::string& file) {
  if (HasBmpExtension(file)) return {};
  // The segments that come before the picture data fit in the first MiBs.
  constexpr std::size_t kHeadLimit = std::size_t{16} << 20;
  const std::optional<std::string> head = ReadRegularFileStart(file, kHeadLimit);
  // A file that cannot be read gives an empty description, not an error.
  if (!head) return {};
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(head->data()), head->size());
  return IccProfileDescription(AssembleIccProfile(bytes));
}

// What the loader finds of a photo: its record, the description of its
// colour profile, and with `decode` its decoded size and estimated quality
// (100 for a BMP).
struct PhotoFacts {
  TDscData record;
  std::string icc;
  std::string decoded;
};

std::string decodedFields(int width, int height, int quality) {
  return ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
         ",\"sourceQuality\":" + std::to_string(quality);
}

// A HEIF photo: its container and Exif block; decoded, upright by the
// container.
PhotoFacts heifFacts(const std::string& file, bool decode) {
  HeifImage heif = HeifImage::FromFile(file);
  PhotoFacts facts;
  facts.record = ReadHeifPhotoInfo(heif.Metadata(), FileDosDateTime(file)).record;
  facts.icc = IccProfileDescription(heif.Metadata().icc);
  if (decode) {
    const Bitmap b = heif.Decode();
    // Three bytes per pixel: 4000 by 3000 gives 36,000,000. The int64 cast keeps the product from
    // overflowing int.
    const int64_t raw = static_cast<int64_t>(b.Width()) * b.Height() * 3;
    facts.decoded = decodedFields(
        b.Width(), b.Height(),
        EstimateSourceQuality(raw, static_cast<int64_t>(std::max<std::size_t>(heif.FileSize(), 1)), facts.record));
  }
  return facts;
}

PhotoFacts photoFacts(const std::string& file, bool decode) {
  if (!HasBmpExtension(file)) {
    // Only 16 bytes are read to tell the format. If the read fails, the span is empty and the file
    // is handled on the DSC path below.
    const std::optional<std::string> head = ReadRegularFileStart(file, 16);
    const std::span<const uint8_t> bytes(head ? reinterpret_cast<const uint8_t*>(head->data()) : nullptr,
                                         head ? head->size() : 0);
    if (PhotoFormatOf(file, bytes) == PhotoFormat::Heif) return heifFacts(file, decode);
  }
  PhotoFacts facts;
  // d aliases facts.record, so the JPEG quality estimate uses the same record that is returned.
  const TDscData& d = facts.record = ReadDscInfo(file);
  facts.icc = iccDescription(file);
  if (decode) {
    if (HasBmpExtension(file)) {
      const Bitmap b = LoadBmpFile(file);
      facts.decoded = decodedFields(b.Width(), b.Height(), 100);
    } else {
      const JpegImage jpeg = JpegImage::FromFile(file);
      const Bitmap b = jpeg.Decode(1);
      facts.decoded = decodedFields(b.Width(), b.Height(),
                                    EstimateSourceQuality(static_cast<int64_t>(b.Width()) * b.Height() * 3,
                                                          static_cast<int64_t>(jpeg.FileSize()), d));
    }
  }
  return facts;
}

}  // namespace

InfoLine InfoJsonLine(const std::string& file, bool decode, const AppSettings& settings) {
  std::ostringstream line;
  line << "{" << fileFields(file);
  try {
    const PhotoFacts facts = photoFacts(file, decode);
    const TDscData& d = facts.record;
    // Where the stamp's date comes from, as a stamp of this file would take it.
    DocumentState doc;
    doc.Loaded = true;
    doc.FileName = file;
    doc.CurrentDscData = d;
    const DateInputs dates = DateInputsOf(doc, settings, {});
    const MomentSource source = ChooseStampMoment(dates).source;
    char date[32];
    // %.17g prints the double's value with enough digits to read back the same value.
    std::snprintf(date, sizeof date, "%.17g", d.ShotDate);
    // facts.decoded is either empty or starts with a comma, so it joins the fields directly before
    // the closing brace.
    line << ",\"kind\":" << static_cast<int>(d.Kind) << ",\"kindText\":" << JsonString(d.KindText)
         << ",\"shotDate\":" << date << ",\"shotDateText\":" << JsonString(FormatDateTime(d.ShotDate))
         << ",\"shutterUs\":" << d.ShutterUs << ",\"fNumberX10\":" << d.FNumberX10 << ",\"focalX10\":" << d.FocalX10
         << ",\"flash\":" << d.Flash << ",\"iso\":" << d.Iso << ",\"exposureBias\":" << JsonString(d.ExposureBias)
         << ",\"quality\":" << JsonString(d.Quality) << ",\"shootingInfo\":" << JsonString(BuildShootingInfo(d))
         << ",\"orientation\":" << d.Orientation << ",\"iccProfile\":" << JsonString(facts.icc)
         << ",\"dateSource\":" << JsonString(MomentSourceWord(source)) << facts.decoded << "}";
  } catch (const std::exception& e) {
    // Any std::exception from reading or decoding discards the partial line and returns just the
    // file fields with the error text, marked not ok.
    return {"{" + fileFields(file) + ",\"error\":" + JsonString(e.what()) + "}", false};
  }
  return {line.str(), true};
}

std::string InfoCommand::Description() const {
  return "print the photo information of each file as one line of JSON, with\n"
         "dateSource: where the stamp's date comes from (embedded, name, file, now,\n"
         "set); with --decode also width, height and sourceQuality (the file is\n"
         "decoded)";
}

std::vector<CliCommand::Option> InfoCommand::Options() const {
  // --settings takes a value shown as INI; --decode is a switch.
  return {{QCommandLineOption("settings", "", "INI"), "INI", "the settings file (never written), for dateSource"},
          {QCommandLineOption("decode"), "", "decode each file too, for its size and estimated quality"}};
}

int InfoCommand::Run(const QCommandLineParser& parser, const std::vector<std::string>& files, std::ostream& out,
                     std::ostream& err) {
  // No files at all is an argument error, status 2.
  if (files.empty()) {
    err << "tempoink-cli info: no file given\n";
    return 2;
  }
  const bool decode = parser.isSet("decode");
  const std::optional<AppSettings> settings = LoadCommandSettings(Value(parser, "settings"), "info", err);
  // Settings that cannot be used end the command with status 1, not 2, even when the file was
  // named.
  if (!settings) return 1;
  int status = 0;
  for (const std::string& f : files) {
    const InfoLine line = InfoJsonLine(f, decode, *settings);
    // One failed file makes the status 1, but the remaining files are still printed.
    if (!line.ok) status = 1;
    out << line.json << "\n";
  }
  return status;
}

}  // namespace tempoink
