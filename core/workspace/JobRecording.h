// Records a send's jobs into the job history: the queue, model and ticket as they are when the
// send starts, and the ticket's values as its first job starts (after the editor's last edit
// reached the record), so that sending again uses the values of that day.
#pragma once

#include <functional>
#include <string>

#include "core/history/JobHistory.h"
#include "core/submit/JobRecorder.h"

namespace quillon {

struct CPrintQueue;

class HistoryRecorder : public IJobRecorder {
public:
    // ticketValues gives the ticket file's text; none without a ticket.
    HistoryRecorder(JobHistory& history, const CPrintQueue& queue, std::string ticketName,
                    std::function<std::string()> ticketValues, std::string origin);

    std::int64_t Started(const std::string& path) override;
    void Ended(std::int64_t id, JobResult result, const std::string& message,
               std::int64_t bytes) override;
    void PrinterJob(std::int64_t id, std::int64_t ippJobId, const std::string& state) override;

private:
    JobHistory& history_;
    JobRecord common_;
    std::function<std::string()> ticketValues_;
};

// "raw", "lpr", "folder", "ipp".
const char* QueueKindName(int type);

}  // namespace quillon
