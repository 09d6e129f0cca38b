// quillon-cli watch over a folder queue: files arriving in every way are sent whole and once,
// refused and failing files keep their reason, and watchers that share a folder, die or lose
// their queue lose no file and send none twice.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#include "core/history/JobHistory.h"
#include "core/hotfolders/WatcherStatus.h"
#include "core/queues/QueueListFile.h"
#include "hotfolders/WatchSupport.h"

namespace quillon::test {
namespace {

// The body of each output file, from the Nimbar 9 ticket's header and trailer around it.
bool OutputHolds(const std::string& folder, const std::string& body) {
    // The output files' order and names are not checked. Any plain file that contains body is
    // enough.
    for (const std::string& name : PlainFiles(folder))
        if (ReadBytes(folder + "/" + name).find(body) != std::string::npos) return true;
    return false;
}

// Files arrive in four ways: written in place, renamed within one file system, moved with mv from
// another file system, and appended slowly.
TEST_F(WatchTest, FilesArrivingInEveryWayAreSentWholeOnceAndArchived) {
    const std::string staging = dir / "staging";
    fs::create_directories(staging);
    char shmName[] = "/dev/shm/quillon-hot-XXXXXX";
    // mkdtemp creates a uniquely named folder under /dev/shm, which is a separate file system. mv
    // from there copies and then deletes instead of renaming.
    ASSERT_NE(::mkdtemp(shmName), nullptr);
    const std::string otherFs = shmName;

    auto watch = Watch();
    // The pause lets the watcher start before the files appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteBytes(hot + "/copied.pdf", Pdf("copied\n"));
    WriteBytes(staging + "/moved.pdf", Pdf("moved\n"));
    fs::rename(staging + "/moved.pdf", hot + "/moved.pdf");
    WriteBytes(otherFs + "/other fs.pdf", Pdf("from another file system\n"));
    ASSERT_EQ(std::system(("mv '" + otherFs + "/other fs.pdf' '" + hot + "/'").c_str()), 0);
    fs::remove_all(otherFs);
    // A slow writer closes the file after each part, each within the settle time of the last.
    const std::string slow = "slow ünïcode name.pdf";
    std::string whole = Pdf("");
    WriteBytes(hot + "/" + slow, whole);
    // Three appends, 150 ms apart, each fall within the fixture's 0.3 s settle time. A watcher
    // that took the file at its first pause would send it cut short.
    for (int part = 0; part < 3; ++part) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string more = "part " + std::to_string(part) + "\n";
        std::ofstream(hot + "/" + slow, std::ios::app) << more;
        whole += more;
    }

    // Four files in Done means all four were sent and archived.
    ASSERT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 4; })) << watch->Err();
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{});
    EXPECT_EQ(PlainFiles(out).size(), 4u);
    for (const char* body : {"copied\n", "moved\n", "from another file system\n"})
        EXPECT_TRUE(OutputHolds(out, body)) << body;
    EXPECT_TRUE(OutputHolds(out, whole.substr(9))) << "the slow file was taken early";
    // What the window shows of a watcher it does not run.
    EXPECT_TRUE(Eventually([&] {
        // The status row names H, says it is watching, and counts 4 sent and 0 in the next column,
        // with an empty message.
        return ReadWatcherStatuses(user) ==
               std::vector<HotFolderStatus>{{"H", "watching", 4, 0, ""}};
    }));
    EXPECT_EQ(ReadBytes(hot + "/Done/" + slow), whole);

    // SIGTERM must end the watcher with exit code 0. It must also clear its status rows and leave
    // no processing folder.
    watch->Signal(SIGTERM);
    EXPECT_EQ(watch->Wait(), 0) << watch->Err();
    // stdout holds one tab-separated "sent" line per file, and the slow file's line gives its full
    // path.
    EXPECT_EQ(Lines(watch->Out(), "\tsent\t"), 4u) << watch->Out();
    EXPECT_NE(watch->Out().find("\tsent\t" + hot + "/" + slow + "\n"), std::string::npos);
    EXPECT_EQ(ReadWatcherStatuses(user), std::vector<HotFolderStatus>{});
    // The processing folder went with its watcher.
    for (const auto& e : fs::directory_iterator(hot))
        EXPECT_EQ(e.path().filename().string().rfind(".quillon-processing", 0), std::string::npos);

    // Each job is the hot folder's, and says where its file went.
    auto history = JobHistory::Open(user + "/History.sqlite", {});
    // The history must hold one job per file. Each job is marked as coming from hot folder H, and
    // its movedTo names an existing file under Done.
    ASSERT_TRUE(history);
    const std::vector<JobRecord> jobs = history->List({});
    ASSERT_EQ(jobs.size(), 4u);
    for (const JobRecord& j : jobs) {
        EXPECT_EQ(j.origin, "hotfolder");
        EXPECT_EQ(j.hotFolder, "H");
        EXPECT_EQ(fs::path(j.movedTo).parent_path(), fs::path(hot + "/Done"));
        EXPECT_TRUE(fs::exists(j.movedTo)) << j.movedTo;
    }
}

// Four files are refused: junk.txt is not a PDF, empty.pdf has no bytes, link.pdf is a symbolic
// link and fifo.pdf is a FIFO. Hidden files, ".part" files and subfolders are left alone.
TEST_F(WatchTest, RefusedFilesGoToErrorsWithTheirReasonAndTakenNamesAreNumbered) {
    fs::create_directories(hot + "/Errors");
    // A junk.txt is already in Errors, so the refused one must be stored as "junk (2).txt".
    WriteBytes(hot + "/Errors/junk.txt", "there before");
    WriteBytes(hot + "/junk.txt", "not a PDF");
    WriteBytes(hot + "/empty.pdf", "");
    fs::create_symlink("/etc/hostname", hot + "/link.pdf");
    // Opening a FIFO for reading blocks until a writer comes. The watch --once run can only finish
    // if the watcher never reads it.
    ASSERT_EQ(::mkfifo((hot + "/fifo.pdf").c_str(), 0600), 0);
    WriteBytes(hot + "/.hidden.pdf", Pdf("hidden"));
    WriteBytes(hot + "/partial.pdf.part", Pdf("part"));
    fs::create_directories(hot + "/sub");
    WriteBytes(hot + "/sub/inside.pdf", Pdf("inside"));

    const CliRun r = Cli("watch --once");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each refused file gives one "refused" line, and each gets a .reason.txt with the queue, the
    // time and the reason.
    EXPECT_EQ(Lines(r.out, "\trefused\t"), 4u) << r.out;
    EXPECT_EQ(
        PlainFiles(hot + "/Errors"),
        (std::vector<std::string>{"empty.pdf", "empty.pdf.reason.txt", "fifo.pdf",
                                  "fifo.pdf.reason.txt", "junk (2).txt", "junk (2).txt.reason.txt",
                                  "junk.txt", "link.pdf", "link.pdf.reason.txt"}));
    const struct {
        const char* file;
        const char* reason;
    } reasons[] = {
        {"junk (2).txt", "Not a file of the ticket's emulation"},
        {"empty.pdf", "empty"},
        {"link.pdf", "a symbolic link"},
        {"fifo.pdf", "a FIFO"},
    };
    for (const auto& c : reasons) {
        const std::string text = ReadBytes(hot + "/Errors/" + c.file + ".reason.txt");
        EXPECT_NE(text.find("Queue: Out\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Time: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.file << ": " << text;
    }
    // The link went unread: it is still a link.
    EXPECT_TRUE(fs::is_symlink(hot + "/Errors/link.pdf"));
    EXPECT_TRUE(fs::exists(hot + "/.hidden.pdf"));
    EXPECT_TRUE(fs::exists(hot + "/partial.pdf.part"));
    EXPECT_TRUE(fs::exists(hot + "/sub/inside.pdf"));
    // Nothing refused or left alone may reach the queue's output.
    EXPECT_EQ(PlainFiles(out).size(), 0u);
}

TEST_F(WatchTest, AFailingDestinationKeepsTheFilesAndSaysWhy) {
    // A raw printer nobody listens on.
    {
        std::vector<CPrintQueue> queues = LoadQueueList(user + "/Queues/Ferrule.que", {}).queues;
        CPrintQueue dead = queues[0];
        dead.name = "Dead";
        dead.type = kQueueRaw;
        dead.ipAddress = 0x7F000001;
        dead.port = FreeLoopbackPort();
        queues.push_back(dead);
        ASSERT_TRUE(SaveQueueList(user + "/Queues/Ferrule.que", queues, {}));
    }
    ASSERT_EQ(Cli("hotfolder remove H").status, 0);
    ASSERT_EQ(Cli("hotfolder add D --folder '" + hot + "' --queue Dead --settle 0.1").status, 0);
    WriteBytes(hot + "/a.pdf", Pdf("a"));
    const CliRun r = Cli("watch --once D");
    // With the destination failing, watch --once exits with 1 and reports "D: failing:".
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("D: failing: "), std::string::npos) << r.err;
    // Back where it was dropped, for the next try.
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{"a.pdf"});
    EXPECT_FALSE(fs::exists(hot + "/Errors/a.pdf"));

    // An unknown hot folder name given to watch exits with 1.
    const CliRun unknown = Cli("watch Nope");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("No hot folder is named \"Nope\""), std::string::npos);
}

// After the queue is removed, the next file fails and the sent count stays at 1. Once the queue is
// added again, the same file is sent without a restart.
TEST_F(WatchTest, AQueueRemovedWhileWatchingFailsUntilItIsBack) {
    auto watch = Watch();
    WriteBytes(hot + "/first.pdf", Pdf("first"));
    ASSERT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 1; }));
    ASSERT_EQ(Cli("queue remove Out").status, 0);
    WriteBytes(hot + "/second.pdf", Pdf("second"));
    ASSERT_TRUE(Eventually([&] { return watch->Err().find("failing") != std::string::npos; }));
    EXPECT_TRUE(Eventually([&] {
        const auto rows = ReadWatcherStatuses(user);
        return rows.size() == 1 && rows[0].state == "failing" && rows[0].sent == 1;
    }));
    EXPECT_NE(watch->Err().find("H: failing: No queue is named \"Out\""), std::string::npos)
        << watch->Err();
    EXPECT_EQ(PlainFiles(hot + "/Done").size(), 1u);

    ASSERT_EQ(
        Cli("queue add Out --type folder --folder '" + out + "' --model 'Nimbar 9' --ticket T1")
            .status,
        0);
    ASSERT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 2; })) << watch->Err();
    // The watcher reports the recovery on stderr as "H: watching again".
    EXPECT_NE(watch->Err().find("H: watching again"), std::string::npos);
    watch->Signal(SIGINT);
    EXPECT_EQ(watch->Wait(), 0);
}

// Hot folders added while the watcher runs are taken up without a restart. A removed one is given
// up.
TEST_F(WatchTest, HotFoldersAddedAndRemovedWhileWatchingAreTakenUp) {
    auto watch = Watch();
    const std::string second = dir / "second";
    fs::create_directories(second);
    ASSERT_EQ(Cli("hotfolder add Second --folder '" + second + "' --queue Out --settle 0.1").status,
              0);
    WriteBytes(second + "/late.pdf", Pdf("late"));
    EXPECT_TRUE(Eventually([&] { return PlainFiles(second + "/Done").size() == 1; }))
        << watch->Err();

    // A removed hot folder gives its folder back: a file dropped later stays.
    ASSERT_EQ(Cli("hotfolder remove H").status, 0);
    // The first pause lets the watcher see the removal before left.pdf is dropped. The second
    // lasts well past the 0.3 s settle time, so a watcher still on H would have taken the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    WriteBytes(hot + "/left.pdf", Pdf("left"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{"left.pdf"});
    watch->Signal(SIGTERM);
    EXPECT_EQ(watch->Wait(), 0);
}

// While H is paused, a dropped file stays for 800 ms. After resume it is sent, and pausing an
// unknown name exits with 1.
TEST_F(WatchTest, APausedHotFolderKeepsItsFilesUntilItIsResumed) {
    auto watch = Watch();
    ASSERT_EQ(Cli("hotfolder pause H").status, 0);
    EXPECT_TRUE(Eventually([&] {
        const auto rows = ReadWatcherStatuses(user);
        return rows.size() == 1 && rows[0].state == "paused";
    }));
    WriteBytes(hot + "/held.pdf", Pdf("held"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{"held.pdf"});
    ASSERT_EQ(Cli("hotfolder resume H").status, 0);
    EXPECT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 1; })) << watch->Err();
    const CliRun unknown = Cli("hotfolder pause Nobody");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("No hot folder is named \"Nobody\"."), std::string::npos);
    watch->Signal(SIGTERM);
    EXPECT_EQ(watch->Wait(), 0);
}

// A printer that waits before it takes its data, so that a stop arrives while a file larger than
// the socket buffers is being sent.
class SlowPrinter {
public:
    SlowPrinter() {
        // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads
        // back.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        ::listen(listener_, 4);
        port_ = ntohs(a.sin_port);
        // The thread accepts one connection and waits 300 ms, so the sender's socket buffers fill
        // and it blocks. It then counts every byte until end of file.
        thread_ = std::thread([this] {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            char buf[1 << 16];
            for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
                received_ += static_cast<std::size_t>(n);
            ::close(c);
        });
    }
    // shutdown on the listening socket wakes an accept that is still waiting. That accept fails,
    // the thread returns, and join can finish.
    ~SlowPrinter() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t Port() const { return port_; }
    std::size_t Received() const { return received_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    // This is atomic because the test thread polls Received while the reader thread adds to it.
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

// A 32 MiB file is larger than the socket buffers, so SIGTERM arrives mid-send. The whole file
// must reach the printer and be archived. The next file must stay in the hot folder, with only one
// "sent" line.
TEST_F(WatchTest, SigtermLetsTheFileBeingSentFinishAndGivesTheOthersBack) {
    SlowPrinter printer;
    {
        std::vector<CPrintQueue> queues = LoadQueueList(user + "/Queues/Ferrule.que", {}).queues;
        CPrintQueue slow = queues[0];
        slow.name = "Slow";
        slow.type = kQueueRaw;
        slow.ipAddress = 0x7F000001;
        slow.port = printer.Port();
        queues.push_back(slow);
        ASSERT_TRUE(SaveQueueList(user + "/Queues/Ferrule.que", queues, {}));
    }
    ASSERT_EQ(Cli("hotfolder remove H").status, 0);
    // With --no-ticket the file goes raw, so the printer's byte count must equal big.size()
    // exactly.
    ASSERT_EQ(
        Cli("hotfolder add S --folder '" + hot + "' --queue Slow --no-ticket --settle 0.1").status,
        0);
    const std::string big = Pdf(std::string(32 << 20, 'b'));
    WriteBytes(hot + "/a big.pdf", big);
    WriteBytes(hot + "/b next.pdf", Pdf("next"));
    auto watch = Watch();
    ASSERT_TRUE(Eventually([&] { return printer.Received() > 0; }));
    watch->Signal(SIGTERM);
    EXPECT_EQ(watch->Wait(), 0) << watch->Err() << watch->Out();
    EXPECT_EQ(printer.Received(), big.size());
    EXPECT_EQ(PlainFiles(hot + "/Done"), std::vector<std::string>{"a big.pdf"});
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{"b next.pdf"});
    EXPECT_EQ(Lines(watch->Out(), "\tsent\t"), 1u) << watch->Out();
}

// Two watchers share one folder with 100 files. Between them each file must be sent exactly once:
// 100 outputs and 100 "sent" lines.
TEST_F(WatchTest, TwoWatchersSendEachOfAHundredFilesOnce) {
    auto first = Watch("first");
    auto second = Watch("second");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 100; ++i)
        WriteBytes(hot + "/f" + std::to_string(i) + ".pdf", Pdf("file " + std::to_string(i) + ";"));
    ASSERT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 100; }));
    first->Signal(SIGTERM);
    second->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(), 0);
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(PlainFiles(out).size(), 100u);
    EXPECT_EQ(Lines(first->Out() + second->Out(), "\tsent\t"), 100u);
}

TEST_F(WatchTest, ADeadWatchersSentFilesAreArchivedAndItsClaimedOnesSent) {
    // A watcher killed after a.pdf went to the printer, before its job's end was recorded.
    const std::string dead = hot + "/.quillon-processing-elsewhere-4242-1";
    fs::create_directories(dead + "/sent");
    WriteBytes(dead + "/sent/a.pdf", Pdf("body a;"));
    WriteBytes(dead + "/b.pdf", Pdf("body b;"));
    std::int64_t id = 0;
    {
        auto history = JobHistory::Open(user + "/History.sqlite", {});
        ASSERT_TRUE(history);
        JobRecord running;
        running.queue = "Out";
        running.file = dead + "/a.pdf";
        running.origin = "hotfolder";
        running.hotFolder = "H";
        // The running job for a.pdf lets the next run find it and finish its record instead of
        // sending it again.
        id = history->Start(running);
        ASSERT_GT(id, 0);
    }
    const CliRun r = Cli("watch --once");
    EXPECT_EQ(r.status, 0) << r.err;
    // a.pdf is archived without a second send and b.pdf is sent. The dead folder is removed, and
    // a's job becomes "sent" with movedTo under Done.
    EXPECT_EQ(PlainFiles(hot + "/Done"), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_FALSE(OutputHolds(out, "body a;"));
    EXPECT_TRUE(OutputHolds(out, "body b;"));
    EXPECT_FALSE(fs::exists(dead));
    auto history = JobHistory::Open(user + "/History.sqlite", {});
    const std::optional<JobRecord> a = history->Find(id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, "sent");
    EXPECT_EQ(a->movedTo, hot + "/Done/a.pdf");
}

// Three hundred files are dropped, and the watcher is killed with SIGKILL once 20 outputs exist. A
// following watch --once must send the rest.
TEST_F(WatchTest, AKillInTheMiddleLosesNothingAndSendsNothingTwice) {
    for (int i = 0; i < 300; ++i)
        WriteBytes(hot + "/f" + std::to_string(i) + ".pdf", Pdf("file " + std::to_string(i) + ";"));
    {
        auto watch = Watch();
        ASSERT_TRUE(Eventually([&] { return PlainFiles(out).size() >= 20; }));
        watch->Signal(SIGKILL);
        watch->Wait();
    }
    const CliRun again = Cli("watch --once");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(PlainFiles(hot + "/Done").size(), 300u);
    std::set<std::string> bodies;
    std::vector<std::string> twice;
    for (const std::string& name : PlainFiles(out)) {
        const std::string text = ReadBytes(out + "/" + name);
        const auto at = text.find("file ");
        ASSERT_NE(at, std::string::npos);
        // The key runs from "file " up to the ';', for example "file 17". A body seen before marks
        // its output file as a duplicate.
        if (!bodies.insert(text.substr(at, text.find(';', at) - at)).second) twice.push_back(name);
    }
    EXPECT_EQ(bodies.size(), 300u);
    // Only the file whose last byte was written before the kill could record it may come
    // twice: its first job is the interrupted one.
    ASSERT_LE(twice.size(), 1u);
    auto history = JobHistory::Open(user + "/History.sqlite", {});
    ASSERT_TRUE(history);
    HistoryFilter all;
    // A limit of 1000 is above the number of jobs, so List returns all of them.
    all.limit = 1000;
    int notSent = 0;
    for (const JobRecord& j : history->List(all))
        if (j.result != "sent") {
            ++notSent;
            // Only an "interrupted" job may be unsent. The duplicate's name, up to its first
            // space, must be that job's file stem.
            EXPECT_EQ(j.result, "interrupted");
            if (!twice.empty()) {
                EXPECT_EQ(twice[0].substr(0, twice[0].find(' ')), fs::path(j.file).stem().string());
            }
        }
    EXPECT_LE(notSent, 1);
    // No processing folder may remain after the second run.
    for (const auto& e : fs::directory_iterator(hot))
        EXPECT_EQ(e.path().filename().string().rfind(".quillon-processing", 0), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
