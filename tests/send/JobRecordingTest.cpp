// What a submission tells its job recorder: one job per file that started or was refused, with
// how it ended, the message shown and the bytes the printer took.
#include <netinet/in.h>
#include <sys/socket.h>

#include "DriverFixture.h"
#include "PeerSupport.h"
#include "core/queues/QueueChecks.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/JobRecorder.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

struct RecordedJob {
    std::string path;
    // bytes likewise stays -1 until Ended fills it in.
    std::string result;  // empty until it ended
    std::string message;
    std::int64_t bytes = -1;
};

class FakeRecorder : public IJobRecorder {
public:
    // Ids are the vector size plus 100, so the first job is 101. Ended maps an id back with id -
    // 101, and at() throws on an id it never handed out.
    std::int64_t Started(const std::string& path) override {
        jobs.push_back({path, {}, {}, -1});
        return static_cast<std::int64_t>(jobs.size()) + 100;
    }
    void Ended(std::int64_t id, JobResult result, const std::string& message,
               std::int64_t bytes) override {
        RecordedJob& job = jobs.at(static_cast<std::size_t>(id - 101));
        // A second Ended for the same job is reported as a test failure instead of silently
        // overwriting the first.
        EXPECT_TRUE(job.result.empty()) << "ended twice: " << job.path;
        job.result = ResultName(result);
        job.message = message;
        job.bytes = bytes;
    }
    std::vector<RecordedJob> jobs;
};

// A port on which nothing listens.
int ClosedPort() {
    // Binding to port 0 with a zeroed address lets the kernel pick a free port. getsockname reads
    // it back, and closing the socket leaves nothing listening on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class JobRecording : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        state.recorder = &recorder;
    }
    // Each expected row is {path, result, message prefix}. The recorder and the outcome must agree
    // row by row, with ids 101, 102, …; an empty prefix accepts any message.
    void Expect(const SubmitOutcome& out, const std::vector<std::vector<std::string>>& expected) {
        ASSERT_EQ(recorder.jobs.size(), expected.size());
        ASSERT_EQ(out.jobs.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const RecordedJob& job = recorder.jobs[i];
            EXPECT_EQ(job.path, expected[i][0]);
            EXPECT_EQ(job.result, expected[i][1]);
            EXPECT_EQ(job.message.substr(0, expected[i][2].size()), expected[i][2]);
            EXPECT_EQ(out.jobs[i].id, static_cast<std::int64_t>(101 + i));
            EXPECT_EQ(out.jobs[i].path, job.path);
            EXPECT_EQ(ResultName(out.jobs[i].result), job.result);
        }
    }
    FakeRecorder recorder;
    Peer raw{"raw-peer"};
    Peer lpd{"lpd-peer"};
};

TEST_F(JobRecording, FolderJobsAreSentRefusedOrFailedWithTheirMessagesAndBytes) {
    queue.type = kQueueFolder;
    queue.queueOrFolder = dir / "out";
    std::filesystem::create_directory(queue.queueOrFolder);
    const std::string a = Pdf("aaaa");
    ui.files = {File("x.txt", "text"), File("a.pdf", a)};
    const SubmitOutcome sent = SendFilesWithTicket(state, ui);
    // The text file is refused because it does not match the ticket's PDF emulation, while the PDF
    // is sent.
    Expect(sent, {{ui.files[0], "refused", "Not a file of the ticket's emulation (PDF)"},
                  {ui.files[1], "sent", ""}});
    // The counted bytes are those of the framed file, so the ticket's commands around the data
    // count too.
    EXPECT_EQ(recorder.jobs[1].bytes, static_cast<std::int64_t>(Framed("a.pdf", a).size()));

    recorder.jobs.clear();
    queue.queueOrFolder = dir / "missing";
    const SubmitOutcome failed = SendFilesWithTicket(state, ui);
    Expect(failed, {{ui.files[0], "refused", "Not a file"},
                    {ui.files[1], "failed", OutputFolderMissing(dir / "missing")}});
    EXPECT_EQ(recorder.jobs[1].bytes, 0);
}

TEST_F(JobRecording, LprAndRawJobsCountHeaderDataAndTrailer) {
    std::string why;
    ASSERT_TRUE(lpd.Start(&why)) << why;
    ASSERT_TRUE(raw.Start(&why)) << why;
    const std::string a = Pdf("lpr"), b = Pdf("raw one"), c = Pdf("raw two");
    queue.type = kQueueLpr;
    queue.port = lpd.Port();
    queue.queueOrFolder = "lp";
    ui.files = {File("a.pdf", a)};
    Expect(SendFilesWithTicket(state, ui), {{ui.files[0], "sent", ""}});
    // For LPR the count is again the framed size: header, data and trailer.
    EXPECT_EQ(recorder.jobs[0].bytes, static_cast<std::int64_t>(Framed("a.pdf", a).size()));

    recorder.jobs.clear();
    queue.type = kQueueRaw;
    queue.port = raw.Port();
    ui.files = {File("b.pdf", b), File("c.pdf", c)};
    Expect(SendFilesWithTicket(state, ui), {{ui.files[0], "sent", ""}, {ui.files[1], "sent", ""}});
    EXPECT_EQ(recorder.jobs[1].bytes, static_cast<std::int64_t>(Framed("c.pdf", c).size()));
}

TEST_F(JobRecording, StoppedSubmissionsEndTheJobInProgressAndRecordNoFileAfterIt) {
    std::string why;
    ASSERT_TRUE(raw.Start(&why)) << why;
    queue.type = kQueueRaw;
    queue.port = raw.Port();
    // Four blocks of data plus the PDF wrapping, so an abort after 3 blocks lands inside the file.
    const std::string big = Pdf(std::string(4 * kTransferBlockSize, 'x'));
    ui.files = {File("big.pdf", big), File("next.pdf", Pdf("next"))};
    ui.abortAfterBlocks = 3;
    Expect(SendFilesWithTicket(state, ui), {{ui.files[0], "aborted", ""}});
    // At least three blocks were counted, but fewer bytes than the whole file; next.pdf gets no
    // job at all.
    EXPECT_GE(recorder.jobs[0].bytes, static_cast<std::int64_t>(3 * kTransferBlockSize));
    EXPECT_LT(recorder.jobs[0].bytes, static_cast<std::int64_t>(big.size()));

    // Cancel lets the file in progress end; the files after it have no job.
    recorder.jobs.clear();
    // -1 turns the block abort off so that only the cancel after the first file applies.
    ui.abortAfterBlocks = -1;
    ui.cancelAfterFiles = 1;
    Expect(SendFilesWithoutTicket(state, ui), {{ui.files[0], "sent", ""}});

    // A printer that cannot be reached fails the first file's job, for either transport.
    for (short type : {kQueueRaw, kQueueLpr}) {
        SCOPED_TRACE(type);
        recorder.jobs.clear();
        ui.cancelAfterFiles = -1;
        queue.type = type;
        // ClosedPort returns an int, which is narrowed to the 16-bit port field.
        queue.port = static_cast<std::uint16_t>(ClosedPort());
        queue.queueOrFolder = "lp";
        Expect(SendFilesWithoutTicket(state, ui),
               {{ui.files[0], "failed", submit_text::kConnectFailed}});
    }
}

}  // namespace
}  // namespace quillon::test
