// Runs every hot folder of the list on a thread of its own, as the window does while it is
// open, taking up changes of the list as they are saved. The watcher, with its own workspace,
// lives in that thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/platform/Folders.h"

namespace quillon {

class HotFolderRunner {
public:
    // Starts at once.
    explicit HotFolderRunner(Folders folders);
    // Stop(2).
    ~HotFolderRunner();
    HotFolderRunner(const HotFolderRunner&) = delete;
    HotFolderRunner& operator=(const HotFolderRunner&) = delete;

    // Asks the watcher to end: 1 lets the file being sent finish, 2 aborts it. A lower level
    // than one asked before changes nothing.
    void RequestStop(int level);
    // True once the watcher has ended (its claims given back, its status file removed), waiting
    // up to wait for it.
    bool WaitEnded(std::chrono::milliseconds wait);
    // RequestStop(level) and waits until the watcher has ended.
    void Stop(int level);

private:
    void Run(Folders folders);

    std::atomic<int> stop_{0};
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
    std::thread thread_;
};

}  // namespace quillon
