/*
 * Runs a HotFolderWatcher on a thread that the constructor starts, and hands it the hot folder
 * list again whenever the list file's stamp changes and the list loads without error. stop_ is
 * shared between callers and the watcher's stop check. ended_ is set under mutex_ only after the
 * watcher's scope has closed, so WaitEnded reports true only once the watcher's cleanup has run.
 */
#include "core/hotfolders/HotFolderRunner.h"

#include <optional>
#include <vector>

#include "core/hotfolders/HotFolderList.h"
#include "core/hotfolders/HotFolderWatcher.h"

namespace quillon {

HotFolderRunner::HotFolderRunner(Folders folders)
    : thread_([this, f = std::move(folders)]() mutable { Run(std::move(f)); }) {}

HotFolderRunner::~HotFolderRunner() {
    Stop(2);
}

void HotFolderRunner::Run(Folders folders) {
    {
        const std::filesystem::path file = folders.userFolder / kHotFolderListName;
        HotFolderListStamp stamp(file);
        HotFolderWatcher watcher(std::move(folders), {}, {});
        // The first turn reads the list; a list that cannot be read keeps what runs until it
        // can.
        watcher.Run([this] { return stop_.load(); },
                    [&]() -> std::optional<std::vector<HotFolder>> {
                        if (!stamp.Changed()) return std::nullopt;
                        HotFolderListLoad load = LoadHotFolders(file);
                        if (!load.error.empty()) return std::nullopt;
                        return std::move(load.hotFolders);
                    });
    }
    // This is reached only after the block above has destroyed the watcher, so its claims have
    // been given back before ended_ turns true.
    const std::lock_guard lock(mutex_);
    ended_ = true;
    endedChanged_.notify_all();
}

void HotFolderRunner::RequestStop(int level) {
    int now = stop_.load();
    // This only raises stop_. The loop retries while another thread's lower value lands, and it
    // leaves a higher level alone: a request of 2 followed by one of 1 keeps 2.
    while (now < level && !stop_.compare_exchange_weak(now, level)) {
    }
}

bool HotFolderRunner::WaitEnded(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return endedChanged_.wait_for(lock, wait, [this] { return ended_; });
}

void HotFolderRunner::Stop(int level) {
    RequestStop(level);
    if (thread_.joinable()) thread_.join();
}

}  // namespace quillon
