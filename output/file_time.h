#pragma once
// The last-write time a saved photo is given (File.SaveFileDate).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace tempoink {

// File.SaveFileDate: 0 leave the time writing gives the file (a new file
// gets the current time), 1 the stamp date, 2 the source's own file time.
enum SaveFileDateChoice : int32_t {
  kSaveFileDateLeave = 0,
  kSaveFileDateStamp = 1,
  kSaveFileDateSource = 2,
};

// A file time as the file system keeps it: seconds since 1970 (UTC) and
// the nanoseconds of the second.
struct FileTime {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;

  bool operator==(const FileTime&) const = default;
};

// A file's last-write time, to the nanosecond; nothing when it cannot be
// looked at. Read from the source when the photo is loaded, before a save
// over it replaces it.
std::optional<FileTime> FileWriteTime(const std::string& path);

// The time the saved file is given; nothing to leave it as writing gave it:
// - 1: the stamp date (local time) cut to the even second below, as a DOS
//   date-time holds it; nothing when there is no stamp date;
// - 2: the source's time exactly as it was read (never shifted: it is the
//   file's own time, not a camera's); nothing when it could not be read;
// - 0 and any other value: nothing.
std::optional<FileTime> OutputFileTime(int32_t saveFileDate, TDateTime stampDate, std::optional<FileTime> sourceTime);

}  // namespace tempoink
