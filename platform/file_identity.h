#pragma once
// Telling whether two spellings name the same folder or file on disk.

#include <string>

namespace tempoink {

// The two folders are the same directory: relative or absolute, ".", "..",
// doubled or trailing separators and symbolic links all resolved. An empty
// folder is the current one. False when either cannot be found.
bool SameDirectory(const std::string& a, const std::string& b);

// What is at a path (links followed).
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// One spelling for a file path: its folder resolved to an absolute path
// without links, then its name. A path whose folder cannot be resolved is
// returned as given.
std::string FileKey(const std::string& path);

}  // namespace tempoink
