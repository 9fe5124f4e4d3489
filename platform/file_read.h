#pragma once
// Reading files that come from outside: only regular files are opened (a
// pipe or a device named like a photo must never block or flood a read), and
// every read is bounded by the size its format allows.

#include <cstddef>
#include <optional>
#include <string>

namespace tempoink {

// Opens a regular file for reading; -1 when there is none at path or it is of
// another kind (errno EINVAL then). The kind is checked before the open, and
// the open itself cannot block.
int OpenRegularFile(const std::string& path);

enum class ReadProblem { None, Missing, NotRegular, TooLarge, Unreadable };
// In words, for messages on standard error.
std::string ReadProblemText(ReadProblem problem);

// The whole content of a regular file of at most `limit` bytes; nothing when
// it is missing, of another kind, larger or unreadable (the reason in
// `problem` when given).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit, ReadProblem* problem = nullptr);

// The first bytes of a regular file, at most `limit` of them (a larger file
// is not refused, only read in part).
std::optional<std::string> ReadRegularFileStart(const std::string& path, std::size_t limit,
                                                ReadProblem* problem = nullptr);

// Text files the program reads whole: settings, comment lists, the read-me.
inline constexpr std::size_t kMaxTextFileSize = std::size_t{4} << 20;

}  // namespace tempoink
