/*
 * Tests the job history store kept in an SQLite file in a temporary folder: every job result with
 * its message and bytes, the upgrade of a first-schema file, listing newest first with filters,
 * damaged or unusable files, rows of killed processes, pruning, and writers in several processes
 * at once. Each test opens the store through OpenHistory with a RecordingSink, so it can count the
 * warnings given. Poke changes rows or the schema through its own connection, which stands in for
 * old rows, another host, or another version of the file. Forked children write with their own
 * stores on the same file, and pipes or exit codes report their results back.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "HistorySupport.h"
#include "core/platform/HostIdentity.h"

namespace quillon::test {
namespace {

// Each OpenHistory call makes a new store on the same file, so a reopened store must see what an
// earlier one wrote.
class HistoryStore : public ::testing::Test {
protected:
    std::unique_ptr<JobHistory> OpenHistory() { return JobHistory::Open(file, sink.sink()); }

    TempDir dir;
    fs::path file = dir / kHistoryFileName;
    RecordingSink sink;
};

// name is the text stored for each result, and ParseResult must map it back to the same JobResult.
TEST_F(HistoryStore, EveryResultIsKeptWithItsMessageAndBytes) {
    const struct {
        JobResult result;
        const char* name;
        const char* message;
        std::int64_t bytes;
    } cases[] = {
        {JobResult::Sent, "sent", "", 1300},
        {JobResult::Failed, "failed", "Communication error ! Code : 111", 0},
        {JobResult::Refused, "refused", "Not a file of the ticket's emulation (PDF)", 0},
        {JobResult::Cancelled, "cancelled", "", 0},
        {JobResult::Aborted, "aborted", "Stopped during a.ps", 4096},
    };
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A running row has an empty result, no end time, and this process's host and pid, which
        // are what MarkInterrupted checks later.
        const std::int64_t id = history->Start(SampleJob("Proofs", "/tmp/a.ps"));
        ASSERT_GT(id, 0);
        auto running = history->Find(id);
        ASSERT_TRUE(running);
        EXPECT_EQ(running->result, "");
        EXPECT_EQ(running->ended, 0);
        EXPECT_EQ(running->host, LocalHostName());
        EXPECT_EQ(running->pid, ::getpid());

        ASSERT_TRUE(history->Complete(id, c.result, c.message, c.bytes));
        auto row = history->Find(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->result, c.name);
        EXPECT_EQ(row->message, c.message);
        EXPECT_EQ(row->bytes, c.bytes);
        EXPECT_GT(row->ended, 0);
        EXPECT_EQ(row->ticketValues, "JTCopies=2\n");
        EXPECT_EQ(row->port, 9100);
        EXPECT_EQ(ParseResult(c.name), c.result);
    }
    // Completing an unknown id returns false without creating a row or raising a message.
    EXPECT_FALSE(history->Complete(9999, JobResult::Sent, "", 0));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(HistoryStore, AHistoryOfTheFirstSchemaGainsTheLaterFieldsAndKeepsItsRows) {
    std::int64_t id = 0;
    {
        auto history = OpenHistory();
        ASSERT_TRUE(history);
        id = history->Start(SampleJob("Press", "/tmp/a.pdf"));
        ASSERT_TRUE(history->Complete(id, JobResult::Sent, "", 10));
    }
    // Dropping the four later columns and setting user_version to 1 makes the file look like the
    // first schema; reopening must add the columns back with empty values, keep the row, and let
    // SetPrinterJob write to them.
    Poke(file,
         "ALTER TABLE jobs DROP COLUMN printer_job_id; ALTER TABLE jobs DROP COLUMN "
         "printer_job_state; ALTER TABLE jobs DROP COLUMN hotfolder; ALTER TABLE jobs DROP "
         "COLUMN moved_to; PRAGMA user_version = 1");
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    auto row = history->Find(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->result, "sent");
    EXPECT_EQ(row->printerJobId, 0);
    EXPECT_EQ(row->printerJobState, "");
    EXPECT_EQ(row->hotFolder, "");
    ASSERT_TRUE(history->SetPrinterJob(id, 17, "completed"));
    row = history->Find(id);
    EXPECT_EQ(row->printerJobId, 17);
    EXPECT_EQ(row->printerJobState, "completed");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(HistoryStore, RowsSurviveReopeningAndListNewestFirstWithFilters) {
    {
        auto history = OpenHistory();
        ASSERT_TRUE(history);
        for (int i = 0; i < 6; ++i) {
            const auto id =
                history->Start(SampleJob(i % 2 ? "Odd" : "Even", "/f" + std::to_string(i)));
            history->Complete(id, i == 4 ? JobResult::Failed : JobResult::Sent, "", 0);
        }
    }
    // Ids 1 and 2 are /f0 and /f1; moving their start to 1000 lets the since filter of 2000 below
    // leave out exactly those two rows.
    Poke(file, "UPDATE jobs SET started = 1000 WHERE id <= 2");
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    const auto files = [&](const HistoryFilter& f) {
        std::vector<std::string> out;
        for (const auto& r : history->List(f))
            out.push_back(r.file);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(files({}), (V{"/f5", "/f4", "/f3", "/f2", "/f1", "/f0"}));
    EXPECT_EQ(files(Where("Even")), (V{"/f4", "/f2", "/f0"}));
    EXPECT_EQ(files(Where("", "failed")), (V{"/f4"}));
    EXPECT_EQ(files(Where("Odd", "failed")), V{});
    EXPECT_EQ(files(Where("", "", 2000)), (V{"/f5", "/f4", "/f3", "/f2"}));
    // A limit of 2 keeps the two newest rows.
    EXPECT_EQ(files(Where("", "", 0, 2)), (V{"/f5", "/f4"}));
    EXPECT_TRUE(sink.messages.empty());
}

// Not a database at all, and a database whose pages were overwritten.
TEST_F(HistoryStore, DamagedFileIsKeptAsideWithOneWarningAndANewHistoryStarts) {
    for (const bool truncatedDatabase : {false, true}) {
        SCOPED_TRACE(truncatedDatabase);
        // Clears the copy left by the previous pass, so each pass checks its own damaged file and
        // single warning.
        fs::remove(file.string() + ".damaged");
        sink.messages.clear();
        std::string damage(8192, 'x');
        if (truncatedDatabase) {
            {
                auto history = OpenHistory();
                history->Start(SampleJob("Q", "/f"));
            }
            // The checkpoint writes the WAL into the main file and empties it, so the overwritten
            // bytes hit the rows and not a log that could repair them.
            Poke(file, "PRAGMA wal_checkpoint(TRUNCATE)");
            damage = ReadBytes(file);
            damage.replace(100, 4000, std::string(4000, '\x7f'));
        }
        WriteBytes(file, damage);

        // Opening must move the damaged bytes aside unchanged to History.sqlite.damaged, warn
        // once, and start an empty history in which one new job gives one row.
        auto history = OpenHistory();
        ASSERT_TRUE(history);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].first, MessageIcon::Warning);
        EXPECT_NE(sink.messages[0].second.find("History.sqlite.damaged"), std::string::npos);
        EXPECT_EQ(ReadBytes(file.string() + ".damaged"), damage);
        EXPECT_GT(history->Start(SampleJob("Q", "/g")), 0);
        EXPECT_EQ(history->List({}).size(), 1u);
    }
}

TEST_F(HistoryStore, UnusableHistoryGivesNoneAfterOneWarningAndLeavesTheFileAlone) {
    // A folder where the file should be, and a file of a newer schema.
    fs::create_directories(file);
    // A folder in the file's place gives no store and one message, and the folder is left where it
    // was.
    EXPECT_FALSE(OpenHistory());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(fs::is_directory(file));
    fs::remove(file);

    // Creates the file with the current schema and closes it at once, so that Poke can then mark
    // it as a newer version.
    OpenHistory();
    Poke(file, "PRAGMA user_version = 99");
    sink.messages.clear();
    EXPECT_FALSE(OpenHistory());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].second.find("newer version"), std::string::npos);
    // A file of a newer schema is refused, but it is not treated as damaged and no copy is made.
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
}

TEST_F(HistoryStore, OnlyRowsOfDeadProcessesOfThisHostBecomeInterrupted) {
    // A child that starts a job and is killed in the middle of it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child reports through the pipe whether its row was started ('1') or not ('0'), then
    // waits until the parent kills it, so the row stays running with a pid that has died.
    const pid_t child = ::fork();
    if (child == 0) {
        auto history = JobHistory::Open(file, {});
        const bool started = history && history->Start(SampleJob("Q", "/killed")) > 0;
        const char c = started ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    auto history = OpenHistory();
    ASSERT_TRUE(history);
    const auto mine = history->Start(SampleJob("Q", "/live"));
    const auto elsewhere = history->Start(SampleJob("Q", "/other-host"));
    // This row is moved to another host; it must stay running, as must the parent's own live row.
    Poke(file, "UPDATE jobs SET host = 'another-host', pid = 1 WHERE file = '/other-host'");

    // Only the killed child's row qualifies, so the count is 1, and a second call finds nothing
    // more to mark.
    EXPECT_EQ(history->MarkInterrupted(), 1);
    const auto rows = history->List(Where("", "interrupted"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].file, "/killed");
    EXPECT_FALSE(rows[0].message.empty());
    EXPECT_EQ(history->Find(mine)->result, "");
    EXPECT_EQ(history->Find(elsewhere)->result, "");
    EXPECT_EQ(history->MarkInterrupted(), 0);
}

TEST_F(HistoryStore, PruningDropsOldRowsThenAllButTheNewestJobsAndKeepsRunningOnes) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 10; ++i) {
        ids.push_back(history->Start(SampleJob("Q", "/f" + std::to_string(i))));
        if (i != 0) history->Complete(ids.back(), JobResult::Sent, "", 0);
    }
    const std::int64_t now = std::time(nullptr);
    // Rows 0 .. 2 are 100 days old; row 0 still runs.
    Poke(file,
         "UPDATE jobs SET started = started - 100 * 86400 WHERE id <= " + std::to_string(ids[2]));
    // Days 90 drops the old finished rows /f1 and /f2 but keeps the running /f0, leaving 8 rows.
    EXPECT_EQ(history->Prune({.days = 90, .maxJobs = 0}, now), 2);
    EXPECT_EQ(history->List({}).size(), 8u);
    // Seven finished rows remain, /f3 to /f9; keeping the newest 4 drops /f3, /f4 and /f5, and the
    // running /f0 stays.
    EXPECT_EQ(history->Prune({.days = 0, .maxJobs = 4}, now), 3);
    std::vector<std::string> left;
    for (const auto& r : history->List({}))
        left.push_back(r.file);
    EXPECT_EQ(left, (std::vector<std::string>{"/f9", "/f8", "/f7", "/f6", "/f0"}));
    // Default settings remove nothing more.
    EXPECT_EQ(history->Prune({}, now), 0);
}

TEST_F(HistoryStore, EightProcessesWritingAtOnceLoseNoRow) {
    constexpr int kWriters = 8;
    constexpr int kJobsEach = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            int failures = 0;
            auto history = JobHistory::Open(file, {});
            // If the child cannot open the store, the loop does not run and the child exits with
            // 1.
            for (int j = 0; history && j < kJobsEach; ++j) {
                const auto id =
                    history->Start(SampleJob("W" + std::to_string(w), "/" + std::to_string(j)));
                if (id == 0 || !history->Complete(id, JobResult::Sent, "", j)) ++failures;
            }
            ::_exit(history && failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    // The limit is set above the 320 rows written, so it cannot hide rows; distinct queue and file
    // pairs show that no row was written twice.
    const auto rows = history->List(Where("", "", 0, kWriters * kJobsEach + 10));
    EXPECT_EQ(rows.size(), std::size_t(kWriters * kJobsEach));
    std::set<std::string> distinct;
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, "sent");
        distinct.insert(r.queue + r.file);
    }
    EXPECT_EQ(distinct.size(), rows.size());
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace quillon::test
