/*
 * Keeps an INI file as its list of lines, without line ends, and answers reads and writes against
 * that list, so comments, blank lines and other keys come through a save unchanged. Section and
 * key names match without regard to ASCII case, and only a section's first occurrence is searched.
 * Lines are held either as code page 932 or as UTF-8 marked by a BOM: reads decode them to UTF-8,
 * writes encode back, and each write saves the whole file unless writes are being held.
 */
#include "platform/ini_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file_replace.h"
#include "platform/sjis.h"

namespace tempoink {
namespace {

// Spaces and tabs go from both ends, a carriage return only from the end.
std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Only ASCII letters fold; bytes above 0x7F must match exactly.
bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; false for any other line.
bool sectionName(const std::string& line, std::string& name) {
  std::string t = trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = t.find(']');
  // A line without its "]" still counts as a section header, named by what follows the "[".
  name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The key is what stands before the first "=", so a value may itself hold "=". A key starting with
// ";" marks a comment line.
bool keyOf(const std::string& line, std::string& key, std::string& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string t = trim(line.substr(0, eq));
  if (t.empty() || t[0] == ';') return false;
  key = t;
  value = trim(line.substr(eq + 1));
  return true;
}

// The bytes cut to at most `limit`, never inside a UTF-8 character.
std::string cutUtf8(std::string bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes;
  std::size_t end = limit;
  // Back off the continuation bytes of a character the limit cuts through.
  std::size_t back = end;
  while (back > 0 && (static_cast<unsigned char>(bytes[back]) & 0xC0) == 0x80) --back;
  if ((static_cast<unsigned char>(bytes[back]) & 0xC0) == 0xC0) end = back;
  bytes.resize(end);
  return bytes;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIniInteger(const std::string& raw, int32_t& out) {
  std::string t = trim(raw);
  std::size_t i = 0;
  bool negative = false;
  // A sign may precede either hex prefix, "$" or "0x"; nothing after sign and prefix, as in "0x",
  // is no number.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  bool hex = false;
  if (i < t.size() && t[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d = hex ? hexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checked after each digit, so a long run of digits fails before the 64-bit value could
    // overflow.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // Eight hex digits cover the whole 32-bit pattern: $FFFFFFFF is -1.
    int64_t s = static_cast<int32_t>(static_cast<uint32_t>(v));
    out = static_cast<int32_t>(negative ? -s : s);
    return true;
  }
  // Decimal text must fit the signed range: 4294967295 passes the digit loop but fails here, while
  // $FFFFFFFF is taken.
  int64_t s = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (s < INT32_MIN || s > INT32_MAX) return false;
  out = static_cast<int32_t>(s);
  return true;
}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {
  const std::optional<std::string> text = ReadRegularFile(m_path, kMaxTextFileSize, &m_problem);
  if (text) parse(*text);
}

IniFile::IniFile(std::string path, const std::string& text) : m_path(std::move(path)) { parse(text); }

void IniFile::parse(const std::string& bytes) {
  std::string_view text = bytes;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    m_encoding = TextEncoding::Utf8Bom;
    text.remove_prefix(kUtf8Bom.size());
  }
  std::size_t start = 0;
  // A final line end adds no empty line, so saving with a line end after every line gives back a
  // file that ended in one.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_lines.push_back(std::move(line));
    start = end + 1;
  }
}

IniFile::Found IniFile::find(const std::string& section, const std::string& key) const {
  Found f;
  bool inside = false;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    std::string name, k, v;
    if (sectionName(m_lines[i], name)) {
      if (inside) break;  // the section's first occurrence is the one that counts
      inside = equalsNoCase(name, section);
      if (inside) f.sectionLine = i, f.sectionEnd = i + 1;
      continue;
    }
    if (!inside) continue;
    // The section ends after its last non-blank line, so a key added to it goes before the blank
    // lines that part it from the next section.
    if (!trim(m_lines[i]).empty()) f.sectionEnd = i + 1;
    // Only the first line of a key counts; later duplicates are left alone.
    if (f.keyLine == npos && keyOf(m_lines[i], k, v) && equalsNoCase(k, key)) f.keyLine = i;
  }
  return f;
}

std::string IniFile::decode(const std::string& bytes, bool* clean) const {
  // Otherwise the text is taken as UTF-8; bytes that are not valid UTF-8 go through ToValidUtf8,
  // and clean tells the caller whether the stored bytes were used unchanged.
  if (m_encoding == TextEncoding::Cp932) return SjisToUtf8(bytes, clean);
  const bool valid = IsValidUtf8(bytes);
  if (clean) *clean = valid;
  return valid ? bytes : ToValidUtf8(bytes);
}

// The value as stored: neither cut to kMaxText nor decoded.
std::string IniFile::ReadStoredBytes(const std::string& section, const std::string& key, const std::string& def) const {
  Found f = find(section, key);
  if (f.keyLine == npos) return def;
  std::string k, v;
  keyOf(m_lines[f.keyLine], k, v);
  return v;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  Found f = find(section, key);
  if (f.keyLine == npos) return def;
  std::string k, v;
  keyOf(m_lines[f.keyLine], k, v);
  if (v.size() > kMaxText)
    v = m_encoding == TextEncoding::Cp932 ? CutAtSjisCharacter(v.substr(0, kMaxText)) : cutUtf8(v, kMaxText);
  return decode(v);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  Found f = find(section, key);
  if (f.keyLine == npos) return def;
  int32_t v = 0;
  // Parsed from the decoded, cut text; a value that does not parse gives the default, as a missing
  // key does.
  return ParseIniInteger(ReadString(section, key, ""), v) ? v : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::useUtf8() {
  if (m_encoding == TextEncoding::Utf8Bom) return;
  // Every line is converted, so the whole file changes encoding at once.
  for (std::string& line : m_lines) line = SjisToUtf8(line);
  m_encoding = TextEncoding::Utf8Bom;
}

// True when the stored bytes are not clean text yet decode to exactly the value being written, so
// writing it would only swap the stored bytes for their repaired form.
bool IniFile::holdsUncleanly(const std::string& section, const std::string& key, const std::string& value) const {
  const Found f = find(encode(section), encode(key));
  if (f.keyLine == npos) return false;
  std::string k, v;
  keyOf(m_lines[f.keyLine], k, v);
  bool clean = true;
  return decode(v, &clean) == value && !clean;
}

std::string IniFile::encode(const std::string& text) const {
  return m_encoding == TextEncoding::Cp932 ? Utf8ToSjis(text) : text;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // A value with bytes that are no characters, written back as it was
  // read, keeps its line as it is.
  if (!holdsUncleanly(section, key, value)) {
    // A text code page 932 cannot write turns the whole file into UTF-8.
    if (m_encoding == TextEncoding::Cp932 && !(FitsCp932(section) && FitsCp932(key) && FitsCp932(value))) useUtf8();
    const Found f = find(encode(section), encode(key));
    if (f.keyLine != npos) {
      // Keep the key's own spelling as the file has it.
      std::string k, v;
      keyOf(m_lines[f.keyLine], k, v);
      m_lines[f.keyLine] = k + "=" + encode(value);
    } else if (f.sectionLine != npos) {
      m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(f.sectionEnd), encode(key + "=" + value));
    } else {
      // A new section goes at the end, parted from earlier text by one blank line.
      if (!m_lines.empty() && !trim(m_lines.back()).empty()) m_lines.emplace_back();
      m_lines.push_back(encode("[" + section + "]"));
      m_lines.push_back(encode(key + "=" + value));
    }
  }
  // The save happens even when the line was left as it was.
  if (m_holding)
    m_held = true;
  else
    save();
}

void IniFile::HoldWrites() { m_holding = true; }

void IniFile::SaveHeldWrites() {
  m_holding = false;
  // Saved only if some write came while holding.
  if (m_held) save();
  m_held = false;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::save() {
  // A file that is there but could not be read (too large, not a regular
  // file, unreadable) is never replaced by what little this object holds.
  if (!Usable()) throw IniWriteError(m_path);
  // Back to code page 932 when every line fits it again.
  if (m_encoding == TextEncoding::Utf8Bom &&
      std::all_of(m_lines.begin(), m_lines.end(), [](const std::string& line) { return FitsCp932(line); })) {
    for (std::string& line : m_lines) line = Utf8ToSjis(line);
    m_encoding = TextEncoding::Cp932;
  }
  std::string text = m_encoding == TextEncoding::Utf8Bom ? std::string(kUtf8Bom) : std::string();
  // Every line, the last one too, ends in CR LF.
  for (const std::string& line : m_lines) text += line + "\r\n";
  // A write-protected settings file stays unwritten even where its folder
  // would let a replacement in (the replacement refuses it).
  if (!ReplaceFileContents(m_path, text.data(), text.size())) throw IniWriteError(m_path);
}

}  // namespace tempoink
