#pragma once
// The desktop program's command line: a photo, and "/A" to stamp and save it
// unattended.

#include <string>
#include <vector>

namespace tempoink {

// The second argument, upper-cased, is exactly "/A".
bool IsUnattended(const std::vector<std::string>& args);

// Why the photo of an unattended run cannot be stamped: empty when path names
// a regular file (links followed) by a UTF-8 name; else a short reason.
std::string UnattendedPhotoProblem(const std::string& path);

}  // namespace tempoink
