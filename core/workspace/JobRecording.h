// Records a send's jobs into the job history: the queue, model and ticket as they are when the
// send starts, and the ticket's values as its first job starts (after the editor's last edit
// reached the record), so that sending again uses the values of that day. The rows are written
// by a thread of their own while the send goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/history/HistoryWriter.h"
#include "core/history/JobHistory.h"
#include "core/submit/JobRecorder.h"
#include "core/submit/SubmitDriver.h"

namespace quillon {

struct CPrintQueue;

class HistoryRecorder : public IJobRecorder {
public:
    // ticketValues gives the ticket file's text; none without a ticket.
    HistoryRecorder(JobHistory& history, const CPrintQueue& queue, std::string ticketName,
                    std::function<std::string()> ticketValues, std::string origin,
                    std::string hotFolder = {});

    std::int64_t Started(const std::string& path) override;
    void Opened(std::int64_t job, const struct stat& file) override;
    void Ended(std::int64_t job, JobResult result, const std::string& message,
               std::int64_t bytes) override;
    void PrinterJob(std::int64_t job, std::int64_t ippJobId, const std::string& state) override;
    // Waits until the rows of the jobs are written and gives each job its id in the history
    // (0 when its row could not be written).
    void Finish(std::vector<FileJob>& jobs);

private:
    JobHistory& history_;  // the sending thread's connection, which the writer also uses
    JobRecord common_;
    std::function<std::string()> ticketValues_;
    std::shared_ptr<const JobRecord> shared_;  // common_ with the ticket's values, once known
    HistoryWriter writer_;
};

// "raw", "lpr", "folder", "ipp".
const char* QueueKindName(int type);

}  // namespace quillon
