// Jobs recorded by the writing thread: a burst's rows with their ends, a killed program's
// running rows, rows that cannot be written, and programs writing at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "HistorySupport.h"
#include "core/history/HistoryWriter.h"

namespace quillon::test {
namespace {

// Every Start gets the same shared record with an empty file name, and the name given to Start is
// the one that ends up in the row.
class HistoryWriting : public ::testing::Test {
protected:
    std::unique_ptr<JobHistory> OpenHistory() { return JobHistory::Open(file, sink.sink()); }

    std::shared_ptr<const JobRecord> shared =
        std::make_shared<const JobRecord>(SampleJob("Proofs", ""));
    TempDir dir;
    fs::path file = dir / kHistoryFileName;
    RecordingSink sink;
};

// Waits for the writing thread of another process.
bool WaitForRow(JobHistory& history, const std::string& path) {
    // Polls every 10 ms for up to 10 seconds and returns false if no row with that file appears in
    // time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        for (const JobRecord& r : history.List({}))
            if (r.file == path) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(HistoryWriting, EveryJobIsWrittenWithItsOwnEndAndARowThatFailsCostsOnlyItself) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    // Rows of these files are refused, as a full disk would refuse them.
    Poke(file,
         "CREATE TRIGGER refuse BEFORE INSERT ON jobs WHEN NEW.file LIKE '/bad%' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<std::int64_t> jobs, ids;
    {
        HistoryWriter writer(*history);
        // The first job starts after a pause: its row is there before it goes on.
        jobs.push_back(writer.Start(shared, "/f0", 1000));
        // The first job's row is already there, still running, before any End is called.
        const auto first = history->List({});
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].file, "/f0");
        EXPECT_EQ(first[0].result, "");

        // A burst of quick jobs, a few of whose rows fail.
        for (int i = 1; i < 60; ++i) {
            const std::string name = (i % 10 == 5 ? "/bad" : "/f") + std::to_string(i);
            jobs.push_back(writer.Start(shared, name, 1000 + i));
            writer.End(jobs.back(), i % 2 ? JobResult::Sent : JobResult::Refused,
                       "message " + std::to_string(i), i, 2000 + i);
        }
        // Ending job 0 after the burst must still give its own row the Failed result, message, and
        // 7 bytes.
        writer.End(jobs[0], JobResult::Failed, "Communication error", 7, 2000);
        for (const std::int64_t job : jobs)
            ids.push_back(writer.Id(job));
        // So is a job that starts after a slow one.
        std::this_thread::sleep_for(HistoryWriter::kGather + std::chrono::milliseconds(10));
        const std::int64_t late = writer.Start(shared, "/late", 1500);
        // A limit of 1 returns only the newest row, which must be /late, written and still running
        // right after Start returns.
        const auto lateRows = history->List(Where("", "", 0, 1));
        ASSERT_EQ(lateRows.size(), 1u);
        EXPECT_EQ(lateRows[0].file, "/late");
        EXPECT_EQ(lateRows[0].result, "");
        writer.End(late, JobResult::Sent, "", 1, 1501);
        // Jobs whose ids nobody asks for are written before the writer is gone.
        for (int i = 60; i < 70; ++i)
            writer.End(writer.Start(shared, "/f" + std::to_string(i), 1000 + i), JobResult::Sent,
                       "", i, 2000 + i);
    }

    // ids holds jobs 0 to 59; the six refused ones are skipped, and the other 54 must be distinct
    // row ids.
    std::set<std::int64_t> distinct;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 10 == 5) {
            EXPECT_EQ(ids[i], 0);
            continue;
        }
        ASSERT_GT(ids[i], 0);
        distinct.insert(ids[i]);
        const auto row = history->Find(ids[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->file, "/f" + std::to_string(i));
        EXPECT_EQ(row->started, static_cast<std::int64_t>(1000 + i));
        EXPECT_EQ(row->ended, static_cast<std::int64_t>(2000 + i));
        EXPECT_EQ(row->ticketValues, "JTCopies=2\n");
        if (i == 0) {
            EXPECT_EQ(row->result, "failed");
            EXPECT_EQ(row->message, "Communication error");
            EXPECT_EQ(row->bytes, 7);
        } else {
            EXPECT_EQ(row->result, i % 2 ? "sent" : "refused");
            EXPECT_EQ(row->message, "message " + std::to_string(i));
            EXPECT_EQ(row->bytes, static_cast<std::int64_t>(i));
        }
    }
    EXPECT_EQ(distinct.size(), ids.size() - 6);
    const auto rows = history->List({});
    // 71 jobs in all, 60 in the burst loop, /late and 10 more, minus the 6 refused rows, give 65
    // rows; /f69 is the newest.
    EXPECT_EQ(rows.size(), 65u);
    EXPECT_EQ(rows.front().file, "/f69");
    EXPECT_EQ(rows.front().result, "sent");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(HistoryWriting, AJobOfABurstLeftRunningByAKilledProgramBecomesInterrupted) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child ends two jobs, starts /stuck without ending it, tells the parent through the pipe,
    // and waits to be killed.
    if (child == 0) {
        auto history = JobHistory::Open(file, {});
        if (!history) ::_exit(1);
        HistoryWriter writer(*history);
        writer.End(writer.Start(shared, "/first", 1), JobResult::Sent, "", 1, 1);
        writer.End(writer.Start(shared, "/second", 2), JobResult::Sent, "", 2, 2);
        writer.Start(shared, "/stuck", 3);  // its row is the writing thread's to write
        (void)!::write(ready[1], "1", 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    // The result is kept and asserted only after the child is killed and reaped, so a missing row
    // cannot leave the child waiting.
    const bool written = WaitForRow(*history, "/stuck");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(written);

    // Only /stuck was left running by a process that has died, so exactly one row becomes
    // interrupted; the two ended rows keep sent.
    EXPECT_EQ(history->MarkInterrupted(), 1);
    std::vector<std::string> seen;
    for (const JobRecord& r : history->List({}))
        seen.push_back(r.file + " " + r.result);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"/stuck interrupted", "/second sent", "/first sent"}));
}

TEST_F(HistoryWriting, EightProgramsWritingBurstsAtOnceLoseNoRow) {
    constexpr int kWriters = 8;
    constexpr int kJobsEach = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            auto history = JobHistory::Open(file, {});
            if (!history) ::_exit(1);
            // Each child gets its own record, so its rows carry queue W<w>, which keeps the queue
            // and file pairs of different children apart.
            auto mine = std::make_shared<const JobRecord>(SampleJob("W" + std::to_string(w), ""));
            HistoryWriter writer(*history);
            std::vector<std::int64_t> jobs;
            for (int j = 0; j < kJobsEach; ++j) {
                jobs.push_back(writer.Start(mine, "/" + std::to_string(j), j));
                writer.End(jobs.back(), JobResult::Sent, "", j, j);
            }
            int unwritten = 0;
            for (const std::int64_t job : jobs)
                unwritten += writer.Id(job) > 0 ? 0 : 1;
            ::_exit(unwritten == 0 ? 0 : 2);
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
    const auto rows = history->List(Where("", "", 0, kWriters * kJobsEach + 10));
    EXPECT_EQ(rows.size(), std::size_t(kWriters * kJobsEach));
    std::set<std::string> distinct;
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, "sent");
        // Each job is written with bytes j and file /j, so a row whose file does not match its
        // bytes shows that one job's end reached another job's row.
        EXPECT_EQ(r.file, "/" + std::to_string(r.bytes));
        distinct.insert(r.queue + r.file);
    }
    EXPECT_EQ(distinct.size(), rows.size());
}

}  // namespace
}  // namespace quillon::test
