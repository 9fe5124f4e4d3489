#pragma once
// Key-by-key access to a Windows-style INI file.
//
// The file is kept as its lines: a read looks one key up, a write replaces or
// adds that one key and saves the file at once, so every other line (comments,
// unknown sections and keys, stray text) survives untouched. Section and key
// names match without regard to ASCII letter case. Values are UTF-8 text;
// the file is code page 932, or UTF-8 behind a byte-order mark once it holds
// a character that code page 932 cannot write (platform/text_encoding.h).
// Lines that no write touches keep their bytes, even bytes that are no
// character of the file's encoding, as long as the file keeps its encoding.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/text_encoding.h"

namespace tempoink {

class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& path) : std::runtime_error(path), m_path(path) {}
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

class IniFile {
 public:
  // Reads the file if it exists; a missing or unreadable file reads as empty.
  // Only a regular file of at most kMaxTextFileSize bytes is read.
  explicit IniFile(std::string path);
  // The lines of `text`, to be saved at path.
  IniFile(std::string path, const std::string& text);

  const std::string& path() const { return m_path; }
  // The file is missing (and can be made) or was read whole. A file that is
  // there but was not read is never written over.
  bool Usable() const { return m_problem == ReadProblem::None || m_problem == ReadProblem::Missing; }
  ReadProblem Problem() const { return m_problem; }

  // A read returns the default when the section or key is missing. Texts are
  // cut to kMaxText bytes of the file (never inside a character), as the
  // platform's profile reader did, and come out as UTF-8: a byte that is no
  // character of the file's encoding as U+FFFD.
  static constexpr std::size_t kMaxText = 2047;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // The value's bytes as the file holds them, uncut and undecoded (a
  // folder's name an older version stored as the disk spells it).
  std::string ReadStoredBytes(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // A write changes one key and saves the whole file; throws IniWriteError
  // (with the file's path) when the file cannot be written. A key whose
  // bytes are no characters keeps them when it is written back with the
  // value it was read as. The file is saved in code page 932 when every
  // line fits it, else as UTF-8 with the mark.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes that follow change the keys in memory only, until
  // SaveHeldWrites saves the file once (throwing IniWriteError as a write
  // would): the settings written at the end of a run land in one piece.
  void HoldWrites();
  void SaveHeldWrites();

  // The encoding the file was read in, or that the writes so far need.
  TextEncoding Encoding() const { return m_encoding; }

 private:
  struct Found {
    std::size_t sectionLine = npos;  // index of the section header line
    std::size_t keyLine = npos;      // index of the key's line
    std::size_t sectionEnd = npos;   // index after the section's last non-blank line
  };
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  void parse(const std::string& text);
  Found find(const std::string& section, const std::string& key) const;
  std::string decode(const std::string& bytes, bool* clean = nullptr) const;
  std::string encode(const std::string& text) const;
  bool holdsUncleanly(const std::string& section, const std::string& key, const std::string& value) const;
  void useUtf8();
  void save();

  std::string m_path;
  // The lines as the file holds them, in m_encoding.
  std::vector<std::string> m_lines;
  TextEncoding m_encoding = TextEncoding::Cp932;
  ReadProblem m_problem = ReadProblem::None;
  bool m_holding = false;
  bool m_held = false;
};

// Integer text as the profile reader takes it: optional sign and decimal
// digits, or hexadecimal after "0x", "0X" or "$". Anything else is not a number.
bool ParseIniInteger(const std::string& text, int32_t& out);

}  // namespace tempoink
