// Cancel, Abort and the failures that end a submission, against real peers.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "DriverFixture.h"
#include "PeerSupport.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

// Adds two local peers, each started only by a test that needs it, and points the inherited queue
// at the one that was started.
class StopTest : public DriverTest {
protected:
    void StartRaw() {
        std::string why;
        ASSERT_TRUE(raw.Start(&why)) << why;
        queue.type = kQueueRaw;
        queue.port = raw.Port();
    }
    // LPR also needs a queue name, and "lp" is the name the spool is checked under later.
    void StartLpd() {
        std::string why;
        ASSERT_TRUE(lpd.Start(&why)) << why;
        queue.type = kQueueLpr;
        queue.port = lpd.Port();
        queue.queueOrFolder = "lp";
    }
    Peer raw{"raw-peer"};
    Peer lpd{"lpd-peer"};
};

TEST_F(StopTest, CancelDuringTheFirstOfThreeFilesLetsItFinishAndSendsNoMore) {
    StartRaw();
    const std::string first(50000, '1');
    ui.files = {File("1.bin", first), File("2.bin", "two"), File("3.bin", "three")};
    // The UI presses Cancel as the first file is named. The test expects that file to arrive
    // whole, 50000 bytes on one connection, and the other two files never to be named.
    ui.cancelAfterFiles = 1;
    const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Cancelled);
    EXPECT_EQ(out.sent, 1);
    const auto conns = RawConnections(raw);
    ASSERT_EQ(conns.size(), 1u);
    EXPECT_TRUE(SameBytes(conns[0], first));
    EXPECT_EQ(ui.Entries("file: ").size(), 1u);
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_EQ(SendSummary(out), "Cancelled during 1.bin: sent 1 of 3 files to Q");
}

TEST_F(StopTest, AbortOnASharedConnectionStopsTheDataAtTheNextBlockAndStillSendsTheTrailer) {
    StartRaw();
    // Four blocks of data inside the PDF wrapping, so an Abort at the third block leaves the file
    // unfinished.
    const std::string big = Pdf(std::string(4 * kTransferBlockSize, 'x'));
    ui.files = {File("big.pdf", big), File("next.pdf", Pdf("next"))};
    ui.abortAfterBlocks = 3;
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Aborted);
    EXPECT_EQ(out.sent, 0);
    const auto conns = RawConnections(raw);
    ASSERT_EQ(conns.size(), 1u);
    // The header still gives the full size, only three blocks follow, and the trailer is sent
    // anyway. next.pdf never starts, so sent stays 0.
    EXPECT_TRUE(SameBytes(conns[0], "BEGIN big.pdf " + std::to_string(big.size()) + "\n" +
                                        big.substr(0, 3 * kTransferBlockSize) + "\r\nEND big.pdf"));
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_EQ(SendSummary(out), "Aborted during big.pdf: sent 0 of 2 files to Q");
}

TEST_F(StopTest, AbortInsideAnLprJobLeavesItIncomplete) {
    StartLpd();
    ui.files = {File("big.pdf", Pdf(std::string(4 * kTransferBlockSize, 'x'))),
                File("next.pdf", Pdf("n"))};
    ui.abortAfterBlocks = 3;
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Aborted);
    // One job number was used up, yet the peer keeps no data file for it under lp, so the job it
    // started is left incomplete.
    EXPECT_EQ(NextJobNumber(), 1);  // the job was started
    EXPECT_TRUE(SpooledDataFiles(lpd, "lp").empty()) << lpd.Report("jobs");
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_EQ(out.stoppedDuring, "big.pdf");
    // The progress window must be closed again by the time the call returns.
    EXPECT_FALSE(ui.ProgressShown());
}

// The person's Abort is told as information, not as the printer's failure.
TEST_F(StopTest, AbortEndsAWaitOnAPrinterThatStoppedAnsweringWithTheCommunicationMessage) {
    // Larger than what the kernel buffers on loopback, so the sender has to wait.
    const std::string big = dir / "big.bin";
    { std::ofstream f(big, std::ios::binary); }
    // 64u << 20 is 67,108,864 bytes. The file is created empty and grown to that size without
    // writing any data.
    std::filesystem::resize_file(big, 64u << 20);
    for (short type : {kQueueRaw, kQueueLpr}) {
        SCOPED_TRACE(type);
        // A fresh silent printer for each queue type, so the LPR pass does not meet the connection
        // the raw pass left behind.
        SilentPrinter printer;
        ASSERT_NE(printer.Port(), 0);
        queue.type = type;
        queue.port = printer.Port();
        queue.queueOrFolder = "lp";
        // The log and the icons are cleared, so the checks below see only this pass.
        ui.log.clear();
        ui.icons.clear();
        ui.files = {big, big};
        ui.abortAfterIdlePumps = 10;  // half a second without progress
        const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Aborted);
        const auto messages = ui.Entries("message: ");
        ASSERT_EQ(messages.size(), 1u);
        // This is a prefix test: the message must start with the communication-error text, then
        // ECANCELED's number and a newline.
        EXPECT_EQ(messages[0].rfind(std::string(submit_text::kCommunicationError) +
                                        std::to_string(ECANCELED) + "\n",
                                    0),
                  0u)
            << messages[0];
        EXPECT_EQ(ui.icons, std::vector<MessageIcon>{MessageIcon::Information});
        EXPECT_EQ(out.stoppedDuring, "big.bin");
        EXPECT_FALSE(ui.ProgressShown());
    }
}

TEST_F(StopTest, APrinterThatRefusesTheConnectionGetsTheConnectionMessage) {
    struct Case {
        const char* what;
        short type;
        bool withTicket;
        bool progressOpened;
    };
    for (const Case& c : {Case{"raw, shared connection", kQueueRaw, true, false},
                          Case{"raw, a connection per file", kQueueRaw, false, true},
                          Case{"LPR", kQueueLpr, true, true}}) {
        SCOPED_TRACE(c.what);
        queue.type = c.type;
        // A free loopback port, so the printer refuses the connection.
        queue.port = FreeLoopbackPort();
        queue.queueOrFolder = "lp";
        ui.log.clear();
        ui.icons.clear();
        ui.files = {File("a.pdf", Pdf("a"))};
        const SubmitOutcome out =
            c.withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
        const auto messages = ui.Entries("message: ");
        ASSERT_EQ(messages.size(), 1u);
        // Warning here, where the person's Abort in the test above got Information.
        EXPECT_EQ(ui.icons, std::vector<MessageIcon>{MessageIcon::Warning});
        EXPECT_EQ(messages[0].rfind(std::string(submit_text::kConnectFailed) + "\n", 0), 0u)
            << messages[0];
        // A raw queue with a shared connection fails before the progress window opens. A
        // connection per file and LPR open the window first, and it is closed again in every case.
        EXPECT_EQ(ui.Entries("progress: ").size(), c.progressOpened ? 1u : 0u);
        EXPECT_FALSE(ui.ProgressShown());
    }
}

// A FIFO without a writer would hold the open forever; it fails as a missing file does.
TEST_F(StopTest, AFileThatCannotBeOpenedEndsTheSubmissionWithItsFullPath) {
    StartRaw();
    const std::string missing = dir / "missing.pdf";
    const std::string fifo = dir / "fifo.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each bad path is tried both with and without a ticket, four submissions in all.
    for (const std::string& bad : {missing, fifo}) {
        for (bool withTicket : {false, true}) {
            SCOPED_TRACE(bad + (withTicket ? " with ticket" : " without ticket"));
            ui.log.clear();
            ui.files = {File("a.pdf", Pdf("a")), bad, File("c.pdf", Pdf("c"))};
            const SubmitOutcome out =
                withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
            EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
            // a.pdf goes out before the bad path is reached, and c.pdf is never tried.
            EXPECT_EQ(out.sent, 1);
            // The message names the full path, while the summary below names only the file name.
            EXPECT_EQ(ui.Entries("message: "),
                      std::vector<std::string>{submit_text::kUnableToOpenFile + bad});
            EXPECT_EQ(SendSummary(out), "Failed during " +
                                            std::filesystem::path(bad).filename().string() +
                                            ": sent 1 of 3 files to Q");
            EXPECT_FALSE(ui.ProgressShown());
        }
    }
}

}  // namespace
}  // namespace quillon::test
