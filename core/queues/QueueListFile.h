// The queue list file Ferrule.que: a count and the records, in the archive layout of strings
// and little-endian integers (see README, "Files").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/MessageSink.h"
#include "core/queues/PrintQueue.h"

namespace quillon {

struct QueueListReadResult {
    std::vector<CPrintQueue> queues;  // every record read in full before any damage
    std::string damage;               // empty for a sound file, else what is wrong and where
};

// Pure: reads the bytes of a queue list file. Never reads outside bytes.
QueueListReadResult ReadQueueList(std::span<const std::uint8_t> bytes);

// The bytes of a queue list file holding queues.
std::string WriteQueueList(const std::vector<CPrintQueue>& queues);

// What the file held when it was loaded or saved: enough to tell, before replacing it, whether
// another program changed it since. The bytes are compared by a hash, since a time stamp can
// repeat within the file system's clock step and an inode number is reused after a rename.
struct QueueListStamp {
    bool present = false;  // false: there was no file
    std::uint64_t size = 0;
    std::uint64_t hash = 0;  // FNV-1a of the bytes
    bool operator==(const QueueListStamp&) const = default;
};

QueueListStamp StampQueueListBytes(std::string_view bytes);

// True when the file no longer holds what stamp describes: another program saved, created or
// removed it since, or it cannot be read now.
bool QueueListChangedSince(const std::filesystem::path& file, const QueueListStamp& stamp);

enum class QueueListState {
    Missing,     // no file: an empty list, nothing said
    Read,        // the whole file was read
    Damaged,     // the queues before the damage; the file was copied to "<file>.damaged"
    Unreadable,  // the file is there but cannot be read: no queues, and it must not be saved over
};

struct QueueListLoad {
    QueueListState state = QueueListState::Missing;
    std::vector<CPrintQueue> queues;
    std::string message;   // Damaged or Unreadable: the text given to the sink
    QueueListStamp stamp;  // what was on disk, for QueueListChangedSince before a later save
    // An unreadable list holds none of the file's queues: Add, Edit, Delete and Save stay off.
    bool ReadOnly() const { return state == QueueListState::Unreadable; }
};

// Reads the file. Missing gives an empty list, silently. Damaged gives the queues read before
// the damage and one warning naming the file; the damaged file is copied to "<file>.damaged"
// first, so the next save loses nothing that was in it. Unreadable (no permission, an I/O
// error, a folder or device in its place) gives one error naming the file and why.
//
// A read-modify-write holds a QueueListLock (QueueListLock.h) from before this call until after
// SaveQueueList.
QueueListLoad LoadQueueList(const std::filesystem::path& file, const MessageSink& sink);

// Replaces the file through a temporary file (through a symbolic link, to its target). Refuses,
// with one message, to replace a file that is there but cannot be read now. On failure the
// earlier file stays whole and one message is shown. On success *written, when given, becomes
// the stamp of what was written.
//
// The caller must not save a list that loaded as Unreadable (see QueueListLoad::ReadOnly), and a
// holder that kept the list without the lock checks QueueListChangedSince (under the lock) first.
bool SaveQueueList(const std::filesystem::path& file, const std::vector<CPrintQueue>& queues,
                   const MessageSink& sink, QueueListStamp* written = nullptr);

}  // namespace quillon
