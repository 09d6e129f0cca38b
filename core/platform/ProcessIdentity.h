// Which process is which, in a way that survives the reuse of process ids: the id and the
// start time the kernel gives it (clock ticks since boot).
#pragma once

#include <cstdint>
#include <optional>

namespace quillon {

struct ProcessIdentity {
    std::int64_t pid = 0;
    std::int64_t startTime = 0;
};

// The running program.
ProcessIdentity ThisProcess();

// The start time of process pid on this host; none when no such process runs.
std::optional<std::int64_t> ProcessStartTime(std::int64_t pid);

// True when the process still runs (same id, same start time).
bool ProcessRuns(const ProcessIdentity& process);

}  // namespace quillon
