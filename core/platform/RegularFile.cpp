/*
 * Tells a path that is present but not a regular file, links followed, and words the message for
 * it.
 */
#include "core/platform/RegularFile.h"

#include <system_error>

namespace quillon {

bool IsPresentButNotAFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload never throws; a failed status does not count as existing, so the
    // result is false.
    const auto status = std::filesystem::status(path, ec);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

std::string NotAFileMessage(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + " cannot be read: it is a folder or a device, not a file.";
}

}  // namespace quillon
