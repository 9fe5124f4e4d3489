/*
 * Corrects dates in a saved photo's records in place, never changing a byte count. For Exif,
 * FindExifDateFields locates the three dates and their offset tags; each date is parsed, corrected
 * in its own zone and written back only where the text differs. For XMP, declaredPrefixes maps
 * each namespace to its prefixes, valuesOf finds the value spans of every prefixed property name,
 * and patchXmpValue rewrites each span while keeping its form. PatchSavedDates takes the shooting
 * zone from the header first, then patches the Exif header, the XMP segments inside it and those
 * among the metadata segments, and returns the sum of changed values.
 */
#include "output/date_patch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "photoinfo/exif_dates.h"
#include "photoinfo/jpeg_metadata.h"

namespace tempoink {
namespace {

// Writes text over the bytes at offset when it differs; true when it did.
bool writeOver(std::span<uint8_t> bytes, std::size_t offset, std::string_view text) {
  // Written so that offset + size cannot overflow.
  if (offset > bytes.size() || text.size() > bytes.size() - offset) return false;
  // Equal bytes are no change, so the counts report only real rewrites.
  if (std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0) return false;
  std::memcpy(bytes.data() + offset, text.data(), text.size());
  return true;
}

std::optional<int> zoneOf(const std::optional<ExifTextField>& field) {
  // A missing field or an offset that does not parse gives no zone.
  return field ? ParseExifOffset(field->text) : std::nullopt;
}

// One Exif date, taken in `zone`, corrected in place.
bool patchExifDate(std::span<uint8_t> tiff, const std::optional<ExifTextField>& field, const DateCorrection& c,
                   std::optional<int> zone) {
  // 19 is the length of "YYYY:MM:DD hh:mm:ss"; a shorter field is left alone.
  if (!field || field->size < 19) return false;
  const std::optional<TDateTime> date = ParseExifDateTime(field->text);
  if (!date) return false;
  const TDateTime corrected = CorrectDateTime(*date, c, zone);
  // A result of 0 is treated as no usable date, and the value is left unchanged.
  if (corrected == 0) return false;
  return writeOver(tiff, field->offset, FormatExifDateTime(corrected));
}

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int digits(std::span<const uint8_t> s, std::size_t at, std::size_t n) {
  int v = 0;
  // No checks here: callers use it only where matches has seen digits.
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Whether s holds the layout (d a digit, every other character itself) at `at`.
bool matches(std::span<const uint8_t> s, std::size_t at, std::string_view layout) {
  // An offset past the end, or a layout longer than what remains, never matches.
  if (at > s.size() || layout.size() > s.size() - at) return false;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const uint8_t c = s[at + i];
    if (layout[i] == 'd' ? !isDigit(c) : c != static_cast<uint8_t>(layout[i])) return false;
  }
  return true;
}

// One XMP date value "YYYY-MM-DDThh:mm[:ss[.s...]][Z|+hh:mm]" corrected in
// place, keeping its form; anything else is left alone.
bool patchXmpValue(std::span<uint8_t> v, const DateCorrection& c, std::optional<int> photoZone) {
  // Blanks around an element's text.
  while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t'))
    v = v.subspan(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t'))
    v = v.first(v.size() - 1);
  // The shortest accepted form; a date without a time fails here.
  if (!matches(v, 0, "dddd-dd-ddTdd:dd")) return false;
  // The seconds default to 0 for a value written without them.
  DateTimeParts p{digits(v, 0, 4), digits(v, 5, 2), digits(v, 8, 2), digits(v, 11, 2), digits(v, 14, 2), 0};
  std::size_t at = 16;
  const bool hasSeconds = matches(v, at, ":dd");
  if (hasSeconds) {
    p.second = digits(v, 17, 2);
    at = 19;
    // Fractional digits are stepped over and stay in the bytes untouched.
    if (at < v.size() && v[at] == '.') {
      ++at;
      while (at < v.size() && isDigit(v[at])) ++at;
    }
  }
  enum class Zone { None, Utc, Offset } zone = Zone::None;
  int offset = 0;
  const std::size_t zoneAt = at;
  if (at < v.size() && v[at] == 'Z') {
    zone = Zone::Utc;
    ++at;
  } else if (at < v.size() && (v[at] == '+' || v[at] == '-') && matches(v, at + 1, "dd:dd")) {
    zone = Zone::Offset;
    // Minutes east of UTC, for example "-05:30" gives -(5 * 60 + 30) = -330.
    offset = (digits(v, at + 1, 2) * 60 + digits(v, at + 4, 2)) * (v[at] == '-' ? -1 : 1);
    at += 6;
  }
  // Any other trailing text means the value is not one of the accepted forms.
  if (at != v.size()) return false;
  const std::optional<TDateTime> local = EncodeDateTime(p);
  if (!local) return false;

  TDateTime corrected = 0;
  std::string newZone;
  if (zone == Zone::None) {
    // A value without a zone is a local time in the photo's zone.
    corrected = CorrectDateTime(*local, c, photoZone);
  } else if (zone == Zone::Utc) {
    // A UTC value only moves by the shift; a zone move does not apply to it.
    corrected = ShiftDateTime(*local, c.shiftSeconds);
  } else {
    // An offset value is read in its own zone; after a zone move the new zone's text is written
    // over the old.
    corrected = CorrectDateTime(*local, c, offset);
    if (c.zoneMinutes) newZone = FormatZone(*c.zoneMinutes);
  }
  if (corrected == 0) return false;
  const DateTimeParts q = DecodeDateTime(corrected);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", q.year, q.month, q.day, q.hour, q.minute, q.second);
  // Only 16 or 19 characters are written, so the fractional digits and zone text after them keep
  // their places.
  bool changed = writeOver(v, 0, std::string_view(text, hasSeconds ? 19 : 16));
  // writeOver comes first in the expression so it runs even when the date already changed.
  if (!newZone.empty()) changed = writeOver(v, zoneAt, newZone) || changed;
  return changed;
}

struct XmpDateProperty {
  const char* ns;
  const char* name;
};
// The XMP date properties patched, each with the namespace it is looked up by.
constexpr XmpDateProperty kXmpDates[] = {
    {"http://ns.adobe.com/exif/1.0/", "DateTimeOriginal"}, {"http://ns.adobe.com/exif/1.0/", "DateTimeDigitized"},
    {"http://ns.adobe.com/xap/1.0/", "CreateDate"},        {"http://ns.adobe.com/xap/1.0/", "ModifyDate"},
    {"http://ns.adobe.com/photoshop/1.0/", "DateCreated"},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every prefix the packet declares for each namespace: xmlns:P="URI".
std::multimap<std::string, std::string> declaredPrefixes(std::string_view text) {
  std::multimap<std::string, std::string> byUri;
  // Each search restarts one byte past the last hit, so every declaration is seen; one namespace
  // may have several prefixes.
  for (std::size_t at = text.find("xmlns:"); at != std::string_view::npos; at = text.find("xmlns:", at + 1)) {
    std::size_t i = at + 6;
    const std::size_t start = i;
    while (i < text.size() && text[i] != '=' && !isSpace(text[i])) ++i;
    const std::string prefix(text.substr(start, i - start));
    while (i < text.size() && (isSpace(text[i]) || text[i] == '=')) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
    const std::size_t end = text.find(text[i], i + 1);
    // A declaration without a closing quote or without a prefix is skipped.
    if (end == std::string_view::npos || prefix.empty()) continue;
    byUri.emplace(std::string(text.substr(i + 1, end - i - 1)), prefix);
  }
  return byUri;
}

// Where the value of each occurrence of a qualified name lies: an attribute
// P:Name="..." or an element <P:Name>...</P:Name>.
std::vector<std::pair<std::size_t, std::size_t>> valuesOf(std::string_view text, const std::string& qname) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t at = text.find(qname); at != std::string_view::npos; at = text.find(qname, at + 1)) {
    // A hit at the very start has no character before it to check, so it is skipped.
    if (at == 0) continue;
    const char before = text[at - 1];
    std::size_t i = at + qname.size();
    if (i >= text.size()) break;
    // Element form: the value runs to the next '<'.
    if (before == '<' && text[i] == '>') {
      const std::size_t end = text.find('<', i + 1);
      if (end != std::string_view::npos) out.emplace_back(i + 1, end);
    } else if (isSpace(before) && (isSpace(text[i]) || text[i] == '=')) {
      while (i < text.size() && isSpace(text[i])) ++i;
      // Attribute form: requiring a blank before the name keeps a longer name ending in qname from
      // matching.
      if (i >= text.size() || text[i] != '=') continue;
      ++i;
      while (i < text.size() && isSpace(text[i])) ++i;
      if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
      const std::size_t end = text.find(text[i], i + 1);
      if (end != std::string_view::npos) out.emplace_back(i + 1, end);
    }
  }
  return out;
}

// sizeof counts the NUL, so the test below demands the terminator as well.
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";  // with its NUL: 29 bytes

bool isXmpSegment(std::span<const uint8_t> segment) {
  // Marker FF E1, two length bytes, then the identifier at offset 4.
  return segment.size() > 4 + sizeof kXmpId && segment[0] == 0xFF && segment[1] == 0xE1 &&
         std::memcmp(segment.data() + 4, kXmpId, sizeof kXmpId) == 0;
}

}  // namespace

int PatchTiffDates(std::span<uint8_t> tiff, const DateCorrection& c) {
  // The fields' offsets index into tiff, so the writes below land in the caller's bytes.
  const ExifDateFields f = FindExifDateFields(TiffBlock(tiff));
  // Each date in the zone of its own offset; the shooting zone stands in for
  // an offset a writer left out.
  const std::optional<int> original = zoneOf(f.offsetTimeOriginal);
  std::optional<int> digitized = zoneOf(f.offsetTimeDigitized), modified = zoneOf(f.offsetTime);
  // A missing digitized or modified offset falls back to the original's zone.
  if (!digitized) digitized = original;
  if (!modified) modified = original;
  int changed = 0;
  changed += patchExifDate(tiff, f.dateTimeOriginal, c, original);
  changed += patchExifDate(tiff, f.dateTimeDigitized, c, digitized);
  changed += patchExifDate(tiff, f.dateTime, c, modified);
  if (c.zoneMinutes) {
    const std::string zone = FormatZone(*c.zoneMinutes);
    for (const std::optional<ExifTextField>* field : {&f.offsetTimeOriginal, &f.offsetTimeDigitized, &f.offsetTime})
      if (zoneOf(*field) && (*field)->size > zone.size()) changed += writeOver(tiff, (*field)->offset, zone);
  }
  return changed;
}

int PatchExifDates(std::span<uint8_t> jpeg, const DateCorrection& c) {
  const std::optional<ByteRange> range = FindExifTiff(jpeg);
  // No Exif segment changes nothing; the subspan makes TIFF offsets count from its start.
  return range ? PatchTiffDates(jpeg.subspan(range->offset, range->size), c) : 0;
}

int PatchXmpDates(std::span<uint8_t> xmp, const DateCorrection& c, std::optional<int> photoZoneMinutes) {
  // The text views the same bytes, so spans found in it index straight into xmp.
  const std::string_view text(reinterpret_cast<const char*>(xmp.data()), xmp.size());
  const std::multimap<std::string, std::string> prefixes = declaredPrefixes(text);
  int changed = 0;
  for (const XmpDateProperty& property : kXmpDates) {
    // A namespace the packet never declares contributes nothing.
    const auto [first, last] = prefixes.equal_range(property.ns);
    for (auto it = first; it != last; ++it)
      for (const auto& [begin, end] : valuesOf(text, it->second + ":" + property.name))
        changed += patchXmpValue(xmp.subspan(begin, end - begin), c, photoZoneMinutes);
  }
  return changed;
}

int PatchSavedDates(std::vector<uint8_t>& exifHeader, std::vector<std::vector<uint8_t>>& metadata,
                    const DateCorrection& c, std::optional<int> photoZoneMinutes) {
  // The zone is read before the header's offsets are set to the new one.
  if (std::optional<int> zone = ExifShootingZone(exifHeader)) photoZoneMinutes = zone;
  int changed = PatchExifDates(exifHeader, c);
  for (const JpegSegment& s : ListJpegSegments(exifHeader))
    if (MetadataKindOf(exifHeader, s) == MetadataKind::Xmp)
      changed += PatchXmpDates(std::span<uint8_t>(exifHeader).subspan(s.offset, s.size), c, photoZoneMinutes);
  for (std::vector<uint8_t>& segment : metadata)
    if (isXmpSegment(segment)) changed += PatchXmpDates(segment, c, photoZoneMinutes);
  return changed;
}

}  // namespace tempoink
