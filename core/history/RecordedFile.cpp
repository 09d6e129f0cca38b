#include "core/history/RecordedFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quillon {

RecordedFileCheck CheckRecordedFile(const JobRecord& job) {
    using State = RecordedFileCheck::State;
    const std::string id = std::to_string(job.id);
    struct stat st {};
    if (::lstat(job.file.c_str(), &st) != 0)
        return {State::Refused, "The file " + job.file + " of job " + id + " is gone (" +
                                    std::strerror(errno) + ")."};
    if (S_ISLNK(st.st_mode))
        return {State::Refused, "The file " + job.file + " of job " + id +
                                    " is now a symbolic link; it is not sent again."};
    if (!S_ISREG(st.st_mode))
        return {State::Refused, job.file + " of job " + id + " is no longer a file."};
    const std::int64_t mtimeNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    const bool same = st.st_size == job.size && mtimeNs == job.mtimeNs &&
                      static_cast<std::int64_t>(st.st_dev) == job.device &&
                      static_cast<std::int64_t>(st.st_ino) == job.inode;
    if (same) return {};
    return {State::Changed, "The file " + job.file + " changed since job " + id +
                                " was sent (its size, modification time or identity differ)."};
}

}  // namespace quillon
