/*
 * Edits XMP text in place inside a mutable byte span without changing its length. valueOf finds a
 * property's value in attribute or element form by plain substring search, and SwapXmpValues uses
 * it to exchange two values by rewriting the stretch from the first value's start to the second's
 * end. blankProperties and blankElement overwrite matched text with spaces, which leaves every
 * offset as it was. BlankXmpTailAnnouncement runs both over the motion-photo and container names.
 * Matching is textual, not an XML parse.
 */
#include "output/xmp_edit.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>

namespace tempoink {
namespace {

// Views the segment's bytes as characters without copying; the view reflects any later writes to
// those bytes.
std::string_view textOf(std::span<uint8_t> segment) {
  return {reinterpret_cast<const char*>(segment.data()), segment.size()};
}

// A value's start offset and length in the text, without its quotes or tags.
struct Span {
  std::size_t at, size;
};

// The value of a property: name="v", name='v' or <name>v</name>.
std::optional<Span> valueOf(std::string_view text, std::string_view name) {
  // Each occurrence of name is tried in turn. One followed by neither =quote nor a > after a <,
  // such as a match inside a longer name, is skipped. For tiff:ImageWidth="4000", v points at '='
  // and the result is {v+2, 4}.
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t v = at + name.size();
    // Two characters after the name are needed for the test, so a name at the very end stops the
    // search.
    if (v + 1 >= text.size()) break;
    if (text[v] == '=' && (text[v + 1] == '"' || text[v + 1] == '\'')) {
      // The value ends at the next matching quote, so it cannot contain that quote character.
      const std::size_t end = text.find(text[v + 1], v + 2);
      if (end != std::string_view::npos) return Span{v + 2, end - v - 2};
    } else if (text[v] == '>' && at > 0 && text[at - 1] == '<') {
      // An element value ends at the next '<', so a value with nested markup gives only its
      // leading text.
      const std::size_t end = text.find('<', v + 1);
      if (end != std::string_view::npos) return Span{v + 1, end - v - 1};
    }
  }
  return std::nullopt;
}

std::string closingTag(std::string_view name) {
  std::string tag("</");
  tag.append(name);
  tag.push_back('>');
  return tag;
}

// Fills the range [from, to) with spaces. Callers pass offsets found in this same segment.
void blank(std::span<uint8_t> segment, std::size_t from, std::size_t to) {
  std::fill(segment.begin() + static_cast<std::ptrdiff_t>(from), segment.begin() + static_cast<std::ptrdiff_t>(to),
            static_cast<uint8_t>(' '));
}

// Every property whose name starts with `prefix`, in either form.
bool blankProperties(std::span<uint8_t> segment, std::string_view prefix) {
  bool changed = false;
  std::string_view text = textOf(segment);
  // text views the same bytes, so stretches that are already blanked read as spaces and are not
  // matched again.
  for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    // The name runs on over letters, digits and ':' past the prefix, so any longer name that
    // starts with the prefix is covered too.
    std::size_t nameEnd = at;
    while (nameEnd < text.size() && (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == ':'))
      ++nameEnd;
    // An unterminated value or element stops the scan; earlier blanks stay and later matches are
    // left alone.
    if (nameEnd + 1 >= text.size()) break;
    if (text[nameEnd] == '=' && (text[nameEnd + 1] == '"' || text[nameEnd + 1] == '\'')) {
      const std::size_t end = text.find(text[nameEnd + 1], nameEnd + 2);
      if (end == std::string_view::npos) break;
      // Blanks from the name's first character through the closing quote.
      blank(segment, at, end + 1);
      changed = true;
    } else if (text[nameEnd] == '>' && at > 0 && text[at - 1] == '<') {
      const std::string close = closingTag(text.substr(at, nameEnd - at));
      const std::size_t end = text.find(close, nameEnd);
      if (end == std::string_view::npos) break;
      // Starting at at-1 takes in the opening '<', so everything from <name> through </name> is
      // blanked.
      blank(segment, at - 1, end + close.size());
      changed = true;
    }
  }
  return changed;
}

// An element with everything inside it.
bool blankElement(std::span<uint8_t> segment, std::string_view name) {
  std::string_view text = textOf(segment);
  std::string open(1, '<');
  open.append(name);
  const std::string close = closingTag(name);
  bool changed = false;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    // A match must end the tag name at '>', whitespace or '/', so a longer element name that
    // starts the same way is skipped.
    if (after >= text.size() || !(text[after] == '>' || text[after] == ' ' || text[after] == '/' ||
                                  text[after] == '\n' || text[after] == '\r' || text[after] == '\t'))
      continue;
    const std::size_t tagEnd = text.find('>', after);
    if (tagEnd == std::string_view::npos) break;
    std::size_t end = tagEnd + 1;
    // A tag ending in "/>" closes itself and is blanked alone; otherwise the blank runs to the
    // first closing tag after it.
    if (text[tagEnd - 1] != '/') {
      const std::size_t closeAt = text.find(close, tagEnd);
      if (closeAt == std::string_view::npos) break;
      end = closeAt + close.size();
    }
    blank(segment, at, end);
    changed = true;
  }
  return changed;
}

}  // namespace

bool SwapXmpValues(std::span<uint8_t> segment, std::string_view a, std::string_view b) {
  const std::string_view text = textOf(segment);
  std::optional<Span> first = valueOf(text, a), second = valueOf(text, b);
  // Fails if either name is missing or both names found the same value.
  if (!first || !second || first->at == second->at) return false;
  if (first->at > second->at) std::swap(first, second);
  // Overlapping spans cannot be exchanged by the rewrite below.
  if (first->at + first->size > second->at) return false;
  const std::string one(text.substr(first->at, first->size)), two(text.substr(second->at, second->size));
  const std::string between(text.substr(first->at + first->size, second->at - first->at - first->size));
  // The stretch is rewritten as second, gap, first. For example, values "800" and "1200" swap even
  // though their lengths differ: the gap shifts by one byte, and the stretch's total length stays
  // the same.
  std::string swapped = two;
  swapped.append(between).append(one);
  std::copy(swapped.begin(), swapped.end(), segment.begin() + static_cast<std::ptrdiff_t>(first->at));
  return true;
}

void SwapXmpPixelSizes(std::span<uint8_t> segment) {
  // Results are ignored, so a packet that lacks one pair still gets the other pair swapped.
  SwapXmpValues(segment, "exif:PixelXDimension", "exif:PixelYDimension");
  SwapXmpValues(segment, "tiff:ImageWidth", "tiff:ImageLength");
}

bool BlankXmpTailAnnouncement(std::span<uint8_t> segment) {
  bool changed = blankProperties(segment, "GCamera:MotionPhoto");
  // The call comes before the ||, so every blanking runs whatever the earlier results were.
  changed = blankProperties(segment, "GCamera:MicroVideo") || changed;
  changed = blankElement(segment, "Container:Directory") || changed;
  changed = blankElement(segment, "GContainer:Directory") || changed;
  return changed;
}

}  // namespace tempoink
