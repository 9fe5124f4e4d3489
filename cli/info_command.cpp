#include "cli/info_command.h"

#include <cstdio>
#include <sstream>

#include "cli/json_text.h"
#include "photoinfo/jpeg_metadata.h"
#include "photoinfo/read_dsc_info.h"
#include "photoinfo/shooting_info.h"
#include "platform/bmp_file.h"
#include "platform/file_read.h"
#include "platform/jpeg_codec.h"
#include "platform/sjis.h"

namespace tempoink {

namespace {

// The file's name; one that is not UTF-8 is shown with its bad bytes
// replaced, and said so with its bytes in hexadecimal.
std::string fileFields(const std::string& file) {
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
  if (!head) return {};
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(head->data()), head->size());
  return IccProfileDescription(AssembleIccProfile(bytes));
}

}  // namespace

InfoLine InfoJsonLine(const std::string& file, bool decode) {
  std::ostringstream line;
  line << "{" << fileFields(file);
  try {
    const TDscData d = ReadDscInfo(file);
    std::string decoded;
    if (decode) {
      // What the loader finds: the decoded size and the estimated quality
      // (100 for a BMP).
      int width, height, quality = 100;
      if (HasBmpExtension(file)) {
        const Bitmap b = LoadBmpFile(file);
        width = b.Width(), height = b.Height();
      } else {
        const JpegImage jpeg = JpegImage::FromFile(file);
        const Bitmap b = jpeg.Decode(1);
        width = b.Width(), height = b.Height();
        quality =
            EstimateSourceQuality(static_cast<int64_t>(width) * height * 3, static_cast<int64_t>(jpeg.FileSize()), d);
      }
      decoded = ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                ",\"sourceQuality\":" + std::to_string(quality);
    }
    char date[32];
    std::snprintf(date, sizeof date, "%.17g", d.ShotDate);
    line << ",\"kind\":" << static_cast<int>(d.Kind) << ",\"kindText\":" << JsonString(d.KindText)
         << ",\"shotDate\":" << date << ",\"shotDateText\":" << JsonString(FormatDateTime(d.ShotDate))
         << ",\"shutterUs\":" << d.ShutterUs << ",\"fNumberX10\":" << d.FNumberX10 << ",\"focalX10\":" << d.FocalX10
         << ",\"flash\":" << d.Flash << ",\"iso\":" << d.Iso << ",\"exposureBias\":" << JsonString(d.ExposureBias)
         << ",\"quality\":" << JsonString(d.Quality) << ",\"shootingInfo\":" << JsonString(BuildShootingInfo(d))
         << ",\"orientation\":" << d.Orientation << ",\"iccProfile\":" << JsonString(iccDescription(file)) << decoded
         << "}";
  } catch (const std::exception& e) {
    return {"{" + fileFields(file) + ",\"error\":" + JsonString(e.what()) + "}", false};
  }
  return {line.str(), true};
}

std::string InfoCommand::Description() const {
  return "print the photo information of each file as one line of JSON; with\n"
         "--decode also width, height and sourceQuality (the file is decoded)";
}

std::vector<CliCommand::Option> InfoCommand::Options() const {
  return {{QCommandLineOption("decode"), "", "decode each file too, for its size and estimated quality"}};
}

int InfoCommand::Run(const QCommandLineParser& parser, const std::vector<std::string>& files, std::ostream& out,
                     std::ostream& err) {
  if (files.empty()) {
    err << "tempoink-cli info: no file given\n";
    return 2;
  }
  const bool decode = parser.isSet("decode");
  int status = 0;
  for (const std::string& f : files) {
    const InfoLine line = InfoJsonLine(f, decode);
    if (!line.ok) status = 1;
    out << line.json << "\n";
  }
  return status;
}

}  // namespace tempoink
