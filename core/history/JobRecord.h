// One file's job as the history keeps it, and the words for how it ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

enum class JobResult { Sent, Failed, Refused, Cancelled, Aborted, Interrupted };

// "sent", "failed", "refused", "cancelled", "aborted", "interrupted".
const char* ResultName(JobResult result);
std::optional<JobResult> ParseResult(std::string_view name);

struct JobRecord {
    std::int64_t id = 0;
    // The queue and a snapshot of its destination.
    std::string queue;
    std::string kind;  // "raw", "lpr", "folder"
    std::string address;
    int port = 0;
    std::string destination;  // the LPR queue or the output folder
    std::string model;
    std::string version;
    std::string ticket;        // empty without a ticket
    std::string ticketValues;  // the ticket's field lines as a ticket file holds them
    std::string file;          // where the file is now (it may have been moved since)
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
    std::int64_t device = 0;
    std::int64_t inode = 0;
    std::int64_t started = 0;  // seconds since the epoch
    std::int64_t ended = 0;    // 0 while the job runs
    std::int64_t bytes = 0;    // what the printer took, header and trailer included
    std::string result;        // a ResultName; empty while the job runs
    std::string message;
    std::string origin;     // "window", "cli", "hotfolder"
    std::string hotFolder;  // the hot folder's name when origin is "hotfolder"
    std::string movedTo;    // where the file went after the job (a hot folder's archive or error
                            // folder); empty when it stayed or was deleted
    std::string user;
    std::string host;
    std::int64_t pid = 0;
    std::int64_t processStart = 0;
    // IPP: the printer's job-id (0 when none) and the last job-state seen ("completed").
    std::int64_t printerJobId = 0;
    std::string printerJobState;
};

// The printer state of a job its printer no longer knows (it answered client-error-not-found).
inline constexpr char kPrinterJobNotFound[] = "not-found";

// An IPP job the printer may still change: it has a job id and is not completed, canceled,
// aborted or no longer known to the printer.
bool PrinterJobMayChange(const JobRecord& job);

}  // namespace quillon
