// The advisory lock beside the queue list (<file>.lock, flock), so that two programs that each
// read, change and write the list do not lose each other's queues.
//
// A command that changes the list holds it from load to save:
//
//     QueueListLock lock(file);
//     if (!lock.Held()) { Report(sink, MessageIcon::Error, lock.Error()); return false; }
//     QueueListLoad list = LoadQueueList(file, sink);
//     if (list.ReadOnly()) return false;
//     ... change list.queues ...
//     return SaveQueueList(file, list.queues, sink);
//
// A holder that keeps the list for long (the window) does not keep the lock; it takes it again
// to save and first asks whether the file is still the one it loaded or last saved:
//
//     QueueListLock lock(file);
//     if (lock.Held() && QueueListChangedSince(file, stamp) && !userAgreesToReplace) return;
//     SaveQueueList(file, queues, sink, &stamp);
//
// Programs that do not take the lock are not held off: the lock is advisory.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace quillon {

class QueueListLock {
public:
    // Waits up to wait for the lock, creating the lock file when needed.
    explicit QueueListLock(const std::filesystem::path& queueListFile,
                           std::chrono::milliseconds wait = std::chrono::seconds(10));
    ~QueueListLock();  // releases the lock
    QueueListLock(QueueListLock&& other) noexcept;
    QueueListLock& operator=(QueueListLock&&) = delete;
    QueueListLock(const QueueListLock&) = delete;
    QueueListLock& operator=(const QueueListLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held, as one sentence naming the queue list; empty when held.
    const std::string& Error() const { return error_; }

    // The lock file that sits beside queueListFile.
    static std::filesystem::path LockFileOf(const std::filesystem::path& queueListFile);

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace quillon
