/*
 * Wraps one inotify descriptor shared by all watches. Add and Remove manage watches on folders.
 * Wait polls the descriptor, drains every pending event and turns each into a FolderEvent: a new
 * or finished file, a lost-events overflow, or a folder that went away. NeedsPolling marks folders
 * on the listed file system types for listing on a timer instead.
 */
#include "core/hotfolders/FolderEvents.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillon {

// Non-blocking, so Wait's read loop stops once the queue is drained; fd_ stays -1 if inotify
// cannot be had.
FolderEvents::FolderEvents() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderEvents::~FolderEvents() {
    if (fd_ >= 0) ::close(fd_);
}

int FolderEvents::Add(const std::string& folder) {
    if (fd_ < 0) return -1;
    return ::inotify_add_watch(
        fd_, folder.c_str(),
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

void FolderEvents::Remove(int watch) {
    if (fd_ >= 0 && watch >= 0) ::inotify_rm_watch(fd_, watch);
}

std::vector<FolderEvent> FolderEvents::Wait(std::chrono::milliseconds timeout) {
    std::vector<FolderEvent> events;
    if (fd_ < 0) {
        ::usleep(static_cast<useconds_t>(timeout.count()) * 1000);
        return events;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: each is the fixed header plus len bytes of padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            FolderEvent event;
            event.watch = e->wd;
            if (e->mask & IN_Q_OVERFLOW) {
                event.overflow = true;
            } else if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                event.folderGone = true;
            } else if (e->len > 0) {
                event.name = e->name;
            } else {
                continue;
            }
            events.push_back(std::move(event));
        }
    }
    return events;
}

bool NeedsPolling(const std::string& folder) {
    struct statfs fs {};
    // A folder that cannot be examined is not polled.
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x47504653:  // GPFS
        case 0x0BD00BD0:  // Lustre
            return true;
        default:
            return false;
    }
}

}  // namespace quillon
