/*
 * Reads and writes the hot folder list as INI-style text and changes it under a lock.
 * ParseHotFolders and FormatHotFolders are inverses: SetKey maps each key back onto a HotFolder,
 * and PollingText and TicketModeText write the words it recognises. UpdateHotFolders holds the
 * lock across LoadHotFolders, the caller's change and an atomic write, so two writers cannot lose
 * each other's edits. HotFolderListStamp lets a watcher notice a saved list by comparing FileStamp
 * results between calls.
 */
#include "core/hotfolders/HotFolderList.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileLock.h"
#include "core/platform/FileStamp.h"
#include "core/platform/LeadingInt.h"

namespace quillon {

namespace {

const char* PollingText(HotFolderPolling p) {
    return p == HotFolderPolling::Always ? "always" : "auto";
}

const char* TicketModeText(HotFolderTicket t) {
    switch (t) {
        case HotFolderTicket::Named:
            return "named";
        case HotFolderTicket::None:
            return "none";
        case HotFolderTicket::Queues:
            break;
    }
    return "queue";
}

void SetKey(HotFolder& h, std::string_view key, std::string value) {
    const auto number = [&](int fallback) {
        const int n = LeadingInt(value);
        // Only a positive number is kept; anything else gives the default, so SettleMs=0 reads
        // back as 2000.
        return n > 0 ? n : fallback;
    };
    // Unknown keys are ignored, and an unrecognised TicketMode or Polling word gives the default.
    // Paused is set only by exactly 1.
    if (key == "Folder")
        h.folder = std::move(value);
    else if (key == "Queue")
        h.queue = std::move(value);
    else if (key == "TicketMode")
        h.ticketMode = value == "named"  ? HotFolderTicket::Named
                       : value == "none" ? HotFolderTicket::None
                                         : HotFolderTicket::Queues;
    else if (key == "Ticket")
        h.ticket = std::move(value);
    else if (key == "Archive")
        h.archive = std::move(value);
    else if (key == "Errors")
        h.errors = std::move(value);
    else if (key == "SettleMs")
        h.settleMs = number(HotFolder{}.settleMs);
    else if (key == "Polling")
        h.polling = value == "always" ? HotFolderPolling::Always : HotFolderPolling::Auto;
    else if (key == "PollMs")
        h.pollMs = number(HotFolder{}.pollMs);
    else if (key == "Paused")
        h.paused = value == "1";
}

}  // namespace

std::vector<HotFolder> ParseHotFolders(std::string_view text) {
    std::vector<HotFolder> list;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        // Lines of a file saved with CRLF endings lose their carriage return before matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A bracketed line starts a new hot folder named by the text between the brackets. Later
        // keys go to it, so a repeated key takes its last value.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            list.push_back({});
            list.back().name = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        // Lines before the first section, or without =, are skipped. The split is at the first =,
        // so a value may contain more, and no spaces are trimmed.
        if (list.empty() || eq == std::string::npos) continue;
        SetKey(list.back(), std::string_view(line).substr(0, eq), line.substr(eq + 1));
    }
    return list;
}

std::string FormatHotFolders(const std::vector<HotFolder>& hotFolders) {
    std::string out;
    for (const HotFolder& h : hotFolders) {
        if (!out.empty()) out += '\n';
        out += "[" + h.name + "]\n";
        out += "Folder=" + h.folder + "\n";
        out += "Queue=" + h.queue + "\n";
        out += std::string("TicketMode=") + TicketModeText(h.ticketMode) + "\n";
        // Ticket is written only in named mode and Paused only when set. Archive is written even
        // when empty, which reads back as deleting sent files.
        if (h.ticketMode == HotFolderTicket::Named) out += "Ticket=" + h.ticket + "\n";
        out += "Archive=" + h.archive + "\n";
        out += "Errors=" + h.errors + "\n";
        out += "SettleMs=" + std::to_string(h.settleMs) + "\n";
        out += std::string("Polling=") + PollingText(h.polling) + "\n";
        out += "PollMs=" + std::to_string(h.pollMs) + "\n";
        if (h.paused) out += "Paused=1\n";
    }
    return out;
}

HotFolderListLoad LoadHotFolders(const std::filesystem::path& file) {
    HotFolderListLoad load;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A missing list is an empty one with no error; any other failure to open is reported.
        if (errno != ENOENT)
            load.error = "The hot folder list " + file.string() +
                         " cannot be read: " + std::strerror(errno) + ".";
        return load;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        load.error = "The hot folder list " + file.string() + " cannot be read.";
        return load;
    }
    load.hotFolders = ParseHotFolders(text);
    return load;
}

const HotFolder* FindHotFolder(const std::vector<HotFolder>& list, const std::string& name) {
    for (const HotFolder& h : list)
        if (h.name == name) return &h;
    return nullptr;
}

std::optional<std::string> PutHotFolder(std::vector<HotFolder>& list, const HotFolder& hot,
                                        const std::string& replacing) {
    // The clash check is skipped when the name stays the same, so a hot folder can be replaced by
    // itself; renaming A to B while B exists is refused.
    if (hot.name != replacing && FindHotFolder(list, hot.name))
        return "A hot folder named \"" + hot.name + "\" exists already.";
    if (replacing.empty()) {
        list.push_back(hot);
        return std::nullopt;
    }
    for (HotFolder& h : list)
        if (h.name == replacing) {
            h = hot;
            return std::nullopt;
        }
    return "No hot folder is named \"" + replacing + "\".";
}

std::optional<std::string> RemoveHotFolder(std::vector<HotFolder>& list, const std::string& name) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->name == name) {
            list.erase(it);
            return std::nullopt;
        }
    return "No hot folder is named \"" + name + "\".";
}

std::optional<std::string> PauseHotFolder(std::vector<HotFolder>& list, const std::string& name,
                                          bool paused) {
    for (HotFolder& h : list)
        if (h.name == name) {
            h.paused = paused;
            return std::nullopt;
        }
    return "No hot folder is named \"" + name + "\".";
}

bool UpdateHotFolders(const std::filesystem::path& file,
                      const std::function<bool(std::vector<HotFolder>&)>& change,
                      const MessageSink& sink) {
    const FileLock lock(FileLock::LockFileOf(file), "The hot folder list " + file.string(),
                        std::chrono::seconds(10));
    if (!lock.Held()) {
        Report(sink, MessageIcon::Error, lock.Error());
        return false;
    }
    HotFolderListLoad list = LoadHotFolders(file);
    // An unreadable list is neither changed nor saved, so it is never replaced by an empty one.
    if (!list.error.empty()) {
        Report(sink, MessageIcon::Error, list.error);
        return false;
    }
    if (!change(list.hotFolders)) return false;
    if (const std::string error = WriteFileAtomically(file, FormatHotFolders(list.hotFolders));
        !error.empty()) {
        Report(sink, MessageIcon::Error, error);
        return false;
    }
    return true;
}

bool HotFolderListStamp::Changed() {
    std::string now = FileStamp(file_);
    // stamp_ starts empty, which differs from any string, so the first call reports a change.
    if (stamp_ == now) return false;
    stamp_ = std::move(now);
    return true;
}

}  // namespace quillon
