// The small status file each running watcher keeps in the user folder, so that the window shows
// the state and counts of hot folders another program (the service) runs:
// HotFolderStatus/HOST-PID-START, one tab-separated line per hot folder: name, state
// (watching, paused, failing), files sent, files moved to the error folder, the reason of a
// failure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/hotfolders/HotFolder.h"

namespace quillon {

inline constexpr char kWatcherStatusFolder[] = "HotFolderStatus";

struct HotFolderStatus {
    std::string name;
    std::string state;  // "watching", "paused" or "failing"
    int sent = 0;
    int errors = 0;
    std::string reason;
    bool operator==(const HotFolderStatus&) const = default;
};

std::string FormatWatcherStatus(const std::vector<HotFolderStatus>& rows);
std::vector<HotFolderStatus> ParseWatcherStatus(const std::string& text);

// The rows of every watcher's status file whose watcher still runs (those of this host whose
// process is gone are left out; another host's are trusted).
std::vector<HotFolderStatus> ReadWatcherStatuses(const std::filesystem::path& userFolder);

// What the window says of one hot folder: its state ("paused" when the list holds it, else
// "failing: REASON" when a watcher fails it, else the first watcher's state, or "not watched"
// when none runs it) and its counts summed over the watchers.
struct HotFolderShownState {
    std::string state;
    int sent = 0;
    int errors = 0;
};
HotFolderShownState ShownState(const std::vector<HotFolderStatus>& rows, const HotFolder& hot);

}  // namespace quillon
