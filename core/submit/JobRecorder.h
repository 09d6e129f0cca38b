// Where a submission records each file's job as it starts and ends; the workspace records into
// the job history.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/history/JobRecord.h"

namespace quillon {

class IJobRecorder {
public:
    virtual ~IJobRecorder() = default;
    // A file's job starts; the recorder's number for it, or 0 when it is not recorded.
    virtual std::int64_t Started(const std::string& path) = 0;
    // The job's file was opened to be sent; file is what it was then.
    virtual void Opened(std::int64_t /*job*/, const struct stat& /*file*/) {}
    // The job ended; bytes is what the printer took, header and trailer included.
    virtual void Ended(std::int64_t job, JobResult result, const std::string& message,
                       std::int64_t bytes) = 0;
    // An IPP printer holds the job under ippJobId; state is its last known job-state.
    virtual void PrinterJob(std::int64_t, std::int64_t, const std::string&) {}
};

}  // namespace quillon
