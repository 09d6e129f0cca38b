// Jobs sent to an IPP printer without waiting: a later follow-up writes how they ended into
// the history.
#include <unistd.h>

#include <chrono>

#include "IppPeer.h"
#include "core/history/JobHistory.h"
#include "core/submit/IppJobFollowUp.h"
#include "core/submit/JobRecorder.h"

namespace quillon::test {
namespace {

using Clock = std::chrono::steady_clock;

// Records into a real history what a send of the queue does.
class HistoryOfQueue : public IJobRecorder {
public:
    HistoryOfQueue(JobHistory& history, const CPrintQueue& queue)
        : history_(history), queue_(queue) {}
    std::int64_t Started(const std::string& path) override {
        JobRecord row;
        row.queue = queue_.name;
        row.kind = "ipp";
        row.destination = queue_.queueOrFolder;
        row.file = path;
        return history_.Start(row);
    }
    void Ended(std::int64_t id, JobResult result, const std::string& message,
               std::int64_t bytes) override {
        history_.Complete(id, result, message, bytes);
    }
    void PrinterJob(std::int64_t id, std::int64_t ippJobId, const std::string& state) override {
        history_.SetPrinterJob(id, ippJobId, state);
    }

private:
    JobHistory& history_;
    const CPrintQueue& queue_;
};

class IppFollowUpTest : public IppDriverTest {
protected:
    void SetUp() override {
        IppDriverTest::SetUp();
        history = JobHistory::Open(dir / "History.sqlite", {});
        ASSERT_TRUE(history);
    }
    // Sends one file without waiting; its row in the history.
    std::int64_t SendOne() {
        HistoryOfQueue recorder(*history, queue);
        state.recorder = &recorder;
        ui.files = {File("a.pdf", Pdf("x"))};
        EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed)
            << ::testing::PrintToString(ui.log);
        state.recorder = nullptr;
        return history->OpenPrinterJobs().empty() ? 0 : history->OpenPrinterJobs()[0].id;
    }
    std::string StateOf(std::int64_t id) { return history->Find(id)->printerJobState; }
    std::unique_ptr<JobHistory> history;
};

TEST_F(IppFollowUpTest, AJobTheSendLeftProcessingGetsTheStateItEndedIn) {
    // The failing printer ends its jobs at once, perhaps before the first question.
    const struct {
        const char* env;
        bool held;
        const char* end;
    } cases[] = {{"IPP_PEER_DELAY=2", true, "completed"}, {"IPP_PEER_FAIL=1", false, "aborted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        StartPrinter(c.env);
        const std::int64_t id = SendOne();
        ASSERT_NE(id, 0);
        if (c.held) {
            FollowUpIppJobs(*history);  // the answer to Print-Job may have said pending
            EXPECT_EQ(StateOf(id), "processing");
            EXPECT_EQ(FollowUpIppJobs(*history), 0);  // nothing new to write
        }
        for (int i = 0; i < 40 && !history->OpenPrinterJobs().empty(); ++i) {
            ::usleep(250'000);
            FollowUpIppJobs(*history);
        }
        EXPECT_EQ(StateOf(id), c.end);
        EXPECT_TRUE(history->OpenPrinterJobs().empty());  // an ended job is not asked again
        printer.reset();
    }
}

TEST_F(IppFollowUpTest, APrinterThatIsGoneDoesNotHoldUpTheOthers) {
    StartPrinter("IPP_PEER_DELAY=1");
    const std::int64_t id = SendOne();
    ASSERT_NE(id, 0);
    // A job of a printer that no longer listens, and one of a host that never answers.
    JobRecord gone;
    gone.kind = "ipp";
    gone.destination = "ipp://127.0.0.1:1/ipp/print";
    history->SetPrinterJob(history->Start(gone), 7, "processing");
    gone.destination = "ipp://192.0.2.1/ipp/print";
    history->SetPrinterJob(history->Start(gone), 8, "pending");
    // A job the live printer no longer knows.
    JobRecord forgotten = *history->Find(id);
    forgotten.id = 0;
    const std::int64_t forgottenId = history->Start(forgotten);
    history->SetPrinterJob(forgottenId, 4242, "processing");
    ::sleep(2);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(FollowUpIppJobs(*history), 2);
    EXPECT_LT(Clock::now() - start, kFollowUpTimeout * 2);
    EXPECT_EQ(StateOf(id), "completed");
    EXPECT_EQ(StateOf(forgottenId), "not-found");
    EXPECT_EQ(history->OpenPrinterJobs().size(), 2u);

    // Stopped: the silent host is not waited for.
    const Clock::time_point again = Clock::now();
    FollowUpIppJobs(*history, [] { return true; });
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(1));
}

}  // namespace
}  // namespace quillon::test
