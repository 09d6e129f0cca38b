// What tells that a file was saved again: its identity, size and modification time.
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

// Inode, size and modification time (to the nanosecond) as text; empty when nothing is there.
std::string FileStamp(const std::filesystem::path& path);

}  // namespace quillon
