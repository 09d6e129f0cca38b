/*
 * Maps JobResult values to the words stored in the result column and back, by position in one
 * table. Also decides whether an IPP job's printer state may still change.
 */
#include "core/history/JobRecord.h"

#include <iterator>

namespace quillon {

namespace {

constexpr const char* kNames[] = {"sent",      "failed",  "refused",
                                  "cancelled", "aborted", "interrupted"};

}  // namespace

// The table is indexed by the enum's value, so its order must follow JobResult's.
const char* ResultName(JobResult result) {
    return kNames[static_cast<int>(result)];
}

std::optional<JobResult> ParseResult(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<JobResult>(i);
    return std::nullopt;
}

bool PrinterJobMayChange(const JobRecord& job) {
    const std::string& s = job.printerJobState;
    return job.kind == "ipp" && job.printerJobId > 0 && s != "completed" && s != "canceled" &&
           s != "aborted" && s != kPrinterJobNotFound;
}

}  // namespace quillon
