/*
 * Reads a process's start time from the Linux proc file system. The pair of id and start time then
 * tells whether a recorded process is still the same running one.
 */
#include "core/platform/ProcessIdentity.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace quillon {

std::optional<std::int64_t> ProcessStartTime(std::int64_t pid) {
    if (pid <= 0) return std::nullopt;
    // A process that does not exist has no stat file, so the open fails and none is returned.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces and parentheses: count from its last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Fields 3 .. 21, then the start time (field 22).
    for (int i = 3; i <= 21; ++i)
        if (!(fields >> field)) return std::nullopt;
    std::int64_t start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

ProcessIdentity ThisProcess() {
    // When the start time cannot be read, 0 is recorded as this process's start time.
    return {::getpid(), ProcessStartTime(::getpid()).value_or(0)};
}

bool ProcessRuns(const ProcessIdentity& process) {
    const auto start = ProcessStartTime(process.pid);
    // A vanished process and a reused id with another start time both give false.
    return start && *start == process.startTime;
}

}  // namespace quillon
