// history: the jobs of the job history, newest first, as tab-separated lines or JSON, and one
// job's every field.
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "cli/HistoryText.h"
#include "cli/TerminalSubmitUI.h"

namespace quillon::cli {

namespace {

// Shared by history and history show; only show reads showId.
struct HistoryOptions {
    std::string queue;
    std::string result;
    std::string since;  // YYYY-MM-DD, local
    int limit = 100;
    bool json = false;
    std::int64_t showId = 0;
};

// Local midnight of YYYY-MM-DD as seconds since the epoch; none when it is no such date.
std::optional<std::int64_t> LocalDayStart(const std::string& date) {
    // Returns nullopt when the text is not a real calendar date.
    std::tm tm{};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // The text must be exactly ten characters with exactly three fields converted. A character
    // left over for %c makes the count 4, so trailing text is refused.
    if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3)
        return std::nullopt;
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // A value of -1 lets mktime decide whether daylight saving applies on that day.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises out-of-range fields. For example, day 31 of a 30-day month becomes day 1
    // of the next month, so a changed day or month means the date did not exist.
    if (t == -1 || tm.tm_mday != d || tm.tm_mon != m - 1) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

int RunHistoryList(const CliContext& ctx, const HistoryOptions& o) {
    HistoryFilter filter;
    filter.queue = o.queue;
    filter.result = o.result;
    filter.limit = o.limit;
    // Both filters are checked before the workspace is opened, so bad input fails without reading
    // any files.
    if (!o.result.empty() && !ParseResult(o.result))
        return Fail(
            "--result takes sent, failed, refused, cancelled, aborted or interrupted, "
            "not \"" +
            o.result + "\".");
    if (!o.since.empty()) {
        const auto start = LocalDayStart(o.since);
        if (!start) return Fail("--since takes a date as YYYY-MM-DD, not \"" + o.since + "\".");
        filter.sinceTime = *start;
    }
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    // Ends with 1 either when the workspace could not be opened or when it has no history.
    JobHistory* history = ws ? ws->History() : nullptr;
    if (!history) return 1;
    const std::vector<JobRecord> rows = history->List(filter);
    if (o.json) {
        std::cout << JobsAsJson(rows);
    } else {
        for (const JobRecord& r : rows)
            std::cout << r.id << '\t' << LocalTimeText(r.started) << '\t' << VisibleName(r.queue)
                      << '\t' << VisibleName(r.ticket) << '\t' << VisibleName(r.file) << '\t'
                      << r.bytes << '\t' << r.result << '\n';
    }
    return 0;
}

int RunHistoryShow(const CliContext& ctx, std::int64_t id) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    JobHistory* history = ws ? ws->History() : nullptr;
    if (!history) return 1;
    const auto row = history->Find(id);
    if (!row) return Fail("There is no job " + std::to_string(id) + " in the job history.");
    std::cout << JobDetailsText(*row);
    return 0;
}

}  // namespace

void AddHistoryCommand(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<HistoryOptions>();
    CLI::App* cmd = app.add_subcommand(
        "history",
        "List the jobs of the job history, newest first: id, started, queue, ticket, file, bytes "
        "the printer took, result (tab-separated)");
    cmd->add_option("--queue", o->queue, "Only the jobs of this queue");
    cmd->add_option("--result", o->result,
                    "Only the jobs that ended so: sent, failed, refused, cancelled, aborted or "
                    "interrupted");
    cmd->add_option("--since", o->since,
                    "Only the jobs started on this local date (YYYY-MM-DD) "
                    "or later");
    // Keeps the limit at one or more.
    cmd->add_option("--limit", o->limit, "At most this many jobs (default 100)")
        ->check(CLI::Range(1, 1'000'000'000));
    cmd->add_flag("--json", o->json, "A JSON array of objects with every field");
    CLI::App* show = cmd->add_subcommand(
        "show",
        "Print every field of one job as key=value lines, then an empty line and the "
        "ticket values sent as a ticket file's lines");
    show->add_option("ID", o->showId, "The job's id")->required();
    show->callback([&ctx, o] { ctx.exitCode = RunHistoryShow(ctx, o->showId); });
    // The parent's callback runs even when "history show" was given. parsed() stops it from
    // listing as well.
    cmd->callback([&ctx, o, show] {
        if (show->parsed()) return;
        ctx.exitCode = RunHistoryList(ctx, *o);
    });
}

}  // namespace quillon::cli
