#pragma once
// Writes a photo head to a file with a known last-write time, and reads it
// back through ReadDscInfo.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "photoinfo/read_dsc_info.h"
#include "tests/support/temp_dir.h"

namespace tempoink::test {

// 2005-06-07 08:09:11 local time: the DOS form is 08:09:10.
inline constexpr const char* kFileTimeText = "2005-06-07 08:09:10";

inline std::string WritePhoto(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = dir.write(name, bytes);
  std::tm t{};
  t.tm_year = 105, t.tm_mon = 5, t.tm_mday = 7, t.tm_hour = 8, t.tm_min = 9, t.tm_sec = 11, t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  return path;
}

inline TDscData ReadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "photo.jpg") {
  TempDir dir;
  return ReadDscInfo(WritePhoto(dir, name, bytes));
}

}  // namespace tempoink::test
