#pragma once
// The proposed name (without folder) of a saved photo.

#include <functional>
#include <string>

#include "output/output_choices.h"
#include "photoinfo/photo_format.h"
#include "platform/date_time.h"

namespace tempoink {

struct SaveNameOptions {
  SaveNaming naming = SaveNaming::KeepWithBackup;
  int saveFileExtention = 0;  // 0 ".jpg", 1 ".jpeg"
  bool yyyy = false;          // four-digit year in date names
  OutputQuality quality = OutputQuality::Auto;
};

// "000" + n, of it the last `count` characters.
std::string LastDigits(int n, int count);
// "yymmdd-hhmmss" (or "yyyymmdd-hhmmss") and the output's extension.
std::string MakeDateFileName(TDateTime moment, const SaveNameOptions& o);
// Says whether a path is spoken for although no file may be there yet (a
// name that a run has given to another photo).
using NameTaken = std::function<bool(const std::string& path)>;

// name, or name with "(1)", "(2)", ... before its extension: the first that
// folder (ending in a separator) does not hold and `taken` does not claim.
std::string MakeUniqueFileName(const std::string& name, const std::string& folder, const NameTaken& taken = {});
// The name proposed for saving the photo at sourcePath (of the format
// given) into folder. A source that is no JPEG gets the output's
// extension; a HEIF photo's output is never any file beside it (the photo
// itself, or a file of that name already there: the name is made unique).
std::string MakeSaveFileName(const std::string& folder, const std::string& sourcePath, PhotoFormat source,
                             TDateTime stampDate, const SaveNameOptions& o, const NameTaken& taken = {});
// Replaces the text from the name's last "." on, or appends ext.
std::string ChangeFileExt(const std::string& name, const std::string& ext);

}  // namespace tempoink
