// quillon-cli send as a new user would run it: queues made with the command line (and an LPR
// queue to the loopback daemon written into the queue list, as the queue checks refuse
// loopback addresses), a ticket of Nimbar 9, and the bytes that arrive.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <filesystem>
#include <regex>

#include "cli/BackgroundCli.h"
#include "cli/CliUserFolderTest.h"
#include "core/queues/QueueListFile.h"
#include "send/DriverFixture.h"
#include "send/PeerSupport.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Adds helpers for a large file, for render's header and trailer, and for LPR or raw queues
// written straight into the user's queue list.
class CliSend : public CliUserFolderTest {
protected:
    // A file of 64 MiB of zeros, more than loopback buffers take, written as a hole.
    std::string BigFile() {
        // 64u << 20 is 64 × 1048576 = 67108864 bytes. The ofstream only creates the file and
        // closes it at the end of the block.
        const std::string big = dir / "big.bin";
        { std::ofstream f(big, std::ios::binary); }
        fs::resize_file(big, 64u << 20);
        return big;
    }

    // What render shows for the file: the header, or the trailer.
    std::string Rendered(const std::string& queue, const std::string& file, bool trailer,
                         bool folder = false) {
        // render prints the header unless the trailer is asked for. The folder flag asks for the
        // form a folder queue writes. The tests expect the sent bytes to be header, then file,
        // then trailer.
        const CliRun r =
            Cli("render " + queue + " --file '" + file + "'" + (trailer ? " --part trailer" : "") +
                (folder ? " --folder-style" : ""));
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // The existing list is loaded first so queues made with queue add stay in it. The new queue is
    // appended, and the whole list is saved back.
    void AddLprQueue(std::uint16_t port, short type = kQueueLpr, const std::string& name = "Lpr") {
        fs::create_directories(user + "/Queues");
        std::vector<CPrintQueue> queues = LoadQueueList(user + "/Queues/Ferrule.que", {}).queues;
        CPrintQueue q;
        q.name = name;
        q.type = type;
        q.port = port;
        // The tests look up spooled jobs at the LPD queue named "lp" with SpooledJobNumber.
        q.queueOrFolder = "lp";
        // This is the loopback address in integer form.
        q.ipAddress = 0x7F000001;
        q.model = "Nimbar 9";
        q.version = "3.0";
        // T1 is the ticket that ticket add Folder T1 makes for the same model and version. The
        // first test's LPR headers carry its values.
        q.ticketName = "T1";
        queues.push_back(q);
        ASSERT_TRUE(SaveQueueList(user + "/Queues/Ferrule.que", queues, {}));
    }
};

TEST_F(CliSend, NewUserSendsTwoFilesToLprAndAFolderWithANimbarTicket) {
    // The peer runs as a separate LPD. If it cannot start, Start fills why.
    Peer lpd("lpd-peer");
    std::string why;
    ASSERT_TRUE(lpd.Start(&why)) << why;

    ASSERT_EQ(
        Cli("queue add Folder --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
    const CliRun ticket =
        Cli("ticket add Folder T1 --attach --set JTCopies=3 --set JTUserName=ann");
    ASSERT_EQ(ticket.status, 0) << ticket.err;
    // The LPR queue is added after queue add and ticket add, so the rewritten list keeps Folder.
    AddLprQueue(lpd.Port());

    const std::string a = dir / "a.pdf", b = dir / "b.pdf";
    WriteBytes(a, Pdf("first\n"));
    WriteBytes(b, Pdf(std::string(20000, 'b')));

    const CliRun sent = Cli("send Lpr '" + a + "' '" + b + "'");
    ASSERT_EQ(sent.status, 0) << sent.err;
    // Progress goes to stderr with the base name and the position among the files.
    EXPECT_NE(sent.err.find("Processing file : a.pdf (1/2)"), std::string::npos) << sent.err;
    // Spooled jobs are numbered from 0, so a is job 0 and b is job 1.
    int job = 0;
    for (const std::string& file : {a, b}) {
        const std::string header = Rendered("Lpr", file, false);
        EXPECT_NE(header.find("@PJL SET COPIES=3"), std::string::npos) << header;
        EXPECT_NE(header.find("@PJL SET USERNAME=\"ann\""), std::string::npos) << header;
        const SpooledJob spooled = SpooledJobNumber(lpd, "lp", job++);
        ASSERT_TRUE(spooled.found) << lpd.Report("jobs");
        EXPECT_TRUE(
            SameBytes(spooled.data, header + ReadBytes(file) + Rendered("Lpr", file, true)));
    }
    // The next run carries on with the job numbers.
    EXPECT_EQ(ReadBytes(user + "/LprJobNumber"), "2\n");
    ASSERT_EQ(Cli("send Lpr '" + a + "'").status, 0);
    EXPECT_TRUE(SpooledJobNumber(lpd, "lp", 2).found) << lpd.Report("jobs");

    const CliRun folder = Cli("send Folder '" + a + "' '" + b + "'");
    ASSERT_EQ(folder.status, 0) << folder.err;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        ++files;
        const std::string name = e.path().filename();
        // Folder output names begin with the source's name, so the first letter picks the file to
        // compare against.
        const std::string source = name[0] == 'a' ? a : b;
        EXPECT_TRUE(SameBytes(ReadBytes(e.path()), Rendered("Folder", source, false, true) +
                                                       ReadBytes(source) +
                                                       Rendered("Folder", source, true, true)))
            << name;
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(CliSend, ExitStatusesAndTicketChoices) {
    ASSERT_EQ(
        Cli("queue add Folder --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
    const std::string pdf = dir / "a.pdf", text = dir / "notes.txt";
    WriteBytes(pdf, Pdf("a"));
    WriteBytes(text, "plain text");

    // The queue has no ticket yet: refused as render refuses it, nothing sent.
    CliRun r = Cli("send Folder '" + pdf + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The queue \"Folder\" has no job ticket"), std::string::npos) << r.err;

    ASSERT_EQ(Cli("ticket add Folder T1").status, 0);
    // Status 2 means some files were sent and some refused. Refused files are listed on stderr
    // with a reason, followed by a count.
    r = Cli("send Folder --ticket T1 '" + pdf + "' '" + text + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\n" + text +
                         "\tNot a file of the ticket's emulation (PDF)\n\n\n"
                         "Files not processed :  1\n"),
              std::string::npos)
        << r.err;

    r = Cli("send Folder --ticket Nope '" + pdf + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No job ticket \"Nope\""), std::string::npos) << r.err;

    for (const auto& e : fs::directory_iterator(out))
        fs::remove(e.path());
    // A FIFO where the job number is kept would hold every send at its start.
    fs::remove(user + "/LprJobNumber");
    ASSERT_EQ(::mkfifo((user + "/LprJobNumber").c_str(), 0600), 0);
    r = Cli("send Folder --no-ticket '" + text + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // std::distance over the directory counts its entries.
    ASSERT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadBytes(fs::directory_iterator(out)->path()), "plain text");

    r = Cli("send Folder --no-ticket '" + (dir / "missing.pdf") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error ! Unable to open the file : " + (dir / "missing.pdf")),
              std::string::npos)
        << r.err;

    EXPECT_EQ(Cli("send Nowhere '" + pdf + "'").status, 1);
    // --no-ticket and --ticket contradict each other and are refused together.
    EXPECT_NE(Cli("send Folder --no-ticket --ticket T1 '" + pdf + "'").status, 0);
}

// Waits up to 10 s for the file to hold the text.
bool WaitForText(const std::string& file, const std::string& text) {
    // 200 tries 50 ms apart make the 10 s. The file is read afresh each time, so text written by a
    // running process is seen.
    for (int i = 0; i < 200; ++i) {
        if (ReadBytes(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST_F(CliSend, CtrlCOnceCancelsAndTwiceAbortsAWaitOnAStuckPrinter) {
    SilentPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    AddLprQueue(printer.Port(), kQueueRaw, "Stuck");
    // The same big file is given twice, and the second one must never begin.
    const std::string big = BigFile();

    const std::string errFile = dir / "send.err";
    BackgroundCli send({"--user-dir", user, "send", "Stuck", "--no-ticket", big, big},
                       dir / "send.out", errFile);
    ASSERT_TRUE(send.Started());
    EXPECT_TRUE(WaitForText(errFile, "Processing file : big.bin (1/2)")) << send.Err();
    // The pause lets the send block on writing to a printer that takes no data.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // now waiting on the printer
    // The first SIGINT only reports Cancel:. The second aborts, giving status 130 = 128 + SIGINT,
    // an ECANCELED communication error, and no start of file 2/2.
    send.Signal(SIGINT);
    EXPECT_TRUE(WaitForText(errFile, "Cancel:")) << send.Err();
    send.Signal(SIGINT);

    EXPECT_EQ(send.Wait(), 130) << send.Err();
    const std::string err = send.Err();
    EXPECT_NE(err.find("Abort:"), std::string::npos) << err;
    EXPECT_NE(err.find("Communication error ! Code : " + std::to_string(ECANCELED)),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("(2/2)"), std::string::npos) << err;
}

TEST_F(CliSend, WaitFollowsIppJobsAndSigtermCancelsTheJobAtThePrinter) {
    ASSERT_EQ(
        Cli("queue add Folder --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
    const std::string pdf = dir / "a.pdf";
    WriteBytes(pdf, Pdf("a"));
    // --wait is a usage error on a folder queue: status 64 and this exact message, checked before
    // any file is sent.
    CliRun r = Cli("send Folder --no-ticket --wait '" + pdf + "'");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err,
              "quillon-cli: --wait applies to IPP queues only, and \"Folder\" is not one (see "
              "quillon-cli send --help)\n");

    // The IPP peer is started with IPP_PEER_DELAY=30 in its environment. The loop below waits
    // until it reports job 1 as processing.
    Peer printer("ipp-peer", "IPP_PEER_DELAY=30");
    std::string why;
    ASSERT_TRUE(printer.Start(&why)) << why;
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(printer.Port()) + "/ipp/print";
    ASSERT_EQ(Cli("queue add Ipp --type ipp --uri " + uri + " --model 'Nimbar 9'").status, 0);
    const std::string errFile = dir / "send.err";
    BackgroundCli send({"--user-dir", user, "send", "Ipp", "--no-ticket", "--wait", pdf},
                       dir / "send.out", errFile);
    ASSERT_TRUE(send.Started());
    std::string states;
    // Polls up to 40 times 250 ms apart, about 10 s, until the printer reports a processing job.
    for (int i = 0; i < 40 && states.find("processing") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        states = printer.Report("states");
    }
    ASSERT_EQ(states.rfind("1\tprocessing", 0), 0u) << states << send.Err();
    // SIGTERM ends the run with 143 = 128 + 15. The poll then allows about 5 s for the printer to
    // report job 1 canceled, and history records the job as aborted.
    send.Signal(SIGTERM);
    EXPECT_EQ(send.Wait(), 143) << send.Err();
    for (int i = 0; i < 20 && states.find("canceled") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        states = printer.Report("states");
    }
    EXPECT_EQ(states.rfind("1\tcanceled", 0), 0u) << states;
    r = Cli("history");
    EXPECT_NE(r.out.find("\taborted"), std::string::npos) << r.out;
}

TEST_F(CliSend, SigtermAndSighupAbortAtOnceAndEndWithTheirOwnStatus) {
    SilentPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    AddLprQueue(printer.Port(), kQueueRaw, "Stuck");
    const std::string big = BigFile();
    // A single signal is enough here, unlike SIGINT. The status is 128 plus the signal: 143 for
    // SIGTERM and 129 for SIGHUP.
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string errFile = dir / "send.err";
        BackgroundCli send({"--user-dir", user, "send", "Stuck", "--no-ticket", big, big},
                           dir / "send.out", errFile);
        ASSERT_TRUE(send.Started());
        EXPECT_TRUE(WaitForText(errFile, "Processing file : big.bin (1/2)")) << send.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        send.Signal(signal);
        EXPECT_EQ(send.Wait(), 128 + signal) << send.Err();
        const std::string err = send.Err();
        EXPECT_NE(err.find(signal == SIGTERM ? "SIGTERM: abort" : "SIGHUP: abort"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("(2/2)"), std::string::npos) << err;
    }
}

TEST_F(CliSend, AKilledSendLeavesItsJobInterruptedForTheNextRun) {
    SilentPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    AddLprQueue(printer.Port(), kQueueRaw, "Stuck");
    const std::string big = BigFile();
    const std::string errFile = dir / "send.err";
    BackgroundCli send({"--user-dir", user, "send", "Stuck", "--no-ticket", big}, dir / "send.out",
                       errFile);
    ASSERT_TRUE(send.Started());
    EXPECT_TRUE(WaitForText(errFile, "Processing file : big.bin (1/1)")) << send.Err();
    // SIGKILL cannot be caught, so the send writes no result for its job.
    send.Signal(SIGKILL);
    EXPECT_EQ(send.Wait(), -1);

    // The next history run reports the unfinished job as interrupted, with size 0.
    const CliRun r = Cli("history --result interrupted");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\tStuck\t\t" + big + "\t0\tinterrupted\n"), std::string::npos) << r.out;
}

TEST_F(CliSend, TimeoutsComeFromTheCommandLineOverFerruleIni) {
    SilentPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    AddLprQueue(printer.Port(), kQueueRaw, "Stuck");
    const std::string big = BigFile();
    // The idle timeout comes from Ferrule.ini unless --idle-timeout is given. The message says "1
    // second" in the singular and "0.5 seconds" otherwise. A timeout of zero or below is refused.
    WriteBytes(user + "/Ferrule.ini", "[Ferrule]\nIdleTimeout=1\n");

    CliRun r = Cli("send Stuck --no-ticket '" + big + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Communication error ! Code : " + std::to_string(ETIMEDOUT) +
                         "\nThe printer at 127.0.0.1:" + std::to_string(printer.Port()) +
                         " took no data for 1 second"),
              std::string::npos)
        << r.err;

    r = Cli("send Stuck --no-ticket --idle-timeout 0.5 '" + big + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("took no data for 0.5 seconds"), std::string::npos) << r.err;

    EXPECT_NE(Cli("send Stuck --no-ticket --idle-timeout 0 '" + big + "'").status, 0);
    EXPECT_NE(Cli("send Stuck --no-ticket --connect-timeout -1 '" + big + "'").status, 0);
}

TEST_F(CliSend, ControlCharactersOfAFileNameAreShownEscaped) {
    ASSERT_EQ(
        Cli("queue add Folder --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
    // The name holds a real newline and an escape byte followed by [2J.
    const std::string odd = dir / "a\nb\x1b[2J.pdf";
    WriteBytes(odd, Pdf("odd"));
    const CliRun r =
        Cli("send Folder --no-ticket \"$(printf '" + dir.Path() + "/a\\nb\\033[2J.pdf')\"");
    EXPECT_EQ(r.status, 0) << r.err;
    // In the progress line the newline shows as \n and the escape byte as \x1B.
    EXPECT_NE(r.err.find("Processing file : a\\nb\\x1B[2J.pdf (1/1)"), std::string::npos) << r.err;

    // In the list of refused files the path and the reason are escaped each on its own, so the
    // tab between them is the only real one.
    ASSERT_EQ(Cli("ticket add Folder T1").status, 0);
    WriteBytes(dir / "c\td.txt", "plain text");
    const CliRun refused =
        Cli("send Folder --ticket T1 \"$(printf '" + dir.Path() + "/c\\td.txt')\"");
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("\n" + dir.Path() +
                               "/c\\td.txt\tNot a file of the ticket's emulation (PDF)\n"),
              std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace quillon::test
