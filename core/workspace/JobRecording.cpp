#include "core/workspace/JobRecording.h"

#include <ctime>

#include "core/queues/PrintQueue.h"

namespace quillon {

const char* QueueKindName(int type) {
    switch (type) {
        case kQueueLpr:
            return "lpr";
        case kQueueFolder:
            return "folder";
        case kQueueIpp:
            return "ipp";
        default:
            return "raw";
    }
}

HistoryRecorder::HistoryRecorder(JobHistory& history, const CPrintQueue& queue,
                                 std::string ticketName, std::function<std::string()> ticketValues,
                                 std::string origin, std::string hotFolder)
    : history_(history), ticketValues_(std::move(ticketValues)), writer_(history) {
    common_.queue = queue.name;
    common_.kind = QueueKindName(queue.type);
    if (queue.type != kQueueFolder) {
        common_.address = FormatIpAddress(queue.ipAddress);
        common_.port = queue.port;
    }
    common_.destination = queue.queueOrFolder;
    common_.model = queue.model;
    common_.version = queue.version;
    common_.ticket = std::move(ticketName);
    common_.origin = std::move(origin);
    common_.hotFolder = std::move(hotFolder);
}

std::int64_t HistoryRecorder::Started(const std::string& path) {
    if (!shared_) {
        if (ticketValues_) common_.ticketValues = ticketValues_();
        shared_ = std::make_shared<const JobRecord>(std::move(common_));
    }
    return writer_.Start(shared_, path, static_cast<std::int64_t>(std::time(nullptr)));
}

void HistoryRecorder::Opened(std::int64_t job, const struct stat& file) {
    writer_.Opened(job, file);
}

void HistoryRecorder::Ended(std::int64_t job, JobResult result, const std::string& message,
                            std::int64_t bytes) {
    writer_.End(job, result, message, bytes, static_cast<std::int64_t>(std::time(nullptr)));
}

void HistoryRecorder::Finish(std::vector<FileJob>& jobs) {
    for (FileJob& job : jobs)
        job.id = writer_.Id(job.id);
}

void HistoryRecorder::PrinterJob(std::int64_t job, std::int64_t ippJobId,
                                 const std::string& state) {
    // IPP jobs are slow beside a commit, so waiting for the job's row costs nothing noticeable.
    if (const std::int64_t id = writer_.Id(job)) history_.SetPrinterJob(id, ippJobId, state);
}

}  // namespace quillon
