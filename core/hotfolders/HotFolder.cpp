/*
 * Checks and completes a hot folder's settings before they are stored. CompleteHotFolder makes its
 * folders absolute and fills in defaults. CheckHotFolder tests the name and that the folder
 * exists. Through SameFolder it also ensures that neither the archive, the error folder nor a
 * folder queue's output is the watched folder itself.
 */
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
            // Queues, and any value outside the enum, fall through to the queue's ticket.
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
    // equivalent succeeds only when both paths exist. Otherwise weakly_canonical resolves the
    // existing part and keeps the rest, and a path it cannot resolve is compared by its normalised
    // text.
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return a.lexically_normal() == b.lexically_normal();
    const fs::path cb = fs::weakly_canonical(b, ec);
    if (ec) return a.lexically_normal() == b.lexically_normal();
    // A trailing separator makes no other folder.
    return (ca / "").lexically_normal() == (cb / "").lexically_normal();
}

std::optional<std::string> CheckHotFolderLoops(const HotFolder& hot, const CPrintQueue* queue) {
    // An empty archive means sent files are deleted, so there is nothing to compare.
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

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    // lexically_normal folds . and .. away, so a relative in/../hot under /srv becomes /srv/hot;
    // if absolute fails, the given path is only normalised.
    return (ec ? fs::path(path) : full).lexically_normal().string();
}

}  // namespace

void CompleteHotFolder(HotFolder& hot, bool deleteSent) {
    // The folder is made absolute first so the defaults land inside it, such as /data/hot/Done for
    // an empty archive.
    hot.folder = Absolute(hot.folder);
    if (deleteSent)
        hot.archive.clear();
    else
        hot.archive = hot.archive.empty() ? (fs::path(hot.folder) / kDefaultArchiveName).string()
                                          : Absolute(hot.archive);
    hot.errors = hot.errors.empty() ? (fs::path(hot.folder) / kDefaultErrorsName).string()
                                    : Absolute(hot.errors);
}

std::optional<std::string> CheckHotFolder(const HotFolder& hot, const CPrintQueue* queue) {
    if (auto problem = CheckHotFolderName(hot.name)) return problem;
    std::error_code ec;
    if (!fs::is_directory(hot.folder, ec)) return "The folder " + hot.folder + " does not exist.";
    return CheckHotFolderLoops(hot, queue);
}

}  // namespace quillon
