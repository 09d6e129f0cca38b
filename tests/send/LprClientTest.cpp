/*
 * Checks the LPR client at two levels: the exact bytes of its commands and control file (name
 * cleaning, host name form, job numbers that wrap from 999 to 000), and whole jobs sent to a
 * running lpd peer in the same order the driver uses — connect, start, header, file blocks,
 * trailer, finish. It also covers a refused queue, an empty data file, and connection errors that
 * are found before or during connecting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/submit/BlockTransfer.h"
#include "core/submit/LprClient.h"
#include "send/Peers.h"
#include "send/ScriptedSubmitUI.h"

namespace quillon {
namespace {

using test::Peer;
using test::PlainTempDir;
using test::ReadBytes;
using test::ScriptedSubmitUI;
using test::WriteBytes;

// A fixed job for the byte-level tests; number 7 appears in file names as 007.
LprJob ExampleJob() {
    LprJob job;
    job.number = 7;
    job.dataSize = 630;
    job.queue = "lp";
    job.host = "pc-12";
    job.user = "anna";
    job.jobName = "a.pdf";
    return job;
}

TEST(LprMessages, ExampleJobByteForByte) {
    const LprJob job = ExampleJob();
    EXPECT_EQ(LprReceiveJobCommand(job), std::string("\x02lp\n"));
    const std::string control = LprControlFile(job);
    // Size check: 7 + 6 + 7 + 13 + 13 + 7 bytes gives the 53 asserted next.
    EXPECT_EQ(control, "HPC-12\nPanna\nJa.pdf\nldfA007PC-12\nUdfA007PC-12\nNa.pdf\n");
    EXPECT_EQ(control.size(), 53u);
    // The literal is split because a hex escape takes every following hex digit; written as one
    // piece, "\x0253" would be a single out-of-range escape.
    EXPECT_EQ(LprControlFileCommand(job, control.size()), std::string("\x02"
                                                                      "53 cfA007PC-12\n"));
    EXPECT_EQ(LprDataFileCommand(job), std::string("\x03"
                                                   "630 dfA007PC-12\n"));
}

TEST(LprMessages, DataSizeAboveFourGigabytesIsNotWrapped) {
    LprJob job = ExampleJob();
    // 5,000,000,000 is above the 32-bit limit of 4,294,967,295, and it must be printed in full.
    job.dataSize = 5'000'000'000ull;
    EXPECT_EQ(LprDataFileCommand(job), std::string("\x03"
                                                   "5000000000 dfA007PC-12\n"));
}

TEST(LprMessages, NamesCannotAddOrBreakLines) {
    LprJob job = ExampleJob();
    job.queue = "lp\n\x01x";
    job.host = "pc 12\r\n";
    job.user = "an\nna\x7f";
    job.jobName = "a\r\nHevil\n.pdf";
    // Line feeds, CR, other control bytes, spaces and DEL each become '_'; "lp\n\x01x" gives
    // "lp__x".
    EXPECT_EQ(LprReceiveJobCommand(job), std::string("\x02lp__x\n"));
    EXPECT_EQ(LprControlFile(job),
              "HPC_12__\nPan_na_\nJa__Hevil_.pdf\nldfA007PC_12__\nUdfA007PC_12__\n"
              "Na__Hevil_.pdf\n");
    const std::string command = LprControlFileCommand(job, 10);
    // Whatever the names hold, the command keeps exactly one separating space and one closing
    // newline.
    EXPECT_EQ(std::count(command.begin(), command.end(), '\n'), 1);
    EXPECT_EQ(std::count(command.begin(), command.end(), ' '), 1);
}

TEST(LprMessages, HostNameIsUpperCasedAndCutTo63Bytes) {
    EXPECT_EQ(LprHostName("print-server.example"), "PRINT-SERVER.EXAMPLE");
    EXPECT_EQ(LprHostName(std::string(70, 'h')), std::string(63, 'H'));
    // 62 ASCII bytes and a two-byte character: the character does not fit and is left out.
    EXPECT_EQ(LprHostName(std::string(62, 'a') + "\xC3\xA9"), std::string(62, 'A'));
    EXPECT_EQ(LprHostName(""), "LOCALHOST");
}

TEST(LprMessages, JobNumbersRunFrom000To999AndBack) {
    EXPECT_EQ(NextLprJobNumber(0), 1);
    EXPECT_EQ(NextLprJobNumber(998), 999);
    // After 999 the number wraps to 0, so a thousand steps starting from 0 end at 0 again.
    EXPECT_EQ(NextLprJobNumber(999), 0);
    int n = 0;
    for (int i = 0; i < 1000; ++i)
        n = NextLprJobNumber(n);
    EXPECT_EQ(n, 0);  // the 1001st job uses 000 again
    LprJob job = ExampleJob();
    job.number = 999;
    EXPECT_EQ(LprDataFileCommand(job), std::string("\x03"
                                                   "630 dfA999PC-12\n"));
    job.number = 0;
    EXPECT_EQ(LprDataFileCommand(job), std::string("\x03"
                                                   "630 dfA000PC-12\n"));
}

// Everything lpd got: the job's hold file lines and its data file.
struct SpooledJob {
    std::string hold;
    std::string data;
    bool found = false;
};

// Waits up to 50 × 100 ms for the data file. The hold file is found by "hfA" plus the data file's
// three-digit number, which is "000" for "dfA000PC-12".
SpooledJob FindJob(Peer& lpd, const std::string& queue, const std::string& dataFile) {
    lpd.Report("jobs");
    SpooledJob job;
    const std::string spool = lpd.Dir() + "/spool/" + queue + "/";
    for (int i = 0; i < 50 && !std::filesystem::exists(spool + dataFile); ++i)
        ::usleep(100'000);
    for (const auto& e : std::filesystem::directory_iterator(spool)) {
        std::string name = e.path().filename();
        if (name.rfind("hfA" + dataFile.substr(3, 3), 0) == 0) job.hold = ReadBytes(e.path());
    }
    job.found = std::filesystem::exists(spool + dataFile);
    job.data = ReadBytes(spool + dataFile);
    return job;
}

class LprAgainstLpd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(lpd.Start(&why)) << why;
    }

    // One job as the driver runs it: start, header, data in blocks, trailer, completion.
    NetResult SendJob(const LprJob& job, const std::string& header, const std::string& path,
                      const std::string& trailer) {
        // Each step returns the first failing result, so a failure names the step where it
        // happened; blocks.error is returned when the file was not fully sent.
        Socket socket(Deadline());
        if (NetResult r = socket.Connect("127.0.0.1", lpd.Port()); !r) return r;
        if (NetResult r = LprStartJob(socket, job); !r) return r;
        if (NetResult r = socket.SendAll(header); !r) return r;
        InputFile in;
        if (NetResult r = in.Open(path); !r) return r;
        TransferBuffer buffer;
        BlockResult blocks = SendFileBlocks(in, socket, buffer, ui);
        if (!blocks.Done()) return blocks.error;
        if (NetResult r = socket.SendAll(trailer); !r) return r;
        return LprFinishJob(socket);
    }

    // Ends any wait after 20 seconds, so a hang fails the test instead of blocking it.
    static PumpCallback Deadline() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        return [until] {
            return std::chrono::steady_clock::now() > until ? PumpVerdict::Abort
                                                            : PumpVerdict::Continue;
        };
    }

    Peer lpd{"lpd-peer"};
    PlainTempDir files;
    ScriptedSubmitUI ui;
};

TEST_F(LprAgainstLpd, JobLandsWithOurControlLinesAndExactData) {
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += static_cast<char>((i * 7919) & 0xFF);
    WriteBytes(files / "report.pdf", data);
    const std::string header = "\x1b%-12345X@PJL JOB\n", trailer = "\x1b%-12345X";
    // Job number 0 yields the data file dfA000PC-12 that is looked for below. The announced size
    // must cover the header and trailer as well as the data.
    LprJob job = MakeLprJob(0, header.size() + data.size() + trailer.size(), "lp", "report.pdf");
    job.host = "pc-12";
    job.user = "anna";

    NetResult r = SendJob(job, header, files / "report.pdf", trailer);
    ASSERT_TRUE(r) << r.message;

    SpooledJob spooled = FindJob(lpd, "lp", "dfA000PC-12");
    ASSERT_TRUE(spooled.found) << lpd.Report("jobs");
    EXPECT_TRUE(test::SameBytes(spooled.data, header + data + trailer));
    // Each control line the client wrote must show up in the hold file in its key=value form.
    for (const char* line : {"H=PC-12\n", "P=anna\n", "J=report.pdf\n"})
        EXPECT_NE(spooled.hold.find(line), std::string::npos) << line << " in\n" << spooled.hold;
    EXPECT_NE(spooled.hold.find("N=report.pdf"), std::string::npos) << spooled.hold;
}

TEST_F(LprAgainstLpd, ConsecutiveJobsCarryConsecutiveNumbers) {
    WriteBytes(files / "a.pdf", "first");
    WriteBytes(files / "b.pdf", "second");
    // Starting at 998 shows the numbering on both sides of 999 and then the wrap to 0.
    int number = 998;
    for (const char* name : {"a.pdf", "b.pdf"}) {
        LprJob job = MakeLprJob(number, test::ReadBytes(files / name).size(), "lp", name);
        job.host = "pc-12";
        NetResult r = SendJob(job, "", files / name, "");
        ASSERT_TRUE(r) << r.message;
        number = NextLprJobNumber(number);
    }
    EXPECT_EQ(number, 0);
    EXPECT_EQ(FindJob(lpd, "lp", "dfA998PC-12").data, "first");
    EXPECT_EQ(FindJob(lpd, "lp", "dfA999PC-12").data, "second");
}

TEST_F(LprAgainstLpd, AnEmptyDataFileIsRefusedBeforeAnythingIsSent) {
    // LPRng reads a data file announced as 0 bytes up to the end of the connection and
    // stores the closing zero byte as the job.
    Socket socket(Deadline());
    ASSERT_TRUE(socket.Connect("127.0.0.1", lpd.Port()));
    const NetResult r = LprStartJob(socket, MakeLprJob(5, 0, "lp", "empty.pdf"));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, EINVAL);
    // Written() of 0 shows the refusal came before any byte reached lpd.
    EXPECT_EQ(socket.Written(), 0u);
    socket.Close();
    EXPECT_TRUE(FindJob(lpd, "lp", "dfA005PC-12").hold.empty());
}

TEST_F(LprAgainstLpd, RefusedQueueFailsTheStartWithTheDaemonsReason) {
    Socket socket(Deadline());
    ASSERT_TRUE(socket.Connect("127.0.0.1", lpd.Port()));
    // The queue "off" is refused by the daemon, and its reason must reach the message.
    LprJob job = MakeLprJob(0, 5, "off", "a.pdf");
    NetResult r = LprStartJob(socket, job);
    EXPECT_FALSE(r);
    // aborted stays false, which tells this refusal apart from an end caused by the deadline.
    EXPECT_FALSE(r.aborted);
    EXPECT_NE(r.message.find("spooling disabled"), std::string::npos) << r.message;
    socket.Close();
    lpd.Report("jobs");
    // No hold file for the refused job appears in that queue's spool.
    for (const auto& e : std::filesystem::directory_iterator(lpd.Dir() + "/spool/off"))
        EXPECT_NE(e.path().filename().string().rfind("hf", 0), 0u) << e.path();
}

TEST(LprConnection, RefusedConnectionIsAPlainFailure) {
    Socket socket;
    NetResult r = socket.Connect("127.0.0.1", test::FreeLoopbackPort());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, ECONNREFUSED);
    EXPECT_EQ(socket.LastError(), ECONNREFUSED);
    EXPECT_NE(r.message.find("refused"), std::string::npos);
    EXPECT_FALSE(socket.IsOpen());
}

TEST(LprConnection, BadAddressOrPortIsRefusedBeforeConnecting) {
    Socket socket;
    // 300 is not a valid address byte, and port 0 cannot be connected to, so both fail with EINVAL
    // before any attempt.
    EXPECT_EQ(socket.Connect("300.1.2.3", 515).code, EINVAL);
    EXPECT_EQ(socket.Connect("127.0.0.1", 0).code, EINVAL);
}

}  // namespace
}  // namespace quillon
