// The watcher engine in the test's own process: events lost to an overflowing event queue are
// made up for by listing the folder, and a history written before hot folders is brought up to
// date with its jobs.
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "core/history/JobHistory.h"
#include "core/hotfolders/HotFolderWatcher.h"
#include "send/Peers.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Once one empty Step has left the count at zero, more files are written than the kernel queues
// inotify events for while nobody reads, with no Step in between, so some events are dropped. One
// later Step must still count every file, which it can only do by listing the folder.
TEST(WatcherEngine, AnOverflowingEventQueueIsMadeUpByListingTheFolder) {
    PlainTempDir dir;
    const std::string hot = dir / "hot";
    fs::create_directories(hot);
    auto folders = ResolveFolders(dir.Path(), dir / "user", {});
    ASSERT_TRUE(folders);
    HotFolder h;
    h.name = "H";
    h.folder = hot;
    h.queue = "Q";
    h.archive = hot + "/Done";
    h.errors = hot + "/Errors";
    h.settleMs = 600'000;  // nothing is taken: the test counts what the watcher saw
    HotFolderWatcher watcher(*folders, {h}, {});
    watcher.Step({}, std::chrono::milliseconds(0));
    ASSERT_EQ(watcher.Waiting("H"), 0u);

    // More closed files than the kernel queues events for while nobody reads them.
    int queued = 16384;
    // When the file cannot be opened, the extraction does not run and queued keeps 16384; with
    // that value, files is 16384 + 100 = 16484.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    const int files = queued + 100;
    for (int i = 0; i < files; ++i)
        std::ofstream(hot + "/f" + std::to_string(i)) << "x";
    watcher.Step({}, std::chrono::milliseconds(100));
    // Files stay waiting because the settle time is ten minutes, so Waiting equals the number of
    // files created.
    EXPECT_EQ(watcher.Waiting("H"), static_cast<std::size_t>(files));
}

// The watched folder is renamed away, and the watcher must report it as failing. Once a folder of
// the same path is created again, stepping within a five-second limit must clear the failure, make
// the processing folder again and count the file found there.
TEST(WatcherEngine, AWatchedFolderThatGoesAwayFailsUntilItIsBack) {
    PlainTempDir dir;
    const std::string hot = dir / "hot";
    fs::create_directories(hot);
    auto folders = ResolveFolders(dir.Path(), dir / "user", {});
    ASSERT_TRUE(folders);
    HotFolder h;
    h.name = "H";
    h.folder = hot;
    h.queue = "Q";
    h.archive = hot + "/Done";
    h.errors = hot + "/Errors";
    h.settleMs = 600'000;
    HotFolderWatcher watcher(*folders, {h}, {});
    watcher.Step({}, std::chrono::milliseconds(0));
    // An empty failing text is the healthy state that the later checks return to.
    ASSERT_EQ(watcher.Counts("H").failing, "");

    fs::rename(hot, dir / "renamed");
    watcher.Step({}, std::chrono::milliseconds(200));
    // The failure text is matched by a substring, so other wording around it does not break the
    // check.
    EXPECT_NE(watcher.Counts("H").failing.find("was removed or renamed"), std::string::npos);

    // Back, with a new processing folder of this watcher in it, and its files seen again.
    fs::create_directories(hot);
    // This file is written after the folder is back, so the watcher must see it by watching or
    // listing the new folder.
    std::ofstream(hot + "/a.pdf") << "%PDF";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Steps repeat until the failure clears or five seconds pass, so the test cannot hang.
    while (!watcher.Counts("H").failing.empty() && std::chrono::steady_clock::now() < until)
        watcher.Step({}, std::chrono::milliseconds(100));
    EXPECT_EQ(watcher.Counts("H").failing, "");
    EXPECT_TRUE(fs::is_directory(watcher.ProcessingFolder(hot)));
    EXPECT_EQ(watcher.Waiting("H"), 1u);
}

// A database is built by hand in the first schema, marked user_version 1, with one sent job.
// JobHistory::Open must keep that row readable, with an empty hotFolder, and accept a new job that
// has hot-folder fields and a recorded move.
TEST(WatcherEngine, AHistoryOfTheFirstSchemaKeepsItsJobsAndGainsTheHotFolderFields) {
    PlainTempDir dir;
    const std::string file = dir / "History.sqlite";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const char* v1 =
            "CREATE TABLE jobs(id INTEGER PRIMARY KEY AUTOINCREMENT, queue TEXT NOT NULL, kind "
            "TEXT NOT NULL, address TEXT NOT NULL, port INTEGER NOT NULL, destination TEXT NOT "
            "NULL, model TEXT NOT NULL, version TEXT NOT NULL, ticket TEXT NOT NULL, "
            "ticket_values TEXT NOT NULL, file TEXT NOT NULL, size INTEGER NOT NULL, mtime_ns "
            "INTEGER NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL, started INTEGER "
            "NOT NULL, ended INTEGER NOT NULL DEFAULT 0, bytes INTEGER NOT NULL DEFAULT 0, result "
            "TEXT, message TEXT NOT NULL DEFAULT '', origin TEXT NOT NULL, user TEXT NOT NULL, "
            "host TEXT NOT NULL, pid INTEGER NOT NULL, process_start INTEGER NOT NULL);"
            "INSERT INTO jobs VALUES(NULL, 'Q', 'raw', '10.0.0.1', 9100, '', 'M', '1.0', 'T', '', "
            "'/a.pdf', 5, 0, 0, 0, 100, 101, 50, 'sent', '', 'cli', 'u', 'h', 1, 1);"
            "PRAGMA user_version = 1;";
        // A null callback runs all three statements in order, and any failure stops the test.
        ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto history = JobHistory::Open(file, {});
    ASSERT_TRUE(history);
    // The row inserted with a NULL id got 1, as the first row of an empty AUTOINCREMENT table.
    auto old = history->Find(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->file, "/a.pdf");
    EXPECT_EQ(old->result, "sent");
    EXPECT_EQ(old->hotFolder, "");

    JobRecord job;
    job.queue = "Q";
    job.file = "/hot/.p/b.pdf";
    job.origin = "hotfolder";
    job.hotFolder = "Proofs";
    // AUTOINCREMENT gives the new job an id above the existing row's 1.
    const std::int64_t id = history->Start(job);
    ASSERT_GT(id, 1);
    ASSERT_TRUE(history->RecordMoves({{id, "/hot/Done/b.pdf"}}));
    // The lookup uses the path given at Start, not the archive path recorded by RecordMoves, and
    // the found row must carry both.
    const auto last = history->LastJobOfFile("/hot/.p/b.pdf");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, id);
    EXPECT_EQ(last->hotFolder, "Proofs");
    EXPECT_EQ(last->movedTo, "/hot/Done/b.pdf");
}

}  // namespace
}  // namespace quillon::test
