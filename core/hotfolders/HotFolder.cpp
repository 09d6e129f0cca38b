#include "core/hotfolders/HotFolder.h"

#include <system_error>

#include "core/queues/PrintQueue.h"

namespace quillon {

namespace fs = std::filesystem;

std::string TicketText(const HotFolder& hot) {
    switch (hot.ticketMode) {
        case HotFolderTicket::Named:
            return hot.ticket;
        case HotFolderTicket::None:
            return "(none)";
        case HotFolderTicket::Queues:
            break;
    }
    return "(queue's)";
}

std::optional<std::string> CheckHotFolderName(const std::string& name) {
    if (name.empty()) return "A hot folder needs a name.";
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "A hot folder's name cannot hold tabs, line breaks or other control "
                   "characters.";
    return std::nullopt;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return a.lexically_normal() == b.lexically_normal();
    const fs::path cb = fs::weakly_canonical(b, ec);
    if (ec) return a.lexically_normal() == b.lexically_normal();
    // A trailing separator makes no other folder.
    return (ca / "").lexically_normal() == (cb / "").lexically_normal();
}

std::optional<std::string> CheckHotFolderLoops(const HotFolder& hot, const CPrintQueue* queue) {
    if (!hot.archive.empty() && SameFolder(hot.archive, hot.folder))
        return "The archive folder of the hot folder \"" + hot.name +
               "\" is the hot folder itself; sent files would be sent again.";
    if (SameFolder(hot.errors, hot.folder))
        return "The error folder of the hot folder \"" + hot.name +
               "\" is the hot folder itself; refused files would be tried again.";
    if (queue && queue->type == kQueueFolder && SameFolder(queue->queueOrFolder, hot.folder))
        return "The queue \"" + queue->name + "\" writes into " + hot.folder +
               ", the folder of the hot folder \"" + hot.name +
               "\"; every file would be sent again and again.";
    return std::nullopt;
}

}  // namespace quillon
