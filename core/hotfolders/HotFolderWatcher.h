// Runs hot folders: waits until a file is whole (its size and time unchanged over the settle
// time), claims it by renaming it into this watcher's processing folder inside the hot folder
// (one per watcher, held with a lock while it runs, so two watchers never send one file),
// sends it through the workspace's one send path, then archives or deletes it; a file refused
// for a reason of its own goes to the error folder with a reason file. A destination that fails
// keeps the files and puts the hot folder in a failing state, retried with back-off. Claims of
// a watcher that is gone are taken over: files whose job was sent are archived, the others sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/history/JobHistory.h"
#include "core/hotfolders/FolderEvents.h"
#include "core/hotfolders/HotFolder.h"
#include "core/platform/FileLock.h"
#include "core/platform/Folders.h"
#include "core/submit/SubmitDriver.h"

namespace quillon {

// What a watcher tells its front end.
struct WatchReports {
    // A file's job ended (or the file went to the error folder unread, with id 0); path is where
    // the file was dropped.
    std::function<void(const HotFolder& hot, const FileJob& job)> job;
    // The hot folder fails for reason, or (empty reason) watches again.
    std::function<void(const HotFolder& hot, const std::string& reason)> state;
};

// How many files a hot folder handled and whether it fails.
struct HotFolderCounts {
    int sent = 0;
    int errors = 0;       // moved to the error folder
    std::string failing;  // empty while it works
};

struct HotFolderSender;

class HotFolderWatcher {
public:
    using Clock = std::chrono::steady_clock;
    // Stop level asked between steps: 0 go on, 1 finish the file being sent and end, 2 abort it.
    using StopLevel = std::function<int()>;

    HotFolderWatcher(Folders folders, std::vector<HotFolder> hotFolders, WatchReports reports);
    // Gives claimed files that were not sent back to their hot folder and ends the claims.
    ~HotFolderWatcher();
    HotFolderWatcher(const HotFolderWatcher&) = delete;
    HotFolderWatcher& operator=(const HotFolderWatcher&) = delete;

    // Gives the hot folders to run when their list changed since the last call, else none.
    using ListChanges = std::function<std::optional<std::vector<HotFolder>>()>;

    // Watches until stop asks to end, taking up changes of the list as they come.
    void Run(const StopLevel& stop, const ListChanges& changes = {});
    // Runs these hot folders from now on: one whose settings are unchanged goes on as it was;
    // one that changed or went gives its claimed files back first.
    void Reconfigure(std::vector<HotFolder> hotFolders);
    // Handles the files there now, waiting out the settle time once. True when no hot folder
    // failed.
    bool RunOnce(const StopLevel& stop);

    // The processing folder of this watcher inside folder.
    std::string ProcessingFolder(const std::string& folder) const;
    // Where a processing folder keeps the files that were sent, until they are archived.
    static std::string SentFolder(const std::string& processingFolder);
    HotFolderCounts Counts(const std::string& name) const;
    // Files seen and waiting for their settle time (tests).
    std::size_t Waiting(const std::string& name) const;
    // One turn of Run: reads events, lists folders that need it, sends what is ready; waits up
    // to wait for events first.
    void Step(const StopLevel& stop, std::chrono::milliseconds wait);

private:
    struct Seen {
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        Clock::time_point since;
    };
    struct Claim {
        std::string processing;  // where it is now
        std::string dropped;     // where it was dropped
    };
    struct Watched {
        HotFolder config;
        std::optional<FileLock> lock;  // held while the processing folder is ours
        int watch = -1;
        bool polled = false;
        bool started = false;
        bool scan = true;
        Clock::time_point nextPoll{};
        std::map<std::string, Seen> seen;
        std::vector<Claim> claims;  // claimed, not yet handled
        std::string failing;
        Clock::time_point retryAt{};
        std::chrono::milliseconds backoff{0};
        int sent = 0;
        int errors = 0;
        int faults = 0;  // failures so far, to tell whether a step added one
        std::shared_ptr<HotFolderSender> sender;
    };

    bool Start(Watched& w);
    void Scan(Watched& w);
    void Observe(Watched& w, const std::string& name);
    // When the seen files are due to be sent together: the settle time of the first one to
    // settle ends, and of those that settle soon after it.
    Clock::time_point BatchDue(const Watched& w) const;
    // The seen files whose settle time passed unchanged, once the batch is due; changed ones
    // wait again.
    std::vector<std::string> Settled(Watched& w, Clock::time_point now);
    bool HoldProcessingFolder(Watched& w);
    void ClaimFile(Watched& w, const std::string& name);
    // A file renamed into the processing folder is sent only when it is the regular file seen
    // before (before: its lstat then); anything else goes to the error folder unread.
    void CheckClaimed(Watched& w, const Claim& claim, const struct stat& before);
    void Recover(Watched& w);
    // Sends the claims; false when the hot folder failed.
    bool SendClaims(Watched& w, const StopLevel& stop);
    void Archive(Watched& w, const Claim& claim, std::int64_t job,
                 std::vector<std::pair<std::int64_t, std::string>>& moves);
    void Refuse(Watched& w, const Claim& claim, const std::string& reason, std::int64_t job,
                std::vector<std::pair<std::int64_t, std::string>>& moves);
    void Fail(Watched& w, const std::string& reason);
    void Recovered(Watched& w);
    void GiveBack(Watched& w);
    Clock::time_point NextDue(Clock::time_point now) const;
    JobHistory* History();
    // Rewrites this watcher's status file when a state or count changed since.
    void WriteStatus();

    Folders folders_;
    WatchReports reports_;
    std::vector<Watched> watched_;
    FolderEvents events_;
    std::string processingName_;
    std::filesystem::path statusFile_;
    std::string statusWritten_;
    std::unique_ptr<JobHistory> history_;
    bool historyTried_ = false;
};

}  // namespace quillon
