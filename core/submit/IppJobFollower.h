// Follows up the history's open IPP jobs on a thread of its own, every few seconds, for as
// long as someone looks at them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/history/JobHistory.h"

namespace quillon {

class IppJobFollower {
public:
    static constexpr std::chrono::seconds kInterval{3};

    IppJobFollower() = default;
    ~IppJobFollower();
    IppJobFollower(const IppJobFollower&) = delete;
    IppJobFollower& operator=(const IppJobFollower&) = delete;

    // Starts following with a connection of its own to history; nothing when it runs already
    // or no connection can be opened.
    void Start(const JobHistory& history);
    // Ends the round under way at its next wait and joins the thread.
    void Stop();

private:
    void Run(std::unique_ptr<JobHistory> history);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace quillon
