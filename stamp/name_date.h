#pragma once
// The shooting date a file name carries, for photos that hold none of their
// own (scans, messenger copies, screenshots): "IMG_20231224_153012",
// "PXL_20240229_081500123", "20230704_091245", "2022-11-03 18.42.07",
// "Screenshot_20240101-120000", "IMG-20231224-WA0001" (a date alone).

#include <optional>
#include <string_view>

#include "platform/date_time.h"

namespace tempoink {

// Years a name's digits are taken as.
inline constexpr int kNameDateFirstYear = 1900;
inline constexpr int kNameDateLastYear = 2099;

struct NameDate {
  TDateTime moment = 0;
  // False for a name with a date alone: the moment is that day's 00:00 and
  // the stamp shows no time.
  bool hasTime = true;

  bool operator==(const NameDate&) const = default;
};

// The first date in the file name of path (its folders and its extension
// are not looked at), or nothing when the name holds no valid date:
// - eight digits YYYYMMDD standing alone, optionally followed by one of
//   "_", "-", ".", " ", "T" and six digits hhmmss (more digits after them,
//   the fraction of a second, are ignored);
// - fourteen digits YYYYMMDDhhmmss standing alone (up to three more for the
//   milliseconds);
// - YYYY-MM-DD (or with "_" or "." in the place of "-"), optionally followed
//   by " ", "_", "-", "T", "." or " at " and hh.mm.ss (or with "-", ":" or
//   "_") or hhmmss.
// Digits that are no valid date (a month 13, 29 February of a common year,
// a phone number, a counter) are passed over. A time that is not valid
// leaves the date alone.
std::optional<NameDate> DateFromFileName(std::string_view path);

}  // namespace tempoink
