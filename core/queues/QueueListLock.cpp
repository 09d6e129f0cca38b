#include "core/queues/QueueListLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quillon {

std::filesystem::path QueueListLock::LockFileOf(const std::filesystem::path& queueListFile) {
    std::filesystem::path lock = queueListFile;
    lock += ".lock";
    return lock;
}

QueueListLock::QueueListLock(const std::filesystem::path& queueListFile,
                             std::chrono::milliseconds wait) {
    const std::filesystem::path lockFile = LockFileOf(queueListFile);
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // flock needs no write access: a lock file that another user made still serves.
    if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error_ = "The queue list " + queueListFile.string() +
                 " cannot be locked: " + lockFile.string() + ": " + std::strerror(errno) + ".";
        return;
    }
    // Polled rather than blocking, so a holder that never lets go costs a message, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "The queue list " + queueListFile.string() +
                     " cannot be locked: " + std::strerror(errno) + ".";
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = "The queue list " + queueListFile.string() +
                     " is being changed by another program; try again when it is done.";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
}

QueueListLock::QueueListLock(QueueListLock&& other) noexcept
    : fd_(other.fd_), error_(std::move(other.error_)) {
    other.fd_ = -1;
}

QueueListLock::~QueueListLock() {
    // Closing the descriptor releases the lock; the lock file stays for the next holder, since
    // removing it would let two holders lock two different files.
    if (fd_ >= 0) ::close(fd_);
}

bool UpdateQueueList(const std::filesystem::path& file,
                     const std::function<bool(std::vector<CPrintQueue>&)>& change,
                     const MessageSink& sink) {
    const QueueListLock lock(file);
    if (!lock.Held()) {
        Report(sink, MessageIcon::Error, lock.Error());
        return false;
    }
    QueueListLoad list = LoadQueueList(file, sink);
    if (list.ReadOnly() || !change(list.queues)) return false;
    return SaveQueueList(file, list.queues, sink);
}

HeldSaveResult SaveHeldQueueList(const std::filesystem::path& file,
                                 const std::vector<CPrintQueue>& queues, QueueListStamp& stamp,
                                 const std::function<bool()>& replaceChanged,
                                 const MessageSink& sink) {
    const QueueListLock lock(file);
    if (!lock.Held()) {
        Report(sink, MessageIcon::Error, lock.Error());
        return HeldSaveResult::Failed;
    }
    if (QueueListChangedSince(file, stamp) && !(replaceChanged && replaceChanged()))
        return HeldSaveResult::Declined;
    return SaveQueueList(file, queues, sink, &stamp) ? HeldSaveResult::Saved
                                                     : HeldSaveResult::Failed;
}

}  // namespace quillon
