// Submissions to printers, daemons, folders and files that misbehave: every wait ends, and a
// submission reports success only when every file arrived whole.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DriverFixture.h"
#include "PeerSupport.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitMessages.h"
#include "send/ScriptedPeer.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test runs with a 0.5 s connect limit, a 1 s idle limit and the queue "lp". Message expects
// exactly one message entry; if there is none it returns "", so the test goes on to report the
// other checks.
class MisbehavingTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        state.timeouts.connect = 500ms;
        state.timeouts.idle = 1s;
        queue.queueOrFolder = "lp";
    }
    // The one message the person saw.
    std::string Message() {
        const auto messages = ui.Entries("message: ");
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? "" : messages[0];
    }
};

// An LPR daemon that answers every step of a job as a good one does, except one.
enum class Misstep { Refuses, Closes, Silent };

// Reads each part of an LPR job in order and acknowledges with a zero byte. At badStep it
// misbehaves instead. Refuses writes an error line, Silent holds the connection open without
// answering, and Closes only returns. Every misstep ends the script at that step.
ScriptedPeer::Script LprDaemon(int badStep, Misstep how) {
    return [badStep, how](PeerConnection& c) {
        // Steps 0..4 answer a zero byte; step 5 is the end, after the client's last byte.
        auto answer = [&](int step) {
            if (step != badStep) {
                if (step < 5) c.Write(std::string(1, '\0'));
                return true;
            }
            // Before the end, the refusal starts with byte 1 and reads "nope". At the end it
            // starts with byte 3 and reads "missing data". The test expects these texts back in
            // the message.
            if (how == Misstep::Refuses) c.Write(step < 5 ? "\x01nope\n" : "\x03missing data\n");
            if (how == Misstep::Silent) c.StaySilent();
            return false;
        };
        c.ReadLine();  // 02 queue
        if (!answer(0)) return;
        const std::string control = c.ReadLine();  // 02 count cfA...
        if (!answer(1)) return;
        // The command line is one command byte, then a count; substr(1) skips the byte, and stoul
        // reads the count up to the space. One extra byte is read for the zero octet that RFC 1179
        // puts after a file's contents.
        c.ReadExactly(std::stoul(control.substr(1)) + 1);
        if (!answer(2)) return;
        const std::string data = c.ReadLine();  // 03 count dfA...
        if (!answer(3)) return;
        c.ReadExactly(std::stoul(data.substr(1)) + 1);
        if (!answer(4)) return;
        // Waits for the client to close before the final answer, so step 5 only comes after the
        // client's last byte.
        c.ReadToEnd();
        answer(5);
    };
}

// Six steps, each with three missteps, give 18 runs. In each run a.pdf must fail within 5 s, with
// a message naming the step, and b.pdf is never begun. The one exception is a close or silence at
// step 5.
TEST_F(MisbehavingTest, AnLprDaemonThatRefusesClosesOrFallsSilentAtAnyStepFailsTheFile) {
    queue.type = kQueueLpr;
    const char* what[] = {"print job", "control file",         "control file's contents",
                          "data file", "data file's contents", "job"};
    for (int step = 0; step <= 5; ++step) {
        for (Misstep how : {Misstep::Refuses, Misstep::Closes, Misstep::Silent}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", misstep " +
                         std::to_string(static_cast<int>(how)));
            ScriptedPeer daemon(LprDaemon(step, how));
            queue.port = daemon.Port();
            ui.log.clear();
            ui.files = {File("a.pdf", Pdf("lpr")), File("b.pdf", Pdf("never"))};
            // The number file is seeded with 7, so the job number taken at the start of the job
            // leaves 8 behind whatever the daemon did.
            WriteBytes(jobNumberFile(), "7\n");
            const auto start = std::chrono::steady_clock::now();
            const SubmitOutcome out = SendFilesWithTicket(state, ui);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
            // A daemon that closes, or stays silent, once it has acknowledged everything has
            // the job (a plain RFC 1179 daemon ends like that); only words at the end refuse.
            if (step == 5 && how != Misstep::Refuses) {
                EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
                EXPECT_EQ(out.sent, 2);
                continue;
            }
            EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
            EXPECT_EQ(out.sent, 0);
            EXPECT_EQ(NextJobNumber(), 8);  // taken as the job began, refused or not
            // Only a.pdf was started; the failure stops the submission before b.pdf.
            EXPECT_EQ(ui.Entries("file: "), std::vector<std::string>{"a.pdf"});
            const std::string message = Message();
            EXPECT_EQ(message.rfind(submit_text::kCommunicationError, 0), 0u) << message;
            std::string words;
            if (how == Misstep::Refuses)
                words = std::string("The print server refused the ") + what[step] +
                        (step < 5 ? " (answer 1): nope" : " (answer 3): missing data");
            else if (how == Misstep::Silent)
                words = "did not answer for 1 second.";
            else if (step != 3)  // the data may meet the closed connection first
                words = std::string("did not acknowledge the ") + what[step];
            EXPECT_NE(message.find(words), std::string::npos) << message;
            EXPECT_NE(message.find("Stopped during a.pdf; 0 of 2 files had been sent."),
                      std::string::npos)
                << message;
            EXPECT_FALSE(ui.ProgressShown());
        }
    }
}

// Three raw printers are tried in turn: one that never accepts the connection, one that closes at
// once, and one that stops reading after 1 MiB. Each must fail the submission with its own
// message.
TEST_F(MisbehavingTest, ARawPrinterThatNeverAcceptsClosesAtOnceOrStopsReadingFailsTheFile) {
    queue.type = kQueueRaw;
    const std::string big = dir / "big.bin";
    { std::ofstream f(big, std::ios::binary); }
    // The file is grown to 32 MiB without writing its bytes, so making it is cheap, yet it still
    // fills the loopback buffers.
    fs::resize_file(big, 32u << 20);  // more than loopback buffers take
    {
        UnacceptingPrinter printer;
        queue.port = printer.Port();
        ui.files = {File("a.bin", "x")};
        EXPECT_EQ(SendFilesWithoutTicket(state, ui).end, SubmitOutcome::End::Failed);
        // The connect failure is reported in full: the connect text, the printer's address with
        // the 0.5 s limit, then which file it stopped at.
        EXPECT_EQ(Message(), std::string(submit_text::kConnectFailed) + "\nThe printer at " +
                                 "127.0.0.1:" + std::to_string(printer.Port()) +
                                 " did not accept the connection within 0.5 seconds.\n" +
                                 "Stopped during a.bin; 0 of 1 files had been sent.");
    }
    {
        ui.log.clear();
        ScriptedPeer printer([](PeerConnection&) {});
        queue.port = printer.Port();
        ui.files = {File("a.bin", "closed at once")};
        const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
        EXPECT_EQ(out.sent, 0);
        // Only the start of the message is fixed, because the error that a closed peer produces
        // varies.
        EXPECT_EQ(Message().rfind(submit_text::kCommunicationError, 0), 0u);
    }
    {
        ui.log.clear();
        ScriptedPeer printer([](PeerConnection& c) {
            c.ReadExactly(1 << 20);
            c.StaySilent();
        });
        queue.port = printer.Port();
        // The large file is given by path; next.bin is never reached, and the message names
        // big.bin with 0 of 2 sent.
        ui.files = {big, File("next.bin", "next")};
        const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
        const std::string message = Message();
        // The message carries ETIMEDOUT and then "it had taken " followed by a byte count that
        // varies from run to run, so only the beginning is compared.
        EXPECT_EQ(message.rfind(std::string(submit_text::kCommunicationError) +
                                    std::to_string(ETIMEDOUT) +
                                    "\nThe printer at 127.0.0.1:" + std::to_string(printer.Port()) +
                                    " took no data for 1 second; it had taken ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("Stopped during big.bin; 0 of 2 files had been sent."),
                  std::string::npos)
            << message;
    }
}

TEST_F(MisbehavingTest, ARawPrinterThatTalksWhileItReadsGetsEveryByte) {
    queue.type = kQueueRaw;
    // For every chunk it reads, the printer writes back a status text plus as many spaces, so the
    // sender must keep sending while unread replies pile up.
    ScriptedPeer printer([](PeerConnection& c) {
        for (std::string s = c.ReadSome(); !s.empty(); s = c.ReadSome())
            c.Write("@PJL USTATUS DEVICE\r\nCODE=10001\r\n" + std::string(s.size(), ' '));
    });
    queue.port = printer.Port();
    const std::string data = Pdf(std::string(4u << 20, 'p'));
    ui.files = {File("a.pdf", data)};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed) << ui.log.back();
    // Waits up to 2 s for the printer to finish before its received count is compared with the
    // framed size of a.pdf.
    for (int i = 0; i < 100 && printer.Finished() == 0; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(printer.Received(), Framed("a.pdf", data).size());
}

// An empty first file is tried on LPR, raw and folder queues, each with and without a ticket, for
// six runs. Every run must fail with the empty-file message. Afterwards no peer may hold any data:
// the spool has no data files, every raw connection is empty, and the folder is empty.
TEST_F(MisbehavingTest, AnEmptyFileIsRefusedBeforeItsJobStarts) {
    Peer lpd("lpd-peer"), raw("raw-peer");
    std::string why;
    ASSERT_TRUE(lpd.Start(&why)) << why;
    ASSERT_TRUE(raw.Start(&why)) << why;
    const std::string out = dir / "out";
    fs::create_directory(out);
    struct Case {
        short type;
        std::uint16_t port;
    };
    for (const Case& c :
         {Case{kQueueLpr, lpd.Port()}, Case{kQueueRaw, raw.Port()}, Case{kQueueFolder, 0}}) {
        for (bool withTicket : {true, false}) {
            SCOPED_TRACE(std::to_string(c.type) + (withTicket ? " with ticket" : ""));
            queue.type = c.type;
            queue.port = c.port;
            queue.queueOrFolder = c.type == kQueueFolder ? out : "lp";
            ui.log.clear();
            SetEmulation(99);  // no sniffer, so the empty file is not refused as a non-PDF
            ui.files = {File("empty.pdf", ""), File("b.pdf", Pdf("b"))};
            const SubmitOutcome sent =
                withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
            EXPECT_EQ(sent.end, SubmitOutcome::End::Failed);
            EXPECT_EQ(Message(), submit_text::kUnableToOpenFile + ui.files[0] + "\n" +
                                     submit_text::kFileEmpty);
        }
    }
    EXPECT_TRUE(SpooledDataFiles(lpd, "lp").empty()) << lpd.Report("jobs");
    // Connections may have been opened, but none may carry a byte.
    for (const std::string& conn : RawConnections(raw))
        EXPECT_EQ(conn, "");
    EXPECT_TRUE(fs::is_empty(out));
}

// Runs folder and raw queues, with and without a ticket, for four runs. Each run is aborted inside
// its last file, so one file counts as sent. The folder must keep only completed files, never the
// part of the aborted one.
TEST_F(MisbehavingTest, AbortOfTheLastFileIsReportedAndLeavesNoFileThatLooksWhole) {
    Peer raw("raw-peer");
    std::string why;
    ASSERT_TRUE(raw.Start(&why)) << why;
    const std::string out = dir / "out";
    fs::create_directory(out);
    const std::string small = Pdf("first"), big = Pdf(std::string(4 * kTransferBlockSize, 'x'));
    for (short type : {kQueueFolder, kQueueRaw}) {
        for (bool withTicket : {true, false}) {
            SCOPED_TRACE(std::to_string(type) + (withTicket ? " with ticket" : ""));
            queue.type = type;
            queue.port = raw.Port();
            queue.queueOrFolder = out;
            ui.log.clear();
            // Resets the block count so that abortAfterBlocks counts from zero in each run.
            ui.blocks = 0;
            ui.abortAfterBlocks = 4;  // the first file's block, then three of the last
            ui.files = {File("first.pdf", small), File("last.pdf", big)};
            const SubmitOutcome sent =
                withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
            EXPECT_EQ(sent.end, SubmitOutcome::End::Aborted);
            EXPECT_EQ(sent.sent, 1);
        }
    }
    // The folder keeps the first file of each run, and nothing of the aborted one.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        names.push_back(e.path().filename());
    // The raw runs send to the peer rather than the folder, so the folder holds one "first" file
    // from each of the two folder runs.
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("first ", 0), 0u) << name;
}

// The first block's callback cuts the file to 5000 bytes while ten blocks' worth remain, for the
// folder and for the raw printer. Both must fail with the shrinking message, and the folder must
// be left empty.
TEST_F(MisbehavingTest, AFileThatShrinksWhileItIsSentSaysSo) {
    Peer raw("raw-peer");
    std::string why;
    ASSERT_TRUE(raw.Start(&why)) << why;
    const std::string out = dir / "out";
    fs::create_directory(out);
    for (short type : {kQueueFolder, kQueueRaw}) {
        SCOPED_TRACE(type);
        queue.type = type;
        queue.port = raw.Port();
        queue.queueOrFolder = out;
        ui.log.clear();
        const std::string path =
            File("shrinks.pdf", Pdf(std::string(10 * kTransferBlockSize, 's')));
        ui.onBlock = [&](int) { ::truncate(path.c_str(), 5000); };
        ui.files = {path};
        EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Failed);
        EXPECT_EQ(Message(), submit_text::kUnableToOpenFile + path +
                                 "\nThe file became shorter while it was sent.");
    }
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(MisbehavingTest, ControlCharactersAndQuotesOfAFileNameNeverReachTheCommands) {
    queue.type = kQueueFolder;
    queue.queueOrFolder = dir / "out";
    fs::create_directory(queue.queueOrFolder);
    const std::string data = Pdf("x");
    // The file name has a quote, a newline and an escape byte. Each of them must become '_' in the
    // written name, while the file's framed contents stay unchanged.
    ui.files = {File("a\"b\nc\x1b.pdf", data)};
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed);
    ASSERT_EQ(std::distance(fs::directory_iterator(queue.queueOrFolder), fs::directory_iterator()),
              1);
    EXPECT_TRUE(SameBytes(ReadBytes(fs::directory_iterator(queue.queueOrFolder)->path()),
                          Framed("a_b_c_.pdf", data)));
}

}  // namespace
}  // namespace quillon::test
