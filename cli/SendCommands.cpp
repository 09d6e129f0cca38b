// send: the submission driver from the command line, with the queue's ticket, another ticket
// or none.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "cli/TerminalSubmitUI.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/Folders.h"
#include "core/platform/LeadingInt.h"
#include "core/platform/RegularFile.h"
#include "core/platform/Settings.h"
#include "core/submit/SubmitDriver.h"

namespace quillon::cli {

namespace {

namespace fs = std::filesystem;

struct SendOptions {
    std::string queue;
    std::string ticket;
    bool noTicket = false;
    std::vector<std::string> files;
    double connectTimeout = 0;  // seconds; 0: Ferrule.ini's ConnectTimeout or the default
    double idleTimeout = 0;     // seconds; 0: Ferrule.ini's IdleTimeout or the default
};

// Exit statuses.
constexpr int kAllSent = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr int kInterrupted = 130;

// The LPR job number carries on from the last run, so that jobs of consecutive runs do not
// share a number on the daemon.
fs::path JobNumberFile(const Folders& folders) {
    return folders.userFolder / "LprJobNumber";
}

int ReadJobNumber(const Folders& folders) {
    if (IsPresentButNotAFile(JobNumberFile(folders))) return 0;
    std::ifstream in(JobNumberFile(folders));
    std::string text;
    std::getline(in, text);
    const int n = LeadingInt(text);
    return n >= 0 && n <= 999 ? n : 0;
}

void SaveJobNumber(const Folders& folders, int number) {
    AtomicFileWriter writer(JobNumberFile(folders));
    if (writer.Open() && writer.Write(std::to_string(number) + "\n") && writer.Commit()) return;
    std::cerr << writer.Error() << "\n";
}

// The command line's timeouts over those of Ferrule.ini.
TransferTimeouts Timeouts(const Folders& folders, const SendOptions& o) {
    const WindowSettings saved = LoadWindowSettings(folders.SettingsFile(), {});
    TransferTimeouts t = TransferTimeouts::FromSeconds(saved.connectTimeout, saved.idleTimeout);
    const auto ms = [](double seconds) {
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
    };
    if (o.connectTimeout > 0) t.connect = ms(o.connectTimeout);
    if (o.idleTimeout > 0) t.idle = ms(o.idleTimeout);
    return t;
}

// signal: SIGTERM or SIGHUP when one stopped the run, else 0.
int ExitStatus(const SubmitOutcome& outcome, int signal) {
    switch (outcome.end) {
        case SubmitOutcome::End::Completed:
            return outcome.refused.empty() ? kAllSent : kRefused;
        case SubmitOutcome::End::Cancelled:
        case SubmitOutcome::End::Aborted:
            return signal != 0 ? 128 + signal : kInterrupted;
        case SubmitOutcome::End::NotStarted:
        case SubmitOutcome::End::Failed:
            break;
    }
    return kFailed;
}

int RunSend(const CliContext& ctx, const SendOptions& o) {
    // The queue shown as the window shows it: its model, and the queue's ticket or the first
    // listed one; --ticket picks another for this run.
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws || !ShowQueue(*ws, o.queue)) return kFailed;
    const bool withTicket = !o.noTicket;
    if (withTicket && (!RequireModel(*ws) ||
                       !(o.ticket.empty() ? RequireTicket(*ws) : PickTicket(*ws, o.ticket))))
        return kFailed;
    const Folders& folders = ws->folders();

    SubmitState state = ws->ForSubmission();
    state.lprJobNumber = ReadJobNumber(folders);
    // The command line always lists refused files; the setting is about the desktop's window.
    state.dontShowErrors = false;
    state.timeouts = Timeouts(folders, o);

    const int jobNumber = state.lprJobNumber;
    TerminalSubmitUI ui(std::cerr, ::isatty(STDERR_FILENO) == 1, o.files);
    const SubmitOutcome outcome =
        withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
    if (state.lprJobNumber != jobNumber) SaveJobNumber(folders, state.lprJobNumber);
    return ExitStatus(outcome, ui.StoppingSignal());
}

}  // namespace

void AddSendCommand(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<SendOptions>();
    CLI::App* cmd = app.add_subcommand(
        "send",
        "Send files to a queue, each with the printer commands of a job ticket before and after "
        "it, or unchanged");
    cmd->add_option("queue", o->queue, "Queue to send to")->required();
    auto* ticket = cmd->add_option("--ticket", o->ticket,
                                   "Job ticket of the queue's model (default: the queue's ticket)");
    cmd->add_flag("--no-ticket", o->noTicket, "Send the files unchanged")->excludes(ticket);
    cmd->add_option("files", o->files, "Files to send, in this order")->required();
    const auto seconds = CLI::Range(0.1, double(TransferTimeouts::kMaxSeconds));
    cmd->add_option("--connect-timeout", o->connectTimeout,
                    "Seconds to wait for a printer to accept the connection (default: "
                    "ConnectTimeout of Ferrule.ini, else 30)")
        ->check(seconds);
    cmd->add_option("--idle-timeout", o->idleTimeout,
                    "Seconds a printer may take no data and send no answer before the transfer "
                    "fails (default: IdleTimeout of Ferrule.ini, else 60)")
        ->check(seconds);
    cmd->footer(
        "Exit status: 0 every file was sent; 1 the submission ended on an error (or sent "
        "nothing); 2 the sniffer refused files; 130 stopped with Ctrl-C; 143 (SIGTERM) or 129 "
        "(SIGHUP) stopped by that signal.\n"
        "Ctrl-C once: Cancel (the current file is finished, no more are sent); twice: Abort "
        "(the current file stops at its next block). SIGTERM and SIGHUP abort at once.");
    cmd->callback([&ctx, o] { ctx.exitCode = RunSend(ctx, *o); });
}

}  // namespace quillon::cli
