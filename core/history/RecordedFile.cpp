/*
 * Decides whether a recorded job's file may be sent again. It takes a fresh lstat of the path and
 * compares it with the size, modification time, device and inode that DescribeFile stored in the
 * job. DescribeFile also fills a scratch record for the comparison, so both sides are derived
 * alike.
 */
#include "core/history/RecordedFile.h"

#include <cerrno>
#include <cstring>

namespace quillon {

RecordedFileCheck CheckRecordedFile(const JobRecord& job) {
    using State = RecordedFileCheck::State;
    const std::string id = std::to_string(job.id);
    struct stat st {};
    // lstat, not stat, so a path that became a symbolic link is seen as a link rather than
    // followed to its target.
    if (::lstat(job.file.c_str(), &st) != 0)
        return {State::Refused, "The file " + job.file + " of job " + id + " is gone (" +
                                    std::strerror(errno) + ")."};
    if (S_ISLNK(st.st_mode))
        return {State::Refused, "The file " + job.file + " of job " + id +
                                    " is now a symbolic link; it is not sent again."};
    if (!S_ISREG(st.st_mode))
        return {State::Refused, job.file + " of job " + id + " is no longer a file."};
    JobRecord now;
    DescribeFile(now, st);
    const bool same = now.size == job.size && now.mtimeNs == job.mtimeNs &&
                      now.device == job.device && now.inode == job.inode;
    if (same) return {};
    return {State::Changed, "The file " + job.file + " changed since job " + id +
                                " was sent (its size, modification time or identity differ)."};
}

void DescribeFile(JobRecord& job, const struct stat& file) {
    job.size = file.st_size;
    // Seconds and nanoseconds become one count, so 5 s and 250 ns give 5000000250.
    job.mtimeNs =
        static_cast<std::int64_t>(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec;
    job.device = static_cast<std::int64_t>(file.st_dev);
    job.inode = static_cast<std::int64_t>(file.st_ino);
}

}  // namespace quillon
