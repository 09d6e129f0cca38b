// watch: runs hot folders until SIGTERM or Ctrl-C, or once over what is there now.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "cli/TerminalSubmitUI.h"
#include "core/hotfolders/HotFolderList.h"
#include "core/hotfolders/HotFolderWatcher.h"

namespace quillon::cli {

namespace {

// Signals received: the first lets the file being sent finish, the next aborts it.
volatile std::sig_atomic_t gStops = 0;

extern "C" void OnWatchStop(int) {
    gStops = gStops + 1;
}

// The hot folders of the list that are named, or all without names.
std::vector<HotFolder> Chosen(const std::vector<HotFolder>& list,
                              const std::vector<std::string>& names) {
    std::vector<HotFolder> chosen;
    for (const HotFolder& h : list)
        if (names.empty() || std::find(names.begin(), names.end(), h.name) != names.end())
            chosen.push_back(h);
    return chosen;
}

struct WatchOptions {
    std::vector<std::string> names;
    bool once = false;
};

int RunWatch(const CliContext& ctx, const WatchOptions& o) {
    StderrPrompt prompt;
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, prompt.Sink());
    if (!folders) return 1;
    const std::filesystem::path file = folders->userFolder / kHotFolderListName;
    HotFolderListStamp stamp(file);
    stamp.Changed();  // the list as it is read next
    const HotFolderListLoad load = LoadHotFolders(file);
    if (!load.error.empty()) return Fail(load.error);
    for (const std::string& name : o.names)
        if (!FindHotFolder(load.hotFolders, name))
            return Fail("No hot folder is named \"" + name + "\".");
    std::vector<HotFolder> chosen = Chosen(load.hotFolders, o.names);
    if (chosen.empty()) {
        const std::string none =
            "There are no hot folders. Add one with: quillon-cli hotfolder add NAME --folder DIR "
            "--queue QUEUE";
        // The service waits for the first one to be added.
        if (o.once) return Fail(none);
        std::cerr << none << "\n";
    }

    WatchReports reports;
    reports.job = [](const HotFolder&, const FileJob& job) {
        std::cout << (job.id > 0 ? std::to_string(job.id) : "-") << '\t' << ResultName(job.result)
                  << '\t' << VisibleName(job.path) << std::endl;
    };
    reports.state = [](const HotFolder& h, const std::string& reason) {
        std::cerr << VisibleName(h.name) << ": "
                  << (reason.empty() ? std::string("watching again") : "failing: " + reason)
                  << std::endl;
    };
    gStops = 0;
    struct sigaction on {};
    on.sa_handler = OnWatchStop;
    sigemptyset(&on.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    ::sigaction(SIGINT, &on, &oldInt);
    ::sigaction(SIGTERM, &on, &oldTerm);
    const HotFolderWatcher::StopLevel stop = [] { return static_cast<int>(gStops); };
    bool allWell = true;
    {
        HotFolderWatcher watcher(*folders, std::move(chosen), std::move(reports));
        if (o.once)
            allWell = watcher.RunOnce(stop);
        else
            // A list changed by the window or the command line is taken up as it is saved; a
            // named hot folder that was removed is no longer run.
            watcher.Run(stop, [&]() -> std::optional<std::vector<HotFolder>> {
                if (!stamp.Changed()) return std::nullopt;
                const HotFolderListLoad changed = LoadHotFolders(file);
                if (!changed.error.empty()) return std::nullopt;
                return Chosen(changed.hotFolders, o.names);
            });
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    return allWell ? 0 : 1;
}

}  // namespace

void AddWatchCommand(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<WatchOptions>();
    CLI::App* cmd = app.add_subcommand(
        "watch", "Run hot folders: send each file dropped into them once it is whole");
    cmd->add_option("NAME", o->names, "Hot folders to run (default: all)");
    cmd->add_flag("--once", o->once,
                  "Handle the files there now, waiting out the settle time once, and end");
    cmd->footer(
        "Prints send's line (job id, result, file) for every file handled; a failing hot folder "
        "is said on stderr and retried while the others go on. SIGTERM or Ctrl-C lets the file "
        "being sent finish and ends; a second one aborts it.\n"
        "Exit status (--once): 0 every file was sent or moved to the error folder; 1 a hot "
        "folder failed, or an unknown NAME; 64 a usage error.");
    cmd->callback([&ctx, o] { ctx.exitCode = RunWatch(ctx, *o); });
}

}  // namespace quillon::cli
