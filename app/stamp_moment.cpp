/*
 * Picks the moment a photo's stamp shows and turns it into stamp text. ChooseStampMoment sends
 * camera dates through cameraMoment for correction, but the current time and the pickers are never
 * corrected. DateCorrectionFromSettings parses the shift and zone, and a refused parse becomes
 * CorrectionRefusal's message.
 */
#include "app/stamp_moment.h"

#include <cmath>

#include "stamp/name_date.h"
#include "stamp/stamp_text.h"

namespace tempoink {
namespace {

constexpr const char* kNowLabel = "現在時刻";
constexpr const char* kFileLabel = "ﾌｧｲﾙ時刻";
constexpr const char* kEmbeddedLabel = "埋込時刻";
constexpr const char* kSetLabel = "指定時刻";

// Keeps the raw date in cameraDate beside the corrected moment, and sets corrected only when
// CorrectDateTime changed it; only the embedded date passes a zone.
StampMoment cameraMoment(TDateTime date, MomentSource source, const char* label, const DateCorrection& c,
                         std::optional<int> zone) {
  StampMoment m;
  m.cameraDate = date;
  m.moment = CorrectDateTime(date, c, zone);
  m.source = source;
  m.label = label;
  m.corrected = m.moment != date;
  return m;
}

}  // namespace

const char* MomentSourceWord(MomentSource source) {
  switch (source) {
    case MomentSource::Now:
      return "now";
    case MomentSource::File:
      return "file";
    case MomentSource::Embedded:
      return "embedded";
    case MomentSource::Name:
      return "name";
    case MomentSource::Set:
      return "set";
    case MomentSource::None:
      break;
  }
  return "";
}

bool HasEmbeddedDate(uint8_t kind, std::string_view kindText) {
  // The "ND" search covers the whole kind text, so those two letters anywhere in it mean no
  // embedded date.
  return kind != kKindBmp && kindText.find("ND") == std::string_view::npos;
}

StampMoment ChooseStampMoment(const DateInputs& in) {
  switch (in.when) {
    case 1:
      if (!in.loaded) return {};
      return cameraMoment(in.fileTime, MomentSource::File, kFileLabel, in.correction, std::nullopt);
    case 2: {
      if (!in.loaded) return {};
      if (HasEmbeddedDate(in.kind, in.kindText))
        return cameraMoment(in.shotDate, MomentSource::Embedded, kEmbeddedLabel, in.correction, in.photoZoneMinutes);
      // The name's date is tried only with NameDate on and a name that yields one; otherwise the
      // reader's shotDate is used below.
      if (in.nameDate)
        if (const std::optional<NameDate> name = DateFromFileName(in.fileName)) {
          StampMoment m = cameraMoment(name->moment, MomentSource::Name, kNameDateLabel, in.correction, std::nullopt);
          m.hasTime = name->hasTime;
          return m;
        }
      // A BMP says "埋込時刻" as it always did: its kind text holds no "ND".
      const bool saysNoDate = in.kindText.find("ND") != std::string::npos;
      return cameraMoment(in.shotDate, MomentSource::File, saysNoDate ? kFileLabel : kEmbeddedLabel, in.correction,
                          std::nullopt);
    }
    case 3: {
      StampMoment m;
      // The date of the date picker and the time of day of the time picker.
      const double day = std::trunc(in.pickerDate);
      const double time = std::fabs(in.pickerTime - std::trunc(in.pickerTime));
      // The time's fraction is added away from zero, so day -2 with time 0.25 gives -2.25 and day
      // 3 gives 3.25.
      m.moment = day < 0 ? day - time : day + time;
      m.source = MomentSource::Set;
      m.label = kSetLabel;
      return m;
    }
    default: {
      StampMoment m;
      m.moment = in.now;
      m.source = MomentSource::Now;
      m.label = kNowLabel;
      return m;
    }
  }
}

std::string StampTextFor(const StampMoment& m, int32_t dateFormat, int32_t timeFormat, bool seconds,
                         std::string& timePattern, const StampTextLook& look) {
  // Passing time format 0 is how a name-only date leaves out its time.
  return ComposeStampText(dateFormat, m.hasTime ? timeFormat : 0, seconds, m.moment, timePattern, look);
}

DateCorrectionParse DateCorrectionFromSettings(const AppSettings& s, const std::optional<std::string>& shiftOverride) {
  return ParseDateCorrection(shiftOverride ? *shiftOverride : s.DateTimeShift, s.DateTimeZone);
}

std::string CorrectionRefusal(const DateCorrectionParse& refused) {
  return "日時の補正を使えないため、スタンプしません\r" + refused.reason;
}

}  // namespace tempoink
