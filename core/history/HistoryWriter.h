// Records jobs for a sending thread without making it wait on SQLite for each job. A commit
// costs more than writing a small file to a folder, so a commit at each job's start and end
// made recording most of the time of a send of small files. Here a thread of its own, with
// a connection of its own, writes the queued jobs many to a commit, and holds no transaction
// between commits, so other programs keep writing.
//
// The price, in a burst of quick jobs only: a job's row is written up to kGather after it
// started, so a program killed within that time leaves no row for that job; and a job that
// ends before its row is written gets one row with its end, never a running one. A job that
// starts after a pause (the first, or one after a slow job) still has its row before it goes
// on, so a send that hangs and is killed leaves its job to be marked interrupted.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/history/JobHistory.h"

namespace quillon {

class HistoryWriter {
public:
    // The longest a job of a burst waits for its row.
    static constexpr std::chrono::milliseconds kGather{20};

    // Writes into history, which outlives the writer and is not used elsewhere while a job
    // starts, and through another connection of its own.
    explicit HistoryWriter(JobHistory& history);
    // Writes what is queued, then stops.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // A job starts at time started (seconds since the epoch): the file at path (recorded
    // absolute, as the program's working folder makes it), and what the jobs of a send share
    // (queue, model, ticket, origin). Its number in this writer (1, 2, ...), for Opened, End
    // and Id.
    std::int64_t Start(std::shared_ptr<const JobRecord> shared, std::string path,
                       std::int64_t started);
    // The job's file as it was opened to be sent. A job's file that was not opened (refused,
    // failed) is described as it is when its row is written.
    void Opened(std::int64_t job, const struct stat& file);
    // The job ended at time ended (seconds since the epoch).
    void End(std::int64_t job, JobResult result, std::string message, std::int64_t bytes,
             std::int64_t ended);
    // The job's id in the history, waiting until its row is written; 0 when it could not be.
    std::int64_t Id(std::int64_t job);

private:
    struct Queued {
        std::int64_t job;
        // The job's start: what it shares with the send's other jobs; none for an end alone.
        std::shared_ptr<const JobRecord> shared;
        std::string file;
        std::int64_t started = 0;
        bool described = false;  // status holds the file's
        struct stat status {};
        bool ended = false;
        JobResult result = JobResult::Sent;
        std::string message;
        std::int64_t bytes = 0;
        std::int64_t endedAt = 0;
    };
    // The queued row of a job, while it is not taken to be written.
    Queued* Waiting(std::int64_t job);
    // The file of a job that was not opened, as it is now.
    static void Describe(Queued& q);
    // The row of a job, or the end of a job written before (id its row's id).
    static JobRecord RowOf(Queued& q, std::int64_t id);
    // Until the job's row is written (or could not be).
    void WaitForRow(std::unique_lock<std::mutex>& lock, std::int64_t job);
    void Run();

    JobHistory& history_;
    std::mutex mutex_;
    std::condition_variable wake_;     // work for the writing thread
    std::condition_variable written_;  // new ids
    std::vector<Queued> queue_;
    std::vector<std::int64_t> ids_;  // by job - 1: its id, 0 when not written, kPending
    bool hurry_ = false;             // someone waits for a row
    std::chrono::steady_clock::time_point lastStart_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace quillon
