// The queue list reader over arbitrary bytes; what it reads must come back unchanged when it
// is written and read again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/queues/QueueListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    const QueueListReadResult first = ReadQueueList(std::span<const std::uint8_t>(data, size));
    const std::string bytes = WriteQueueList(first.queues);
    const QueueListReadResult second = ReadQueueList(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!second.damage.empty() || second.queues.size() != first.queues.size()) std::abort();
    if (WriteQueueList(second.queues) != bytes) std::abort();
    return 0;
}
