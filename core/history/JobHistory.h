// The job history: History.sqlite in the user folder, one row per file handled. Any number of
// programs write it at once (WAL, a busy timeout); a damaged file is kept aside and a new one
// started, so the history never stops a send.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/history/JobRecord.h"
#include "core/history/Sqlite.h"
#include "core/platform/MessageSink.h"
#include "core/platform/ProcessIdentity.h"

namespace quillon {

inline constexpr char kHistoryFileName[] = "History.sqlite";
// The schema version this program writes; older files are brought up to it when opened.
inline constexpr int kHistorySchemaVersion = 3;

struct HistoryLimits {
    int days = 90;          // rows that started longer ago are pruned
    int maxJobs = 100'000;  // only the newest rows are kept
};

struct HistoryFilter {
    std::string queue;           // empty: every queue
    std::string result;          // empty: every result
    std::int64_t sinceTime = 0;  // seconds since the epoch; rows that started before are left out
    // Only rows whose file, queue, ticket or message holds this text (ASCII letters of either
    // case); empty: every row.
    std::string text;
    std::int64_t beforeId = 0;  // only rows older than this id (the next page); 0: from the newest
    std::int64_t afterId = 0;   // only rows newer than this id (the jobs since)
    int limit = 100;            // at most this many, newest first
};

// Changes whenever a job is written, by this program or another; cheap to ask for (no read of
// the file), so that a window can poll it.
struct HistoryStamp {
    std::int64_t others = 0;  // PRAGMA data_version: commits of other connections
    std::int64_t own = 0;     // rows this connection changed
    bool operator==(const HistoryStamp&) const = default;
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
    // Another connection to this history, for a thread of its own; none when it cannot be
    // opened.
    std::unique_ptr<JobHistory> Connect() const;

    // A file's job starts; id, started, result and ended are filled here. Its id, or 0 when it
    // could not be written.
    std::int64_t Start(JobRecord record);
    // The job ended: result, message and bytes the printer took.
    bool Complete(std::int64_t id, JobResult result, const std::string& message,
                  std::int64_t bytes);
    // Writes many jobs with one commit. A row with id 0 is a job that started, written as it
    // is (with its end when it has a result), and gets its id; a row with an id is the end of
    // that job (result, message, bytes, ended). A row that cannot be written costs only
    // itself: a new one keeps id 0, an ended one stays running.
    void Write(std::vector<JobRecord>& rows);
    // An IPP printer holds the job under printerJobId, last seen in job-state state.
    bool SetPrinterJob(std::int64_t id, std::int64_t printerJobId, const std::string& state);
    // Rows left running by programs of this host that no longer run become interrupted. The
    // number of rows marked.
    int MarkInterrupted();
    // Drops the rows that started before now - days, then all but the newest maxJobs. The
    // number of rows dropped.
    int Prune(const HistoryLimits& limits, std::int64_t now);

    std::optional<JobRecord> Find(std::int64_t id);
    // The newest job of the file at that path, as it was sent.
    std::optional<JobRecord> LastJobOfFile(const std::string& file);
    // Where the files of jobs went after them (id, path), in one transaction.
    bool RecordMoves(const std::vector<std::pair<std::int64_t, std::string>>& moves);
    // Newest first.
    std::vector<JobRecord> List(const HistoryFilter& filter);
    // The newest limit jobs whose printer may still change them (PrinterJobMayChange), newest
    // first.
    std::vector<JobRecord> OpenPrinterJobs(int limit = 100);
    // The queue names of the recorded jobs, sorted.
    std::vector<std::string> QueueNames();
    HistoryStamp Stamp();

    const std::filesystem::path& File() const { return file_; }

private:
    JobHistory(sqlite3* db, std::filesystem::path file, ProcessIdentity self, std::string user,
               std::string host);
    bool Insert(JobRecord& row);
    bool End(const JobRecord& row);

    sqlite3* db_;
    std::filesystem::path file_;
    // Who writes, asked once; and the statements of every job, prepared once.
    ProcessIdentity self_;
    std::string user_;
    std::string host_;
    Statement insert_;
    Statement complete_;
    std::unique_ptr<Statement> dataVersion_;  // prepared on the first Stamp()
};

}  // namespace quillon
