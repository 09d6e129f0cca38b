/*
 * Turns stat, with links followed, into text: inode 12, size 300 and a modification time of 5 s 7
 * ns give "12,300,5.7"; a failed stat gives empty text.
 */
#include "core/platform/FileStamp.h"

#include <sys/stat.h>

namespace quillon {

std::string FileStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_ino) + "," + std::to_string(st.st_size) + "," +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace quillon
