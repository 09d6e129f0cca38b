// The program's own files (queue list, settings, tickets, descriptions) are read whole or line
// by line; a FIFO would hold the reader forever and a device such as /dev/zero never ends, so
// only regular files are read.
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

// True when something is at path (links followed) that is not a regular file. A missing path
// is not: its readers have their own answer to that.
bool IsPresentButNotAFile(const std::filesystem::path& path);

// "<what> <path> cannot be read: it is a folder or a device, not a file."
std::string NotAFileMessage(const std::string& what, const std::filesystem::path& path);

}  // namespace quillon
