/*
 * Runs FollowUpIppJobs on a worker thread that owns its own history connection: one round whenever
 * open printer jobs exist, then a wait of kInterval. Stop sets stop_ under the mutex and notifies,
 * which ends both the wait and, through the stop callback, a round in progress.
 */
#include "core/submit/IppJobFollower.h"

#include "core/submit/IppJobFollowUp.h"

namespace quillon {

IppJobFollower::~IppJobFollower() {
    Stop();
}

void IppJobFollower::Start(const JobHistory& history) {
    if (thread_.joinable()) return;
    std::unique_ptr<JobHistory> own = history.Connect();
    if (!own) return;
    stop_ = false;
    thread_ = std::thread(&IppJobFollower::Run, this, std::move(own));
}

void IppJobFollower::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void IppJobFollower::Run(std::unique_ptr<JobHistory> history) {
    const auto stopped = [this] {
        std::lock_guard lock(mutex_);
        return stop_;
    };
    while (!stopped()) {
        if (!history->OpenPrinterJobs(1).empty()) FollowUpIppJobs(*history, stopped);
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kInterval, [this] { return stop_; });
    }
}

}  // namespace quillon
