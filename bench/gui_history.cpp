// The Job History window over 100,000 jobs against plain Qt doing the visible part of its work,
// as a ratio measured in one run: the window made, shown and painted with its first rows,
// against a plain QTableView with 50 rows of seven columns filled, shown and painted at the
// same size. The history is open already, as the main window holds it. Each ratio is the median
// over paired runs; the ratio of the fastest runs is printed beside it. Target: <= 1.5. Runs
// offscreen.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include "bench/PairedRuns.h"
#include "core/history/JobHistory.h"
#include "gui/dialogs/HistoryModel.h"
#include "gui/dialogs/HistoryWindow.h"

namespace fs = std::filesystem;
using namespace quillon;
using namespace quillon::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kJobs = 100'000;
constexpr int kPlainRows = 50;
constexpr int kRuns = 31;

// jobs rows in 10 queues, each with a ticket snapshot of 20 fields, in one transaction.
void Fill(const fs::path& file, int jobs) {
    JobHistory::Open(file, {});
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO jobs(queue, kind, address, port, destination, model, version, "
                       "ticket, ticket_values, file, size, mtime_ns, device, inode, started, "
                       "ended, bytes, result, origin, user, host, pid, process_start) "
                       "VALUES(?, 'raw', '10.0.0.7', 9100, '', 'Nimbar 9', '3.0', 'Proofs', ?, "
                       "?, 1000, 0, 0, 0, ?, ?, 1000, 'sent', 'cli', 'u', 'h', 1, 1)",
                       -1, &insert, nullptr);
    std::string values = "Name=Proofs\nDescription=\nModel=Nimbar 9\nVersion=3.0\n";
    for (int f = 0; f < 20; ++f)
        values += "JTField" + std::to_string(f) + "=" + std::to_string(f * 7) + "\n";
    for (int i = 0; i < jobs; ++i) {
        const std::string queue = "Q" + std::to_string(i % 10);
        const std::string path = "/data/jobs/customer/file" + std::to_string(i) + ".pdf";
        sqlite3_bind_text(insert, 1, queue.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, values.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, 1'700'000'000 + i);
        sqlite3_bind_int64(insert, 5, 1'700'000'001 + i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double PlainTable(QSize size) {
    const auto t0 = Clock::now();
    QStandardItemModel model(kPlainRows, HistoryModel::ColumnCount);
    for (int r = 0; r < kPlainRows; ++r)
        for (int c = 0; c < HistoryModel::ColumnCount; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("cell %1.%2").arg(r).arg(c)));
    QTableView view;
    view.setModel(&model);
    view.resize(size);
    view.show();
    view.grab();
    return Seconds(Clock::now() - t0);
}

double WindowStart(JobHistory& history, IPrompt& prompt, int& rows, QSize& size) {
    const auto t0 = Clock::now();
    HistoryWindow w(&history, prompt, {});
    w.show();
    w.grab();
    const double s = Seconds(Clock::now() - t0);
    rows = w.model()->rowCount();
    size = w.size();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    SilentPrompt prompt;
    std::string pattern = (fs::temp_directory_path() / "quillon-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    Fill(dir / kHistoryFileName, kJobs);
    auto history = JobHistory::Open(dir / kHistoryFileName, prompt.Sink());

    int rows = 0;
    QSize size;
    WindowStart(*history, prompt, rows, size);  // warm-up: fonts, styles, plugins
    PlainTable(size);
    const Comparison c = Compare(
        kRuns, [&] { return WindowStart(*history, prompt, rows, size); },
        [&] { return PlainTable(size); });
    std::printf(
        "history window over %d jobs (%d rows read): window %.1f ms, plain table of %d "
        "rows %.1f ms, ratio %.2f, best %.2f (target <= 1.5)\n",
        kJobs, rows, c.window * 1e3, kPlainRows, c.plain * 1e3, c.ratio, c.bestRatio);
    history.reset();
    fs::remove_all(dir);
    return 0;
}
