// Moving a hot folder's files: into a folder under a name not taken yet (" (2)", " (3)" ...
// before the extension, as output folders name their files), across file systems by a synced
// copy, and the reason file written beside a refused one.
#pragma once

#include <string>

namespace quillon {

struct MoveResult {
    std::string path;   // where the file is now
    std::string error;  // empty on success; the file is then where it was
    explicit operator bool() const { return error.empty(); }
};

// Moves from into folder (created when missing) as name, or the first free "name (N)".
MoveResult MoveIntoFolder(const std::string& from, const std::string& folder,
                          const std::string& name);

// NAME.reason.txt beside the file at path: the time, the queue and the message, one per line.
// The error text, empty on success.
std::string WriteReasonFile(const std::string& path, const std::string& queue,
                            const std::string& message);

}  // namespace quillon
