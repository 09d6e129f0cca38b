// The job history's cost.
//
// BM_RecordFolderSend: 1,000 small files sent to a folder queue, with the history recording
// every job against the same send without it (target: ratio <= 1.05).
// BM_HistoryQuery: `quillon-cli history --queue Q --limit 50` over 100,000 jobs against the same
// query run by the sqlite3 shell on the same file, both as processes (target: ratio <= 1.5).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QuietSubmitUI.h"
#include "RatioReporter.h"
#include "core/history/JobHistory.h"
#include "core/queues/PrintQueue.h"
#include "core/submit/SubmitDriver.h"
#include "core/workspace/JobRecording.h"

namespace {

using namespace quillon;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::QuietUI;

// Creates a new, uniquely named directory under the system temp directory. mkdtemp fills in the
// trailing XXXXXX in place, so the pattern has to be a writable string.
fs::path ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillon-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// Turns a steady_clock duration into seconds as a double, so the runs' times can be added
// together.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each iteration sends the same 1,000 files twice, first without a recorder and then with one.
// Each run is timed from just before the recorder would be made until after it is reset. The ratio
// counter is the sum of all recorded times divided by the sum of all unrecorded times.
void BM_RecordFolderSend(benchmark::State& state) {
    const fs::path dir = ScratchFolder();
    std::vector<std::string> files;
    // Writes in/f0.ps to in/f999.ps, and each file holds one line that ends with its own index.
    for (int i = 0; i < 1000; ++i) {
        files.push_back((dir / "in" / ("f" + std::to_string(i) + ".ps")).string());
        fs::create_directories(dir / "in");
        std::ofstream(files.back()) << "%!PS small file " << i << "\n";
    }
    CPrintQueue queue;
    queue.name = "Folder";
    queue.type = kQueueFolder;
    // Every recorded run in every iteration writes to this one history file, so later runs add to
    // the jobs recorded by earlier ones.
    auto history = JobHistory::Open(dir / kHistoryFileName, {});
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // Saves the recorded total so far, so the difference after the inner loop is this
        // iteration's recorded time alone.
        const double before = ours;
        for (const bool recorded : {false, true}) {
            const fs::path out = dir / (recorded ? "with" : "without");
            // Each run starts from an empty output folder, so no run finds the files of the one
            // before.
            fs::remove_all(out);
            fs::create_directories(out);
            queue.queueOrFolder = out.string();
            SubmitState s;
            s.currentQueue = &queue;
            s.files = files;
            QuietUI ui;
            // As the workspace's send records: the recorder made for the send, and the ids of
            // its jobs known when it ends.
            const auto start = Clock::now();
            // When recorded is false, the optional stays empty and s.recorder is not set.
            std::optional<HistoryRecorder> recorder;
            if (recorded) {
                recorder.emplace(*history, queue, std::string(), nullptr, "cli");
                s.recorder = &*recorder;
            }
            SubmitOutcome outcome = SendFilesWithoutTicket(s, ui);
            // Finish gets the job ids from the send outcome. The reset that follows destroys the
            // recorder inside the timed span, so its teardown counts toward the recorded time.
            if (recorder) recorder->Finish(outcome.jobs);
            recorder.reset();
            (recorded ? ours : baseline) += Seconds(Clock::now() - start);
        }
        // Only the recorded run's time is reported as the iteration time.
        state.SetIterationTime(ours - before);
    }
    // For example, 2.1 s recorded against 2.0 s unrecorded over the three iterations gives 1.05,
    // exactly the target.
    state.counters["ratio"] = ours / baseline;
    fs::remove_all(dir);
}
BENCHMARK(BM_RecordFolderSend)->Iterations(3)->UseManualTime();

// 100,000 jobs in 10 queues, written in one transaction.
void FillHistory(const fs::path& file) {
    // JobHistory opens the file first and the object is dropped at once. Only then does a separate
    // raw sqlite3 connection insert into its jobs table.
    JobHistory::Open(file, {});
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // All 100,000 inserts run inside one explicit transaction that is committed once at the end.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Only queue, file, started and ended are bound. Every other column is a fixed literal.
    sqlite3_prepare_v2(db,
                       "INSERT INTO jobs(queue, kind, address, port, destination, model, version, "
                       "ticket, ticket_values, file, size, mtime_ns, device, inode, started, "
                       "ended, bytes, result, origin, user, host, pid, process_start) "
                       "VALUES(?, 'raw', '10.0.0.7', 9100, '', 'Nimbar 9', '3.0', 'T1', "
                       "'JTCopies=1\n', ?, 1000, 0, 0, 0, ?, ?, 1000, 'sent', 'cli', 'u', 'h', "
                       "1, 1)",
                       -1, &insert, nullptr);
    for (int i = 0; i < 100'000; ++i) {
        // i % 10 spreads the jobs over Q0 to Q9, 10,000 each. For example, i = 13 gives Q3,
        // file13.pdf, started 1,700,000,013 and ended 1,700,000,014.
        const std::string queue = "Q" + std::to_string(i % 10);
        const std::string path = "/data/jobs/file" + std::to_string(i) + ".pdf";
        // SQLITE_TRANSIENT makes SQLite copy the text, because queue and path are destroyed at the
        // end of each loop pass.
        sqlite3_bind_text(insert, 1, queue.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, 1'700'000'000 + i);
        sqlite3_bind_int64(insert, 4, 1'700'000'001 + i);
        sqlite3_step(insert);
        // The reset lets the same prepared statement run again with the next bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_HistoryQuery(benchmark::State& state) {
    const fs::path dir = ScratchFolder();
    FillHistory(dir / kHistoryFileName);
    // Both commands run through the shell with their output thrown away. Each timing therefore
    // includes starting a process, opening the file and running the query. quillon-cli finds the
    // history file through --user-dir.
    const std::string ours = std::string(QUILLON_BIN_DIR) + "/quillon-cli --user-dir '" +
                             dir.string() + "' history --queue Q3 --limit 50 >/dev/null";
    // The 50 Q3 rows with the highest ids.
    const std::string shell = "sqlite3 '" + (dir / kHistoryFileName).string() +
                              "' \"SELECT * FROM jobs WHERE queue = 'Q3' ORDER BY id DESC "
                              "LIMIT 50\" >/dev/null";
    double oursTime = 0, shellTime = 0;
    for (auto _ : state) {
        const double before = oursTime;
        // Each iteration runs ten pairs, each pair running ours and then the sqlite3 shell.
        for (int i = 0; i < 10; ++i) {
            auto start = Clock::now();
            // A nonzero exit status marks the benchmark as failed, but the loop keeps running and
            // timing.
            if (std::system(ours.c_str()) != 0) state.SkipWithError("quillon-cli failed");
            oursTime += Seconds(Clock::now() - start);
            start = Clock::now();
            if (std::system(shell.c_str()) != 0) state.SkipWithError("sqlite3 failed");
            shellTime += Seconds(Clock::now() - start);
        }
        state.SetIterationTime(oursTime - before);
    }
    // The ratio is computed from the totals over all iterations, not as an average of
    // per-iteration ratios.
    state.counters["ratio"] = oursTime / shellTime;
    fs::remove_all(dir);
}
BENCHMARK(BM_HistoryQuery)->Iterations(3)->UseManualTime();

}  // namespace

// The reporter gets a title plus a description for each benchmark name. RunRepeated gets the
// command-line arguments and the reporter.
int main(int argc, char** argv) {
    quillon::bench::RatioReporter reporter(
        "Job history",
        {{"BM_RecordFolderSend", "sending 1,000 files with history / without; target <= 1.05"},
         {"BM_HistoryQuery",
          "quillon-cli history --queue --limit 50 / the sqlite3 shell; target <= 1.5"}});
    return quillon::bench::RunRepeated(argc, argv, reporter);
}
