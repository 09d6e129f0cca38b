// send: the submission driver from the command line, with the queue's ticket, another ticket
// or none.
#include <unistd.h>

#include <chrono>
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

namespace quillon::cli {

namespace {

// Timeouts left at 0 become nullopt in SendShown, so the values from Ferrule.ini or the built-in
// defaults apply.
struct SendOptions {
    std::string queue;
    std::string ticket;
    bool noTicket = false;
    std::vector<std::string> sets;  // FIELD=VALUE for this run only
    std::vector<std::string> files;
    double connectTimeout = 0;  // seconds; 0: Ferrule.ini's ConnectTimeout or the default
    double idleTimeout = 0;     // seconds; 0: Ferrule.ini's IdleTimeout or the default
    bool wait = false;
    double waitTimeout = 0;  // seconds; 0: one hour
};

// Exit statuses.
constexpr int kAllSent = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;
// 128 plus SIGINT's number 2, the status a shell reports for a run stopped with Ctrl-C.
constexpr int kInterrupted = 130;

// Rounds to the nearest millisecond, e.g. 0.1 s gives 100 ms; zero, meaning the option was not
// given, gives nullopt.
std::optional<std::chrono::milliseconds> Milliseconds(double seconds) {
    if (seconds <= 0) return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

// signal: SIGTERM or SIGHUP when one stopped the run, else 0.
int ExitStatus(const SubmitOutcome& outcome, int signal) {
    // Completed gives 0, or 2 when any file was refused. Cancelled or Aborted gives 128 plus the
    // stopping signal, e.g. SIGTERM (15) gives 143 and SIGHUP (1) gives 129, or 130 when only
    // Ctrl-C stopped it. NotStarted and Failed give 1.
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

// One line per file whose job started or that was refused: id, result, path.
void PrintJobLines(const SubmitOutcome& outcome) {
    // Written to stdout while progress goes to stderr, so scripts can read these lines apart; an
    // id of 0 or less, where no job started, prints as "-".
    for (const FileJob& job : outcome.jobs)
        std::cout << (job.id > 0 ? std::to_string(job.id) : "-") << '\t' << ResultName(job.result)
                  << '\t' << VisibleName(job.path) << '\n';
    std::cout.flush();
}

// The send itself, once the queue and the ticket values are in place.
int SendShown(Workspace& ws, SendRequest request, const SendOptions& o) {
    // Ferrule.ini's timeouts, under those of the command line.
    ws.LoadSettings({});
    // Settings are loaded before the fields are set, and a nullopt leaves the value from
    // Ferrule.ini in force.
    request.connectTimeout = Milliseconds(o.connectTimeout);
    request.idleTimeout = Milliseconds(o.idleTimeout);
    request.waitForJobs = o.wait;
    request.waitTimeout = Milliseconds(o.waitTimeout);  // over IppWaitTimeout of Ferrule.ini
    request.alwaysListRefused = true;
    request.origin = "cli";
    // Each path is made absolute and normalised, e.g. "./a/../b.pdf" run from /home/x becomes
    // "/home/x/b.pdf"; if absolute() fails, the path is kept as given.
    for (const std::string& f : o.files) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(f, ec);
        request.files.push_back(ec ? f : full.lexically_normal().string());
    }
    // The bar is drawn only when stderr is a terminal; otherwise each file gets one plain line.
    TerminalSubmitUI ui(std::cerr, ::isatty(STDERR_FILENO) == 1);
    SendFrontEnd frontEnd{ui, {}, {}};
    const SubmitOutcome outcome = ws.Send(request, frontEnd);
    PrintJobLines(outcome);
    // The stopping signal is read after Send returns, so a SIGTERM taken during the run gives 143
    // rather than 130.
    return ExitStatus(outcome, ui.StoppingSignal());
}

int RunSend(const CliContext& ctx, const SendOptions& o) {
    // The queue shown as the window shows it: its model, and the queue's ticket or the first
    // listed one; --ticket picks another for this run.
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws || !ShowQueue(*ws, o.queue)) return kFailed;
    // Only an IPP printer can tell when a job has ended.
    if (o.wait && ws->CurrentQueue()->type != kQueueIpp) {
        std::cerr << "quillon-cli: --wait applies to IPP queues only, and \"" << o.queue
                  << "\" is not one (see quillon-cli send --help)\n";
        return kUsageError;
    }
    const bool withTicket = !o.noTicket;
    // With a ticket, the model must load and either the queue's ticket or the named one must be
    // found; --no-ticket skips both, and CLI11 already refuses --set alongside it.
    if (withTicket && (!RequireModel(*ws) ||
                       !(o.ticket.empty() ? RequireTicket(*ws) : PickTicket(*ws, o.ticket))))
        return kFailed;
    // As an unsaved edit in the editor: the ticket file stays as it is.
    for (const std::string& assignment : o.sets)
        if (!SetField(ws->Model().Component(), assignment)) return kFailed;
    SendRequest request;
    request.withTicket = withTicket;
    return SendShown(*ws, request, o);
}

// id is required on the command line; 0 is only its value before parsing.
struct ResendOptions {
    std::int64_t id = 0;
    std::string queue;  // empty: the recorded queue
    bool force = false;
};

int RunResend(const CliContext& ctx, const ResendOptions& o) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws) return kFailed;
    // A null request, e.g. an unknown id, exits 1.
    auto request = ws->PrepareResend(o.id, o.queue, o.force);
    if (!request) return kFailed;
    // Empty options reset the timeouts to nullopt and waitForJobs to false, and add no files, so
    // the request sends only what PrepareResend put in it.
    return SendShown(*ws, *request, SendOptions{});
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
    auto* set = cmd->add_option("--set", o->sets,
                                "FIELD=VALUE or FIELD[index]=VALUE: a ticket value for this run "
                                "only (the ticket file is not changed); may be repeated")
                    ->allow_extra_args(false);
    cmd->add_flag("--no-ticket", o->noTicket, "Send the files unchanged")
        ->excludes(ticket)
        ->excludes(set);
    cmd->add_option("files", o->files, "Files to send, in this order")->required();
    // One range for every timeout, from 0.1 s up to TransferTimeouts::kMaxSeconds.
    const auto seconds = CLI::Range(0.1, double(TransferTimeouts::kMaxSeconds));
    cmd->add_option("--connect-timeout", o->connectTimeout,
                    "Seconds to wait for a printer to accept the connection (default: "
                    "ConnectTimeout of Ferrule.ini, else " +
                        std::to_string(TransferTimeouts::kDefaultConnectSeconds) + ")")
        ->check(seconds);
    cmd->add_option("--idle-timeout", o->idleTimeout,
                    "Seconds a printer may take no data and send no answer before the transfer "
                    "fails (default: IdleTimeout of Ferrule.ini, else " +
                        std::to_string(TransferTimeouts::kDefaultIdleSeconds) + ")")
        ->check(seconds);
    cmd->add_flag("--wait", o->wait,
                  "IPP queues: wait until the printer has ended each job; a job it aborts or "
                  "cancels fails the file");
    cmd->add_option(
           "--wait-timeout", o->waitTimeout,
           "IPP queues: seconds a job may take to end, and a busy printer to take a "
           "job, before the file fails (default: IppWaitTimeout of Ferrule.ini, else 3600)")
        ->check(seconds);
    cmd->footer(
        "Exit status: 0 every file was sent; 1 the submission ended on an error (or sent "
        "nothing); 2 the sniffer refused files; 130 stopped with Ctrl-C; 143 (SIGTERM) or 129 "
        "(SIGHUP) stopped by that signal.\n"
        "Ctrl-C once: Cancel (the current file is finished, no more are sent); twice: Abort "
        "(the current file stops at its next block). SIGTERM and SIGHUP abort at once.");
    cmd->callback([&ctx, o] { ctx.exitCode = RunSend(ctx, *o); });

    auto r = std::make_shared<ResendOptions>();
    CLI::App* resend = app.add_subcommand(
        "resend",
        "Send a job of the job history again: its file, where the history says it is now, with "
        "the ticket values it was sent with");
    // Its value is checked against the job history only when PrepareResend runs.
    resend->add_option("ID", r->id, "The job's id (quillon-cli history)")->required();
    resend->add_option("--queue", r->queue,
                       "Another queue of the same model and version (default: the job's queue)");
    resend->add_flag("--force", r->force,
                     "Send the file even when its size, modification time or identity changed");
    resend->footer("Prints the new job's line as send does; exit statuses as send's.");
    resend->callback([&ctx, r] { ctx.exitCode = RunResend(ctx, *r); });
}

}  // namespace quillon::cli
