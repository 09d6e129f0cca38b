// What the kernel says about watched folders: files closed after writing and files moved in
// (inotify), an event queue that overflowed, and a watched folder that went away. Where inotify
// cannot see changes made elsewhere (network file systems), the folder is polled instead.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quillon {

struct FolderEvent {
    int watch = -1;           // the watch it is for; -1 for an overflow
    std::string name;         // the file, empty for events of the folder itself
    bool overflow = false;    // events were lost: every folder must be listed again
    bool folderGone = false;  // the watched folder was removed, renamed or unmounted
};

class FolderEvents {
public:
    FolderEvents();
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // A watch on folder, or -1 (errno set).
    int Add(const std::string& folder);
    void Remove(int watch);
    // Waits up to timeout for events and gives those that came.
    std::vector<FolderEvent> Wait(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
};

// True when changes made on other machines would not be reported for folder (NFS, SMB, and
// other network or FUSE file systems): poll it.
bool NeedsPolling(const std::string& folder);

}  // namespace quillon
