// Submissions to a real lpd, a real raw listener and an output folder.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

#include "DriverFixture.h"
#include "PeerSupport.h"
#include "core/queues/QueueChecks.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

class LprSubmission : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        std::string why;
        // The ASSERT in SetUp stops the test body from running when the peer cannot start, so no
        // test submits to a port nobody listens on; the peer's reason is printed.
        ASSERT_TRUE(lpd.Start(&why)) << why;
        queue.type = kQueueLpr;
        // The port is read from the peer after Start, because it is only known once the listener
        // runs.
        queue.port = lpd.Port();
        queue.queueOrFolder = "lp";
    }
    Peer lpd{"lpd-peer"};
};

// Two files must give two separate LPR jobs, each holding the ticket's header, the file's bytes
// and the trailer, with job numbers taken from the shared counter file.
TEST_F(LprSubmission, EachFileIsOneJobOfHeaderDataAndTrailerNumberedOnFrom999) {
    // The second file is two transfer blocks long, so its data crosses a block boundary on the way
    // to the peer.
    const std::string a = Pdf("first file\n"), b = Pdf(std::string(2 * kTransferBlockSize, 'b'));
    ui.files = {File("a.pdf", a), File("b.pdf", b)};
    // Seeds the counter at 999: the first job takes 999, the second wraps to 0, and the next
    // number left in the file is 1.
    WriteBytes(jobNumberFile(), "999\n");

    const SubmitOutcome out = SendFilesWithTicket(state, ui);

    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    EXPECT_EQ(out.sent, 2);
    EXPECT_EQ(NextJobNumber(), 1);  // 999, then 000
    // Jobs are looked up by number in the peer's spool for queue "lp"; on a miss the peer's job
    // report is printed to show what did arrive.
    const SpooledJob first = SpooledJobNumber(lpd, "lp", 999);
    ASSERT_TRUE(first.found) << lpd.Report("jobs");
    // Framed builds the expected data: the rendered ticket header, the file bytes, then the
    // trailer.
    EXPECT_TRUE(SameBytes(first.data, Framed("a.pdf", a)));
    // The job's control text must name the file as the job name.
    EXPECT_NE(first.hold.find("J=a.pdf"), std::string::npos) << first.hold;
    const SpooledJob second = SpooledJobNumber(lpd, "lp", 0);
    ASSERT_TRUE(second.found) << lpd.Report("jobs");
    EXPECT_TRUE(SameBytes(second.data, Framed("b.pdf", b)));

    // The UI log gets one file entry per file, in order, and range entries 0 and 2 for the two
    // files.
    EXPECT_EQ(ui.Entries("file: "), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(ui.Entries("range: "), (std::vector<std::string>{"0", "2"}));
    // A completed submission shows no message and leaves no progress window on screen.
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_FALSE(ui.ProgressShown());
    // The file fields keep the last file's values; the sender's address stays too.
    EXPECT_EQ(FieldText("JTFileName"), "b.pdf");
    // JTDataSize holds the byte count of b.pdf, the last file sent.
    EXPECT_EQ(FieldText("JTDataSize"), std::to_string(b.size()));
    // The sender's address field is filled with this machine's own IPv4 address.
    EXPECT_EQ(FieldText("JTIPAddress"), OwnIPv4Address());
}

// Without a ticket no sniffer check runs: plain text that is not a PDF is spooled byte for byte.
TEST_F(LprSubmission, WithoutTicketTheFileGoesUnchangedEvenWhenTheSnifferWouldRefuseIt) {
    const std::string plain = "not a pdf";
    ui.files = {File("plain.txt", plain)};
    const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    // The whole job data must equal the file, with no header or trailer.
    EXPECT_TRUE(SameBytes(SpooledJobNumber(lpd, "lp", 0).data, plain));
}

// The peer refuses jobs for the queue named "off", so the first file fails and the submission
// stops there.
TEST_F(LprSubmission, ARefusedJobShowsTheCommunicationErrorAndStopsTheSubmission) {
    queue.queueOrFolder = "off";  // spooling disabled
    ui.files = {File("a.pdf", Pdf("x")), File("b.pdf", Pdf("y"))};
    // The counter is seeded at 7 so the test can see that a number is consumed even by a job that
    // fails.
    WriteBytes(jobNumberFile(), "7\n");
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    EXPECT_EQ(NextJobNumber(), 8);  // taken as the job began: no other sender can have it
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 is a prefix test: the message must begin with the communication error
    // text followed by "0" and a newline.
    EXPECT_EQ(messages[0].rfind(std::string(submit_text::kCommunicationError) + "0\n", 0), 0u)
        << messages[0];
    // The peer's refusal reason is carried into the message shown to the user.
    EXPECT_NE(messages[0].find("spooling disabled"), std::string::npos) << messages[0];
    EXPECT_EQ(ui.Entries("file: ").size(), 1u);  // the second file is not tried
    // A failed submission also leaves no progress window on screen.
    EXPECT_FALSE(ui.ProgressShown());
}

// Fixture for raw submissions: starts a raw listener peer and points the queue at its port.
class RawSubmission : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        std::string why;
        ASSERT_TRUE(raw.Start(&why)) << why;
        queue.type = kQueueRaw;
        queue.port = raw.Port();
    }
    Peer raw{"raw-peer"};
};

// Whether the files share one connection depends on the ticket and on the low byte of the
// emulation.
TEST_F(RawSubmission, ConnectionsFollowTheEmulationAndTheTicket) {
    struct Case {
        const char* what;
        bool withTicket;
        int emulation;
        const char* magic;  // what the sniffer of the emulation lets through
    };
    // Four cases: PDF with a ticket, TIFF with a ticket, emulation 258 with a ticket, and no
    // ticket at all.
    for (const Case& c : {Case{"ticket, PDF: one connection", true, 1, "%PDF-"},
                          Case{"ticket, TIFF (2): one connection per file", true, 2, "II*\0"},
                          Case{"ticket, emulation 258 (low byte 2)", true, 258, "II*\0"},
                          Case{"no ticket: one connection per file", false, 1, "plain"}}) {
        SCOPED_TRACE(c.what);
        // A new peer for each case, rather than the fixture's, so each case counts only its own
        // connections.
        Peer peer("raw-peer");
        std::string why;
        ASSERT_TRUE(peer.Start(&why)) << why;
        queue.port = peer.Port();
        SetEmulation(c.emulation);
        std::vector<std::string> bodies;
        ui.files.clear();
        for (int i = 1; i <= 3; ++i) {
            // The TIFF magic holds a NUL byte, which would stop strlen after 2 bytes, so a magic
            // starting with 'I' is taken as 4 bytes; e.g. f2.bin is "II*\0" followed by 6000 '2'
            // characters.
            bodies.push_back(std::string(c.magic, c.magic[0] == 'I' ? 4 : std::strlen(c.magic)) +
                             std::string(i * 3000, static_cast<char>('0' + i)));
            ui.files.push_back(File("f" + std::to_string(i) + ".bin", bodies.back()));
        }
        const SubmitOutcome out =
            c.withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
        EXPECT_EQ(out.sent, 3);

        const auto conns = RawConnections(peer);
        // Shared exactly when a ticket is used and the low byte is not 2; for 258, 258 & 0xFF is
        // 2, so it is not shared.
        const bool shared = c.withTicket && (c.emulation & 0xFF) != 2;
        if (shared) {
            ASSERT_EQ(conns.size(), 1u);
            // On the shared connection the three framed files follow one another in file order.
            std::string all;
            for (int i = 0; i < 3; ++i)
                all += Framed("f" + std::to_string(i + 1) + ".bin", bodies[i]);
            EXPECT_TRUE(SameBytes(conns[0], all));
        } else {
            ASSERT_EQ(conns.size(), 3u);
            std::vector<std::string> expected;
            for (int i = 0; i < 3; ++i) {
                const std::string name = "f" + std::to_string(i + 1) + ".bin";
                // One connection per file with a ticket: header and data, no trailer.
                expected.push_back(c.withTicket
                                       ? "BEGIN " + name + " " + std::to_string(bodies[i].size()) +
                                             "\n" + bodies[i]
                                       : bodies[i]);
            }
            // Separate connections may arrive in any order, so both lists are sorted before they
            // are compared pair by pair.
            auto sorted = conns;
            std::sort(sorted.begin(), sorted.end());
            std::sort(expected.begin(), expected.end());
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(SameBytes(sorted[i], expected[i])) << i;
        }
        // The peer is stopped before the next case starts its own.
        peer.Stop();
    }
}

// A ticket send with PDF emulation: the text file is refused, the two PDFs still share one
// connection, and the refusal is listed once the run ends.
TEST_F(RawSubmission, ARefusedFileIsSkippedOnTheSharedConnectionAndListedAtTheEnd) {
    const std::string a = Pdf("one"), c = Pdf("three");
    ui.files = {File("a.pdf", a), File("b.txt", "not a pdf"), File("c.pdf", c)};
    // Simulates ticking the check box in the refused-files window; the test then expects the
    // state's dontShowErrors flag to be set from it.
    ui.notProcessedBox = true;
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    EXPECT_EQ(out.sent, 2);
    const auto conns = RawConnections(raw);
    ASSERT_EQ(conns.size(), 1u);
    // b.txt leaves no bytes in the stream: the frame of a.pdf is followed directly by that of
    // c.pdf.
    EXPECT_TRUE(SameBytes(conns[0], Framed("a.pdf", a) + Framed("c.pdf", c)));
    EXPECT_EQ(
        ui.notProcessed,
        (std::vector<RefusedFile>{{ui.files[1], "Not a file of the ticket's emulation (PDF)"}}));
    EXPECT_TRUE(state.dontShowErrors);  // the window's check box
}

class FolderSubmission : public FolderDriverTest {
protected:
    // The output files' names and contents, by name.
    std::map<std::string, std::string> Output() {
        std::map<std::string, std::string> files;
        // Every entry of the output folder is read; a std::map keyed by name keeps the results
        // sorted by name.
        for (const auto& e : fs::directory_iterator(queue.queueOrFolder))
            files[e.path().filename()] = ReadBytes(e.path());
        return files;
    }
    // Matches four digits and two two-digit groups joined by " - ", then a space and three
    // two-digit groups joined by dots.
    static constexpr char kStamp[] = R"(\d{4} - \d\d - \d\d \d\d\.\d\d\.\d\d)";
};

TEST_F(FolderSubmission, NamesCarryTheTimeAndFilesTheirHeaderAndTrailer) {
    const std::string report = Pdf("report"), readme = Pdf("readme");
    ui.files = {File("report.final.pdf", report), File("README", readme)};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    const auto files = Output();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& [name, bytes] : files) {
        // The two outputs are told apart by their name prefix.
        if (name.rfind("report.final ", 0) == 0) {
            // The stamp goes before the last extension only: "report.final.pdf" becomes
            // "report.final " + stamp + ".pdf".
            EXPECT_TRUE(std::regex_match(
                name, std::regex(std::string("report\\.final ") + kStamp + "\\.pdf")))
                << name;
            EXPECT_TRUE(SameBytes(bytes, Framed("report.final.pdf", report)));
        } else {
            // No dot: a space, the time and the whole name run together.
            EXPECT_TRUE(std::regex_match(name, std::regex(std::string(" ") + kStamp + "README")))
                << name;
            EXPECT_TRUE(SameBytes(bytes, Framed("README", readme)));
        }
    }
}

// Without a ticket the file is copied as it is; JTDataSize gets 9000 and JTFileName stays empty.
TEST_F(FolderSubmission, WithoutTicketTheFileIsCopiedAndOnlyItsSizeIsNoted) {
    const std::string data(9000, 'd');
    ui.files = {File("data.bin", data)};
    const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    const auto files = Output();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(SameBytes(files.begin()->second, data));
    EXPECT_EQ(FieldText("JTDataSize"), "9000");
    EXPECT_EQ(FieldText("JTFileName"), "");
}

TEST_F(FolderSubmission, TheSnifferRefusingEveryFileLeavesNothingAndListsThemWithTheirReasons) {
    // An empty or missing file is refused by the sniffer and does not end the submission.
    ui.files = {File("1.txt", "a"), File("2.pdf", ""), dir / "3.pdf"};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    // Nothing was sent, yet the end is Completed rather than Failed.
    EXPECT_EQ(out.sent, 0);
    EXPECT_TRUE(Output().empty());
    // Refusals are not shown as messages; they go only to the refused-files list.
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_EQ(ui.notProcessed, (std::vector<RefusedFile>{
                                   {ui.files[0], "Not a file of the ticket's emulation (PDF)"},
                                   {ui.files[1], "The file is empty: there is nothing to print."},
                                   {ui.files[2], "Cannot be opened: No such file or directory"}}));
    // The flag stays false when the box is not ticked.
    EXPECT_FALSE(state.dontShowErrors);

    // With DontShowErrors the refused files are skipped silently.
    ui.notProcessed.clear();
    state.dontShowErrors = true;
    const SubmitOutcome quiet = SendFilesWithTicket(state, ui);
    // The outcome still lists all three refusals; only the window is skipped.
    EXPECT_EQ(quiet.refused.size(), 3u);
    EXPECT_TRUE(ui.notProcessed.empty());
}

// Each model file from the binary folder is attached with a version and emulation, and only files
// matching that emulation reach the output folder.
TEST_F(FolderSubmission, TheShippedModelsSendOnlyTheFilesOfTheTicketsEmulation) {
    // Three bodies: a PDF, a TIFF with the "II" byte order and one with "MM"; both magics are
    // built with an explicit length of 4 because they hold a NUL.
    const std::string pdf = Pdf("a"), intel = std::string("II*\0", 4) + "b",
                      motorola = std::string("MM\0*", 4) + "c";
    struct Case {
        const char* model;
        const char* version;
        std::int32_t emulation;  // as the form's choice leaves it
        std::vector<std::string> sent, refused;
    };
    for (const Case& c : {
             // Emulation 1 sends only the PDF and emulation 2 sends both TIFF byte orders, for
             // each model and version listed.
             Case{"Nimbar 9", "3.0", 1, {"a.pdf"}, {"b.tif", "c.tif"}},
             Case{"Nimbar 9", "4.0", 2, {"b.tif", "c.tif"}, {"a.pdf"}},
             Case{"Tessel 2", "1.0", 1, {"a.pdf"}, {"b.tif", "c.tif"}},  // takes PDF only
         }) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.emulation));
        // The previous model is detached before the next is attached, so each case runs against
        // one model.
        binding.DetachModel(nullptr);
        ASSERT_TRUE(binding.AttachModel(
            fs::path(QUILLON_BIN_DIR) / "Models" / (c.model + std::string(".xml")), c.version,
            nullptr, {}));
        queue.model = c.model;
        queue.version = c.version;
        SetEmulation(c.emulation);
        // The output folder is emptied and recreated, so Output sees only this case's files.
        fs::remove_all(queue.queueOrFolder);
        fs::create_directory(queue.queueOrFolder);
        ui.notProcessed.clear();
        const std::vector<std::pair<std::string, std::string>> files{
            {"a.pdf", pdf}, {"b.tif", intel}, {"c.tif", motorola}};
        ui.files.clear();
        for (const auto& [name, bytes] : files)
            ui.files.push_back(File(name, bytes));

        const SubmitOutcome out = SendFilesWithTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
        std::vector<std::string> refused;
        for (const RefusedFile& file : out.refused)
            refused.push_back(fs::path(file.path).filename());
        EXPECT_EQ(refused, c.refused);
        std::vector<std::string> sent;
        // A file counts as sent when its bytes appear inside some output, because each output
        // wraps them in the ticket's header and trailer.
        for (const auto& [output, written] : Output())
            for (const auto& [name, bytes] : files)
                if (written.find(bytes) != std::string::npos) sent.push_back(name);
        // Sorted so the order of directory entries does not matter.
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.sent);
    }
}

// JTFileName and JTDataSize must describe sent.pdf whether the refused file comes before it or
// after it.
TEST_F(FolderSubmission, TheTicketKeepsDescribingTheLastFileSent) {
    const std::string sent = Pdf("sent");
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"sent.pdf", "refused.txt"},
          std::vector<std::string>{"refused.txt", "sent.pdf"}}) {
        SCOPED_TRACE(order.front());
        ui.files.clear();
        for (const std::string& name : order)
            ui.files.push_back(File(name, name == "sent.pdf" ? sent : "refused"));
        // refused.txt holds "refused", which is not a PDF, so exactly one file of the two is
        // refused.
        EXPECT_EQ(SendFilesWithTicket(state, ui).refused.size(), 1u);
        EXPECT_EQ(FieldText("JTFileName"), "sent.pdf");
        EXPECT_EQ(FieldText("JTDataSize"), std::to_string(sent.size()));
    }
}

TEST_F(FolderSubmission, AMissingOutputFolderIsNamedAndEndsWithoutTheRefusedList) {
    // A folder path that does not exist.
    queue.queueOrFolder = dir / "missing";
    ui.files = {File("refused.txt", "x"), File("a.pdf", Pdf("a")), File("b.pdf", Pdf("b"))};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    // Not "Unable to open the file" of an output file that never existed.
    EXPECT_EQ(ui.Entries("message: "),
              std::vector<std::string>{OutputFolderMissing(dir / "missing")});
    // The refused-files list stays empty on this failed end, though refused.txt is not a PDF.
    EXPECT_TRUE(ui.notProcessed.empty());
    EXPECT_FALSE(ui.ProgressShown());
}

}  // namespace
}  // namespace quillon::test
