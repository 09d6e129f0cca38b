// The advisory lock beside the queue list (<file>.lock, flock), so that two programs that each
// read, change and write the list do not lose each other's queues, and the two ways to change
// the list under it.
//
// A command that changes the list holds the lock from load to save; UpdateQueueList does that:
//
//     UpdateQueueList(file, [&](std::vector<CPrintQueue>& queues) { ...; return true; }, sink);
//
// which is, written out:
//
//     QueueListLock lock(file);
//     if (!lock.Held()) { Report(sink, MessageIcon::Error, lock.Error()); return false; }
//     QueueListLoad list = LoadQueueList(file, sink);
//     if (list.ReadOnly()) return false;
//     ... change list.queues ...
//     return SaveQueueList(file, list.queues, sink);
//
// A holder that keeps the list for long (the window) does not keep the lock: it loads, keeps
// QueueListLoad::stamp, and saves with SaveHeldQueueList, which takes the lock and asks before
// replacing a file that another program changed since the stamp.
//
// Programs that do not take the lock are not held off: the lock is advisory.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/FileLock.h"
#include "core/platform/MessageSink.h"
#include "core/queues/QueueListFile.h"

namespace quillon {

class QueueListLock : public FileLock {
public:
    // Waits up to wait for the lock, creating the lock file when needed.
    explicit QueueListLock(const std::filesystem::path& queueListFile,
                           std::chrono::milliseconds wait = std::chrono::seconds(10));
};

// Lock, load, change, save. False, after one message, when the lock cannot be had, the list
// cannot be read (nothing is saved over it) or the save fails; false without a message when
// change returns false (it has said why), and then nothing is saved.
bool UpdateQueueList(const std::filesystem::path& file,
                     const std::function<bool(std::vector<CPrintQueue>&)>& change,
                     const MessageSink& sink);

enum class HeldSaveResult { Saved, Declined, Failed };

// Saves a list kept since stamp (from LoadQueueList, or from the last save) under the lock. When
// the file changed since, replaceChanged is asked first (the window asks the person; the command
// line refuses by passing a function that says why and returns false): false leaves the file as
// it is. On success stamp becomes what was written. Never call it for a list that loaded as
// Unreadable.
HeldSaveResult SaveHeldQueueList(const std::filesystem::path& file,
                                 const std::vector<CPrintQueue>& queues, QueueListStamp& stamp,
                                 const std::function<bool()>& replaceChanged,
                                 const MessageSink& sink);

}  // namespace quillon
