// Whether the file of a recorded job can be sent again: still there, no symbolic link, and
// the same file (size, modification time, device and inode); a changed one only when the
// person says so.
#pragma once

#include <sys/stat.h>

#include <string>

#include "core/history/JobRecord.h"

namespace quillon {

struct RecordedFileCheck {
    enum class State { Same, Changed, Refused };  // Refused: gone, a link or no file
    State state = State::Same;
    std::string problem;  // why not, for Changed and Refused
};

RecordedFileCheck CheckRecordedFile(const JobRecord& job);

// Records the file's size, modification time, device and inode in job.
void DescribeFile(JobRecord& job, const struct stat& file);

}  // namespace quillon
