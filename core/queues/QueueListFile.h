// The queue list file Ferrule.que: a count and the records, in the archive layout of strings
// and little-endian integers (see README, "Files").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

// Reads the file. A missing or unreadable file gives an empty list, silently. A damaged file
// gives the queues read before the damage and one message naming the file; the damaged file is
// copied to "<file>.damaged" first, so the next save loses nothing that was in it.
std::vector<CPrintQueue> LoadQueueList(const std::filesystem::path& file, const MessageSink& sink);

// Replaces the file through a temporary file. On failure the earlier file stays whole and one
// message is shown.
bool SaveQueueList(const std::filesystem::path& file, const std::vector<CPrintQueue>& queues,
                   const MessageSink& sink);

}  // namespace quillon
