// A hot folder: a folder whose files are sent, each as it is whole, to one queue with a fixed
// ticket, then archived or deleted; files refused for a reason of their own go to an error
// folder with a reason file beside them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct CPrintQueue;

enum class HotFolderTicket {
    Queues,  // the queue's ticket at the time of each send
    Named,   // the ticket named by HotFolder::ticket
    None,    // the files are sent unchanged
};

enum class HotFolderPolling {
    Auto,    // inotify, or polling where it cannot see changes (network mounts)
    Always,  // polling
};

struct HotFolder {
    std::string name;
    std::string folder;  // absolute
    std::string queue;
    HotFolderTicket ticketMode = HotFolderTicket::Queues;
    std::string ticket;   // HotFolderTicket::Named only
    std::string archive;  // absolute; empty: sent files are deleted
    std::string errors;   // absolute
    int settleMs = 2000;  // a file is taken once its size and time stayed so long
    HotFolderPolling polling = HotFolderPolling::Auto;
    int pollMs = 5000;    // how often a polled folder is listed
    bool paused = false;  // held: its files wait in it, and none is taken

    bool DeletesSent() const { return archive.empty(); }
    bool operator==(const HotFolder&) const = default;
};

// The defaults inside the hot folder.
inline constexpr char kDefaultArchiveName[] = "Done";
inline constexpr char kDefaultErrorsName[] = "Errors";

// The ticket column of the hot folder list: the ticket's name, "(queue's)" or "(none)".
std::string TicketText(const HotFolder& hot);

// Names are shown in lists and stored one per section: not empty, no control characters.
std::optional<std::string> CheckHotFolderName(const std::string& name);

// The same folder, whether or not either exists (symbolic links followed where they exist).
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// The checks that keep a hot folder from feeding itself: an archive or error folder equal to
// the hot folder, and a folder queue whose output folder is the hot folder. The problem, or
// none; queue may be null when it is not known.
std::optional<std::string> CheckHotFolderLoops(const HotFolder& hot, const CPrintQueue* queue);

// Makes the folders absolute and fills an empty error folder, and an empty archive folder unless
// sent files are deleted, with the defaults inside the hot folder.
void CompleteHotFolder(HotFolder& hot, bool deleteSent);

// The checks of a hot folder being added or changed: its name, its folder exists, no loop.
std::optional<std::string> CheckHotFolder(const HotFolder& hot, const CPrintQueue* queue);

}  // namespace quillon
