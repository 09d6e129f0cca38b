// The job history: History.sqlite in the user folder, one row per file handled. Any number of
// programs write it at once (WAL, a busy timeout); a damaged file is kept aside and a new one
// started, so the history never stops a send.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/history/JobRecord.h"
#include "core/history/Sqlite.h"
#include "core/platform/MessageSink.h"
#include "core/platform/ProcessIdentity.h"

namespace quillon {

inline constexpr char kHistoryFileName[] = "History.sqlite";
// The schema version this program writes; older files are brought up to it when opened.
inline constexpr int kHistorySchemaVersion = 2;

struct HistoryLimits {
    int days = 90;          // rows that started longer ago are pruned
    int maxJobs = 100'000;  // only the newest rows are kept
};

struct HistoryFilter {
    std::string queue;           // empty: every queue
    std::string result;          // empty: every result
    std::int64_t sinceTime = 0;  // seconds since the epoch; rows that started before are left out
    int limit = 100;             // at most this many, newest first
};

class JobHistory {
public:
    ~JobHistory();
    JobHistory(const JobHistory&) = delete;
    JobHistory& operator=(const JobHistory&) = delete;

    // Opens file, creating it or bringing its schema up to date. A file that is not a history
    // or is damaged is renamed to <file>.damaged and a new one started, after one warning. None,
    // after one warning, when no history can be used (no permission, a newer schema).
    static std::unique_ptr<JobHistory> Open(const std::filesystem::path& file,
                                            const MessageSink& sink);

    // A file's job starts; id, started, result and ended are filled here. Its id, or 0 when it
    // could not be written.
    std::int64_t Start(JobRecord record);
    // The job ended: result, message and bytes the printer took.
    bool Complete(std::int64_t id, JobResult result, const std::string& message,
                  std::int64_t bytes);
    // An IPP printer holds the job under printerJobId, last seen in job-state state.
    bool SetPrinterJob(std::int64_t id, std::int64_t printerJobId, const std::string& state);
    // Rows left running by programs of this host that no longer run become interrupted. The
    // number of rows marked.
    int MarkInterrupted();
    // Drops the rows that started before now - days, then all but the newest maxJobs. The
    // number of rows dropped.
    int Prune(const HistoryLimits& limits, std::int64_t now);

    std::optional<JobRecord> Find(std::int64_t id);
    // Newest first.
    std::vector<JobRecord> List(const HistoryFilter& filter);

    const std::filesystem::path& File() const { return file_; }

private:
    JobHistory(sqlite3* db, std::filesystem::path file);

    sqlite3* db_;
    std::filesystem::path file_;
    // Who writes, asked once; and the statements of every job, prepared once.
    ProcessIdentity self_;
    std::string user_;
    std::string host_;
    Statement insert_;
    Statement complete_;
};

}  // namespace quillon
