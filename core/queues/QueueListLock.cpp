/*
 * Takes the advisory lock file beside the queue list and runs its two save paths under it: a full
 * lock, load, change and save, and a save of a list kept without the lock, checked against its
 * stamp. Each path reports once and gives up when the lock cannot be had.
 */
#include "core/queues/QueueListLock.h"

namespace quillon {

QueueListLock::QueueListLock(const std::filesystem::path& queueListFile,
                             std::chrono::milliseconds wait)
    : FileLock(LockFileOf(queueListFile), "The queue list " + queueListFile.string(), wait) {}

bool UpdateQueueList(const std::filesystem::path& file,
                     const std::function<bool(std::vector<CPrintQueue>&)>& change,
                     const MessageSink& sink) {
    // The lock is taken before loading, so no other lock holder can save between this load and the
    // save below; it is released when lock leaves scope, after the save.
    const QueueListLock lock(file);
    if (!lock.Held()) {
        Report(sink, MessageIcon::Error, lock.Error());
        return false;
    }
    QueueListLoad list = LoadQueueList(file, sink);
    // ReadOnly is checked first, so change never receives the empty list that stands for a file
    // that could not be read.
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
    // An empty replaceChanged counts as a refusal; stamp changes only when SaveQueueList succeeds.
    if (QueueListChangedSince(file, stamp) && !(replaceChanged && replaceChanged()))
        return HeldSaveResult::Declined;
    return SaveQueueList(file, queues, sink, &stamp) ? HeldSaveResult::Saved
                                                     : HeldSaveResult::Failed;
}

}  // namespace quillon
