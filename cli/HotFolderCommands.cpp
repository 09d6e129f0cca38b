// hotfolder add/remove/pause/resume, hotfolders: the hot folder list that `watch` runs and the
// window edits.
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "core/hotfolders/HotFolderList.h"

namespace quillon::cli {

namespace {

namespace fs = std::filesystem;

// Filled by CLI11 while parsing and read by the add callback through a shared pointer. noTicket
// and a non-empty ticket cannot both be set, and neither can archive and deleteSent, because the
// options exclude each other at parse time.
struct HotFolderAddOptions {
    std::string name;
    std::string folder;
    std::string queue;
    std::string ticket;
    bool noTicket = false;
    std::string archive;
    bool deleteSent = false;
    std::string errors;
    double settle = 0;  // seconds; 0: the default
    bool poll = false;
    double pollInterval = 0;  // seconds; 0: the default
};

// Rounds to the nearest millisecond, e.g. 2.0004 s gives 2000 and 0.0506 s gives 51. Zero, meaning
// the option was not given, keeps the fallback; a given value is at least 0.05 because of the
// options' range check, so it never falls back.
int Milliseconds(double seconds, int fallback) {
    return seconds > 0 ? static_cast<int>(seconds * 1000.0 + 0.5) : fallback;
}

int RunHotFolderAdd(const CliContext& ctx, const HotFolderAddOptions& o) {
    HotFolder hot;
    hot.name = o.name;
    hot.folder = o.folder;
    hot.queue = o.queue;
    // --no-ticket wins; otherwise an empty --ticket means the queue's ticket at the time of each
    // send, and a name means that listed ticket.
    hot.ticketMode = o.noTicket         ? HotFolderTicket::None
                     : o.ticket.empty() ? HotFolderTicket::Queues
                                        : HotFolderTicket::Named;
    hot.ticket = o.ticket;
    hot.archive = o.archive;
    hot.errors = o.errors;
    // Completion runs before the check, so CheckHotFolder sees the entry as it will be stored;
    // settleMs and pollMs are set only after it, taking whatever values the entry holds by then as
    // the fallbacks for absent options.
    CompleteHotFolder(hot, o.deleteSent);
    // A problem ends the command through Fail before any workspace is opened.
    if (const auto problem = CheckHotFolder(hot, nullptr)) return Fail(*problem);
    hot.settleMs = Milliseconds(o.settle, hot.settleMs);
    hot.polling = o.poll ? HotFolderPolling::Always : HotFolderPolling::Auto;
    hot.pollMs = Milliseconds(o.pollInterval, hot.pollMs);

    // The queue, and a named ticket, as send would find them now.
    StderrPrompt prompt;
    // Read access is enough: the workspace only confirms the queue and ticket, and the list file
    // is written separately through UpdateHotFolders.
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws || !ShowQueue(*ws, hot.queue)) return 1;
    // Only a named ticket needs the queue's model and the ticket found now; in Queues mode the
    // ticket is resolved at each send, and None needs neither.
    if (hot.ticketMode == HotFolderTicket::Named &&
        (!RequireModel(*ws) || !PickTicket(*ws, hot.ticket)))
        return 1;
    // The loop check uses the queue that ShowQueue made current, so it must come after that call.
    if (const auto loop = CheckHotFolderLoops(hot, ws->CurrentQueue())) return Fail(*loop);

    // The same file in the user folder that RunListChange and RunHotFolders use.
    const fs::path file = ws->folders().userFolder / kHotFolderListName;
    const bool saved = UpdateHotFolders(
        file,
        [&](std::vector<HotFolder>& list) {
            // A problem from PutHotFolder is printed by Refuse, and its false is what
            // UpdateHotFolders gets back from the change.
            const auto problem = PutHotFolder(list, hot, "");
            return problem ? Refuse(*problem) : true;
        },
        prompt.Sink());
    // Exit 0 only when UpdateHotFolders reports the list saved; a refused change or a failed write
    // gives 1.
    return saved ? 0 : 1;
}

// remove, pause, resume: one change of the list, which says what is wrong or none.
using ListChange = std::function<std::optional<std::string>(std::vector<HotFolder>&)>;

// Shared by remove, pause and resume: only the folders are resolved, with no workspace or model
// opened, because these edits touch the list alone. A message from the change is printed and turns
// the edit into a refusal.
int RunListChange(const CliContext& ctx, const ListChange& change) {
    StderrPrompt prompt;
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, prompt.Sink());
    if (!folders) return 1;
    const bool saved = UpdateHotFolders(
        folders->userFolder / kHotFolderListName,
        [&](std::vector<HotFolder>& list) {
            const auto problem = change(list);
            return problem ? Refuse(*problem) : true;
        },
        prompt.Sink());
    return saved ? 0 : 1;
}

// Prints the list in stored order, six tab-separated columns per entry; the fifth is "delete" when
// sent files are deleted, else the archive folder. A load error is reported through Fail with
// nothing printed to stdout.
int RunHotFolders(const CliContext& ctx) {
    StderrPrompt prompt;
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, prompt.Sink());
    if (!folders) return 1;
    const HotFolderListLoad load = LoadHotFolders(folders->userFolder / kHotFolderListName);
    if (!load.error.empty()) return Fail(load.error);
    for (const HotFolder& h : load.hotFolders)
        std::cout << h.name << '\t' << h.folder << '\t' << h.queue << '\t' << TicketText(h) << '\t'
                  << (h.DeletesSent() ? std::string("delete") : h.archive) << '\t' << h.errors
                  << '\n';
    return 0;
}

}  // namespace

void AddHotFolderCommands(CLI::App& app, CliContext& ctx) {
    app.add_subcommand("hotfolders",
                       "Print the hot folders, one tab-separated line each: name, folder, queue, "
                       "ticket, archive folder or delete, error folder")
        ->callback([&ctx] { ctx.exitCode = RunHotFolders(ctx); });

    CLI::App* hot = app.add_subcommand("hotfolder", "Add, remove, pause or resume a hot folder");
    hot->require_subcommand(1);
    // Shared so the add callback, which CLI11 runs after this function has returned, still owns
    // the options it was filled into.
    auto o = std::make_shared<HotFolderAddOptions>();
    CLI::App* add = hot->add_subcommand(
        "add",
        "Add a hot folder: files dropped into FOLDER are sent to QUEUE, then archived or "
        "deleted; files refused for a reason of their own go to the error folder");
    add->add_option("NAME", o->name, "Hot folder name")->required();
    add->add_option("--folder", o->folder, "The folder to watch (an existing folder)")->required();
    add->add_option("--queue", o->queue, "Queue to send to")->required();
    auto* ticket = add->add_option("--ticket", o->ticket,
                                   "A listed job ticket of the queue's model (default: the queue's "
                                   "ticket at the time of each send)");
    // CLI11 refuses --no-ticket together with --ticket, so RunHotFolderAdd never sees both.
    add->add_flag("--no-ticket", o->noTicket, "Send the files unchanged")->excludes(ticket);
    auto* archive = add->add_option("--archive", o->archive,
                                    "Where sent files go (default: Done/ inside the folder)");
    add->add_flag("--delete", o->deleteSent, "Delete sent files instead")->excludes(archive);
    add->add_option("--errors", o->errors,
                    "Where refused files go, each with NAME.reason.txt (default: Errors/ inside "
                    "the folder)");
    // The lower bound of 0.05 s keeps a given value above zero, so Milliseconds only falls back
    // when the option is absent.
    add->add_option("--settle", o->settle,
                    "Seconds a file's size and time must stay the same before it is taken "
                    "(default 2)")
        ->check(CLI::Range(0.05, 3600.0));
    add->add_flag("--poll", o->poll,
                  "List the folder every poll interval instead of being told of changes (found "
                  "by itself for network mounts)");
    add->add_option("--poll-interval", o->pollInterval,
                    "Seconds between two listings of a polled folder (default 5)")
        ->check(CLI::Range(0.05, 3600.0));
    add->callback([&ctx, o] { ctx.exitCode = RunHotFolderAdd(ctx, *o); });

    // Registers one subcommand with a required NAME. The name lives in a shared string captured by
    // the callback, because CLI11 fills it during parsing, after this lambda has returned.
    const auto byName = [&](const char* name, const char* help, auto change) {
        auto hotName = std::make_shared<std::string>();
        CLI::App* cmd = hot->add_subcommand(name, help);
        cmd->add_option("NAME", *hotName, "Hot folder name")->required();
        cmd->callback([&ctx, hotName, change] {
            ctx.exitCode = RunListChange(
                ctx, [&](std::vector<HotFolder>& list) { return change(list, *hotName); });
        });
    };
    byName("remove", "Remove the hot folder of that name",
           [](std::vector<HotFolder>& list, const std::string& name) {
               return RemoveHotFolder(list, name);
           });
    byName("pause",
           "Hold the hot folder of that name: its files wait in it until it is resumed (running "
           "watchers take this up at once)",
           [](std::vector<HotFolder>& list, const std::string& name) {
               // true pauses; resume passes false to the same function.
               return PauseHotFolder(list, name, true);
           });
    byName("resume", "Let a paused hot folder go on",
           [](std::vector<HotFolder>& list, const std::string& name) {
               return PauseHotFolder(list, name, false);
           });
}

}  // namespace quillon::cli
