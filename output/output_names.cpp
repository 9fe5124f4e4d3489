/*
 * Builds output file names: date names from the stamp time, source names kept or given a new
 * extension, and variants that avoid both files already in the folder and paths the run has
 * claimed through the NameTaken callback.
 */
#include "output/output_names.h"

#include <sys/stat.h>

#include "platform/file_identity.h"
#include "platform/path_text.h"

namespace tempoink {
namespace {

bool fileExists(const std::string& path) {
  struct stat st {};
  // lstat, so a symbolic link counts as taken even when its target is missing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string jpegExtension(const SaveNameOptions& o) { return o.saveFileExtention == 1 ? ".jpeg" : ".jpg"; }

}  // namespace

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
  std::size_t dot = name.find_last_of('.');
  std::size_t slash = name.find_last_of('/');
  // A dot before the last slash belongs to a folder, so the extension is appended: "a.b/c" with
  // ".jpg" gives "a.b/c.jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
  return name.substr(0, dot) + ext;
}

std::string LastDigits(int n, int count) {
  // The "000" prefix pads short numbers: LastDigits(7, 2) gives "07", and LastDigits(2024, 2)
  // gives "24".
  const std::string text = "000" + std::to_string(n);
  return text.size() <= static_cast<std::size_t>(count) ? text
                                                        : text.substr(text.size() - static_cast<std::size_t>(count));
}

std::string MakeDateFileName(TDateTime moment, const SaveNameOptions& o) {
  const DateTimeParts p = DecodeDateTime(moment);
  std::string name = LastDigits(p.year, o.yyyy ? 4 : 2) + LastDigits(p.month, 2) + LastDigits(p.day, 2) + "-" +
                     LastDigits(p.hour, 2) + LastDigits(p.minute, 2) + LastDigits(p.second, 2);
  return name + (IsBmpOutput(o.quality) ? ".bmp" : jpegExtension(o));
}

std::string MakeUniqueFileName(const std::string& name, const std::string& folder, const NameTaken& taken) {
  auto free = [&](const std::string& candidate) {
    return !fileExists(folder + candidate) && !(taken && taken(folder + candidate));
  };
  if (free(name)) return name;
  std::size_t dot = name.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  // There is no upper bound: it counts until a free name turns up, so "a.jpg" is tried as
  // "a(1).jpg", then "a(2).jpg", and so on.
  for (long i = 1;; ++i) {
    std::string candidate = base + "(" + std::to_string(i) + ")" + ext;
    if (free(candidate)) return candidate;
  }
}

std::string MakeSaveFileName(const std::string& folder, const std::string& sourcePath, PhotoFormat source,
                             TDateTime stampDate, const SaveNameOptions& o, const NameTaken& taken) {
  if (o.naming == SaveNaming::DateName) return MakeUniqueFileName(MakeDateFileName(stampDate, o), folder, taken);
  const std::string name = NamePart(sourcePath);
  if (source == PhotoFormat::Heif) {
    const std::string output = ChangeFileExt(name, IsBmpOutput(o.quality) ? ".bmp" : jpegExtension(o));
    // The name is made unique only in the source's own folder, so the output never lands on the
    // HEIF photo itself.
    return SameDirectory(folder, FolderPart(sourcePath)) ? MakeUniqueFileName(output, folder, taken) : output;
  }
  if (IsBmpOutput(o.quality)) return ChangeFileExt(name, ".bmp");
  if (source == PhotoFormat::Bmp) return ChangeFileExt(name, jpegExtension(o));
  return name;
}

}  // namespace tempoink
