// What one submission works with: the queue, the model attached for it, the ticket editor's
// commit, where sniffers come from, and the values that outlive a submission (the LPR job
// numbers, DontShowErrors and the transfer timeouts). The workspace fills it for every sender.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/TransferTimeouts.h"

namespace quillon {

struct CPrintQueue;
class ModelBinding;
class IJobRecorder;
struct FileJob;

struct SubmitState {
    const CPrintQueue* currentQueue = nullptr;  // none: nothing is sent
    ModelBinding* model = nullptr;              // the queue's model; none when not attached
    std::function<void()> commitToRecord;  // the ticket editor's CommitToRecord, when there is one
    std::filesystem::path sniffersFolder;  // where sniffer plug-ins are loaded from
    // Gives the number (0 .. 999) of each LPR job as it starts; none: every job is number 0.
    std::function<int()> takeLprJobNumber;
    bool dontShowErrors = false;  // the "Files not processed" window is not shown
    TransferTimeouts timeouts;    // how long a transfer waits on a printer
    // IPP: each file is followed until its job ends.
    bool waitForJobs = false;
    // IPP: how long a job may take to end, and a printer stay busy with an earlier job, before
    // the file fails.
    std::chrono::milliseconds waitTimeout{std::chrono::hours(1)};
    // ipps: where printers' certificates are kept once first seen; none: not compared.
    std::filesystem::path ippTrustFolder;
    IJobRecorder* recorder = nullptr;  // none: the jobs are not recorded
    // Told as each file's job ends, before the next file goes.
    std::function<void(const FileJob&)> jobEnded;
    // Files chosen before the send (the command line's, dropped on the window, or a job sent
    // again), in order; none: the person chooses them when the send starts.
    std::vector<std::string> files;
};

}  // namespace quillon
