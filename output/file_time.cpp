/*
 * Reads a file's nanosecond write time through stat and picks the saved file's time from the
 * File.SaveFileDate choice.
 */
#include "output/file_time.h"

#include <sys/stat.h>

namespace tempoink {

std::optional<FileTime> FileWriteTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileTime{static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int32_t>(st.st_mtim.tv_nsec)};
}

std::optional<FileTime> OutputFileTime(int32_t saveFileDate, TDateTime stampDate, std::optional<FileTime> sourceTime) {
  switch (saveFileDate) {
    case kSaveFileDateStamp: {
      if (stampDate == 0) return std::nullopt;
      const int64_t seconds = UnixFromLocalDateTime(stampDate);
      // Rounds down to an even second, negative seconds included: 1001 gives 1000, and -3 gives
      // -4.
      return FileTime{seconds - (((seconds % 2) + 2) % 2), 0};
    }
    case kSaveFileDateSource:
      return sourceTime;
    default:
      return std::nullopt;
  }
}

}  // namespace tempoink
