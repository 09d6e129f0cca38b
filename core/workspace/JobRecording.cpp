#include "core/workspace/JobRecording.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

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
                                 std::string origin)
    : history_(history), ticketValues_(std::move(ticketValues)) {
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
}

std::int64_t HistoryRecorder::Started(const std::string& path) {
    if (ticketValues_) {
        common_.ticketValues = ticketValues_();
        ticketValues_ = nullptr;
    }
    JobRecord record = common_;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    record.file = ec ? path : absolute.lexically_normal().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        record.size = st.st_size;
        record.mtimeNs =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        record.device = static_cast<std::int64_t>(st.st_dev);
        record.inode = static_cast<std::int64_t>(st.st_ino);
    }
    return history_.Start(std::move(record));
}

void HistoryRecorder::Ended(std::int64_t id, JobResult result, const std::string& message,
                            std::int64_t bytes) {
    history_.Complete(id, result, message, bytes);
}

void HistoryRecorder::PrinterJob(std::int64_t id, std::int64_t ippJobId, const std::string& state) {
    history_.SetPrinterJob(id, ippJobId, state);
}

}  // namespace quillon
