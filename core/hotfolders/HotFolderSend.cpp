// A hot folder's claimed files through the workspace's one send path, and where each goes
// after its job.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/hotfolders/FileMoves.h"
#include "core/hotfolders/HotFolderSender.h"
#include "core/platform/FileStamp.h"
#include "core/tickets/TicketFiles.h"

namespace quillon {

namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The files a workspace was made from: the queue list, the ticket folder and the ticket.
std::string Fingerprint(const Folders& folders, const Workspace* ws) {
    std::string f = FileStamp(folders.QueueListFile()) + ";";
    if (ws) f += FileStamp(ws->TicketFolder()) + ";" + FileStamp(ws->CurrentTicketFile());
    return f;
}

}  // namespace

bool HotFolderWatcher::SendClaims(Watched& w, const StopLevel& stop) {
    const HotFolder& h = w.config;
    const int faultsBefore = w.faults;
    if (!w.sender) w.sender = std::make_unique<HotFolderSender>();
    HotFolderSender& sender = *w.sender;
    WatchUI& ui = sender.ui;
    ui.SetStop(&stop);
    ui.Forget();
    // Made again only when what it was made from changed: making it attaches the model.
    if (!sender.workspace || sender.fingerprint != Fingerprint(folders_, sender.workspace.get())) {
        sender.workspace = std::make_unique<Workspace>(folders_, ui);
        sender.workspace->LoadSettings({});
        sender.workspace->LoadQueues();
        const int row = sender.workspace->FindQueue(h.queue);
        if (row >= 0) sender.workspace->SelectQueue(row);
        sender.fingerprint = Fingerprint(folders_, sender.workspace.get());
    }
    Workspace& ws = *sender.workspace;
    if (!ws.CurrentQueue() || ws.CurrentQueue()->name != h.queue) {
        sender.workspace.reset();
        Fail(w, "No queue is named \"" + h.queue + "\" (hot folder \"" + h.name + "\").");
        return false;
    }
    const CPrintQueue queue = *ws.CurrentQueue();
    if (const auto loop = CheckHotFolderLoops(h, &queue)) {
        Fail(w, *loop);
        return false;
    }
    SendRequest request;
    request.withTicket = h.ticketMode != HotFolderTicket::None;
    if (request.withTicket) {
        if (ws.Shown() != ShownModel::Attached) {
            Fail(w, "The model " + queue.model + " " + queue.version + " of the queue \"" +
                        queue.name + "\" cannot be attached (hot folder \"" + h.name + "\").");
            return false;
        }
        if (h.ticketMode == HotFolderTicket::Named) {
            const int t = FindTicketRow(ws.TicketRows(), h.ticket);
            if (t >= 0) ws.SelectTicket(t);
            if (t < 0 || ws.SelectedTicketRow() != t) {
                Fail(w, "The job ticket \"" + h.ticket + "\" of " + queue.model + " " +
                            queue.version + " cannot be read (hot folder \"" + h.name + "\").");
                return false;
            }
        } else if (ws.SelectedTicketRow() < 0) {
            Fail(w, "The queue \"" + queue.name + "\" has no job ticket (hot folder \"" + h.name +
                        "\").");
            return false;
        }
    }
    request.alwaysListRefused = true;
    request.origin = "hotfolder";
    request.hotFolder = h.name;
    std::map<std::string, Claim> byPath;
    for (const Claim& c : w.claims) {
        request.files.push_back(c.processing);
        byPath[c.processing] = c;
    }
    // A sent file moves aside at once: a watcher that takes over the claims of this one, should
    // it be killed, archives what it finds there instead of sending it again.
    const std::string sentFolder = SentFolder(ProcessingFolder(h.folder));
    request.jobEnded = [&](const FileJob& job) {
        const auto it = byPath.find(job.path);
        if (job.result != JobResult::Sent || it == byPath.end()) return;
        const MoveResult moved =
            MoveIntoFolder(it->second.processing, sentFolder, FileName(it->second.dropped));
        if (moved) it->second.processing = moved.path;
    };
    SendFrontEnd frontEnd{ui, {}, {}};
    const SubmitOutcome outcome = ws.Send(request, frontEnd);

    // A folder queue's output is on disk before a sent file is deleted.
    if (h.DeletesSent() && queue.type == kQueueFolder && outcome.sent > 0) {
        const int fd = ::open(queue.queueOrFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
    std::map<std::string, std::string> reasons;
    for (const RefusedFile& r : outcome.refused)
        reasons[r.path] = r.reason;
    std::vector<std::pair<std::int64_t, std::string>> moves;
    std::vector<Claim> kept;
    for (const FileJob& job : outcome.jobs) {
        const auto it = byPath.find(job.path);
        if (it == byPath.end()) continue;
        const Claim claim = it->second;
        byPath.erase(it);
        if (job.result == JobResult::Sent) {
            Archive(w, claim, job.id, moves);
        } else if (job.result == JobResult::Refused) {
            Refuse(w, claim, reasons[job.path], job.id, moves);
        } else {
            kept.push_back(claim);
            continue;
        }
        if (reports_.job) reports_.job(h, {job.id, job.result, claim.dropped});
    }
    if (History()) History()->RecordMoves(moves);
    // What was not handled stays claimed, to be sent when the destination works again.
    for (const Claim& c : w.claims)
        if (byPath.count(c.processing)) kept.push_back(c);
    w.claims = std::move(kept);
    // Cancelled and Aborted: stopped on request.
    if (outcome.end == SubmitOutcome::End::Completed ||
        outcome.end == SubmitOutcome::End::Cancelled || outcome.end == SubmitOutcome::End::Aborted)
        return w.faults == faultsBefore;
    Fail(w, ui.Last().empty() ? "The files of the hot folder \"" + h.name + "\" were not sent."
                              : ui.Last());
    return false;
}

void HotFolderWatcher::Archive(Watched& w, const Claim& claim, std::int64_t job,
                               std::vector<std::pair<std::int64_t, std::string>>& moves) {
    ++w.sent;
    if (w.config.DeletesSent()) {
        ::unlink(claim.processing.c_str());
        return;
    }
    const MoveResult moved =
        MoveIntoFolder(claim.processing, w.config.archive, FileName(claim.dropped));
    if (!moved) {
        // Sent: never sent again. It waits in the processing folder, recorded as sent.
        Fail(w, moved.error);
        return;
    }
    if (job > 0) moves.emplace_back(job, moved.path);
}

void HotFolderWatcher::Refuse(Watched& w, const Claim& claim, const std::string& reason,
                              std::int64_t job,
                              std::vector<std::pair<std::int64_t, std::string>>& moves) {
    const MoveResult moved =
        MoveIntoFolder(claim.processing, w.config.errors, FileName(claim.dropped));
    if (!moved) {
        Fail(w, moved.error);
        return;
    }
    ++w.errors;
    WriteReasonFile(moved.path, w.config.queue, reason);
    if (job > 0) moves.emplace_back(job, moved.path);
    if (job == 0 && reports_.job) reports_.job(w.config, {0, JobResult::Refused, claim.dropped});
}

}  // namespace quillon
