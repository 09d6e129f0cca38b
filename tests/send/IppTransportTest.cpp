// Submissions to a real IPP printer: the documents and operation attributes it receives, and
// the ways a job fails.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

#include "IppPeer.h"
#include "core/platform/HostIdentity.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/JobRecorder.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(IppDriverTest, EachFileIsOnePrintJobWithItsNameUserAndFormat) {
    StartPrinter();
    // Builds a file of more than 300,000 bytes so that it spans many transfer blocks. It appends
    // multiples of 7919 and puts a newline after every thirteenth number: i=0 gives "0\n" and i=1
    // gives "7919 ".
    std::string big = Pdf("");
    for (int i = 0; big.size() < 300'000; ++i)
        big += std::to_string(i * 7919) + (i % 13 ? " " : "\n");
    const std::string tiny = Pdf("x\n");
    ui.files = {File("big one.pdf", big), File("tiny.pdf", tiny)};

    // Sends both files with the fixture's ticket. On a failure the whole UI log is printed, so the
    // step that went wrong can be seen.
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed) << ::testing::PrintToString(ui.log);
    EXPECT_EQ(out.sent, 2);
    const auto jobs = IppPeerJobs(*printer);
    // The ASSERT stops the test before jobs[0] and jobs[1] are read when the printer holds a
    // different number of jobs, and it prints the printer's job report.
    ASSERT_EQ(jobs.size(), 2u) << printer->Report("jobs");
    // The printer commands of the ticket are not sent over IPP.
    EXPECT_TRUE(SameBytes(jobs[0].data, big));
    EXPECT_TRUE(SameBytes(jobs[1].data, tiny));
    EXPECT_EQ(jobs[0].attrs.at("IPP_JOB_NAME"), "big one.pdf");
    EXPECT_EQ(jobs[1].attrs.at("IPP_JOB_NAME"), "tiny.pdf");
    // The originating user must be the name that HostIdentity reports for the logged-on user, not
    // a name taken from the file.
    EXPECT_EQ(jobs[0].attrs.at("IPP_JOB_ORIGINATING_USER_NAME"), LoggedOnUserName());
    EXPECT_EQ(jobs[0].attrs.at("IPP_DOCUMENT_FORMAT_SUPPLIED"), "application/pdf");
    // The blocks bar covered the big file (the tiny one may have met a printer still busy).
    EXPECT_EQ(ui.Entries("range: ").at(0), std::to_string(big.size() / kTransferBlockSize));
    // A successful submission shows no message, and it leaves no progress display behind.
    EXPECT_TRUE(ui.Entries("message: ").empty());
    EXPECT_FALSE(ui.ProgressShown());
}

// Without a ticket there is no emulation that names the format, so it must come from the file's
// leading bytes, which these bytes must turn into image/tiff.
TEST_F(IppDriverTest, WithoutTicketTheModelsSignaturesNameTheFormat) {
    StartPrinter();
    // The length 4 is needed because the literal contains a zero byte. Building the string from
    // the literal alone would stop at that byte and keep only three bytes.
    const std::string tiff = std::string("II*\0", 4) + "tiff body";
    ui.files = {File("scan.tif", tiff)};
    const SubmitOutcome out = SendFilesWithoutTicket(state, ui);
    ASSERT_EQ(out.end, SubmitOutcome::End::Completed) << ::testing::PrintToString(ui.log);
    const auto jobs = IppPeerJobs(*printer);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].attrs.at("IPP_DOCUMENT_FORMAT_SUPPLIED"), "image/tiff");
    EXPECT_TRUE(SameBytes(jobs[0].data, tiff));
}

TEST_F(IppDriverTest, ARefusedFormatFailsTheFileWithTheStatusNameAndMessage) {
    // This printer accepts PDF only. Emulation 2 makes the ticket's files TIFF, so the first file
    // is refused.
    StartPrinter("IPP_PEER_FORMATS=application/pdf");
    SetEmulation(2);  // TIFF
    ui.files = {File("a.tif", std::string("II*\0", 4) + "x"), File("b.pdf", Pdf("y"))};
    // The refusal of a.tif ends the submission, so b.pdf is never offered and the sent count stays
    // at 0.
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    EXPECT_EQ(out.sent, 0);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(ui.log);
    EXPECT_EQ(messages[0].rfind("The printer did not take a.tif.\nclient-error-", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("-not-supported: "), std::string::npos) << messages[0];
    EXPECT_EQ(out.stoppedDuring, "a.tif");
    // No job exists on the printer, so the refusal came before a job was created.
    EXPECT_TRUE(IppPeerJobs(*printer).empty());
}

TEST_F(IppDriverTest, ABusyPrinterIsAskedAgainUntilItTakesTheJob) {
    StartPrinter("IPP_PEER_DELAY=2");
    ui.files = {File("a.pdf", Pdf("first")), File("b.pdf", Pdf("second"))};
    const Clock::time_point start = Clock::now();
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed) << ::testing::PrintToString(ui.log);
    EXPECT_EQ(out.sent, 2);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(2));  // b waited for a to end
    const auto jobs = IppPeerJobs(*printer);
    ASSERT_EQ(jobs.size(), 2u);
    // Comparing the second job's data shows that the retry carried b.pdf and not a repeat of
    // a.pdf.
    EXPECT_EQ(jobs[1].data, Pdf("second"));
}

TEST_F(IppDriverTest, ABusyPrinterFailsTheFileOnceTheWaitTimeoutIsSpent) {
    // The 30-second delay is far longer than the 3-second wait timeout, so a.pdf goes through but
    // b.pdf keeps finding the printer busy until the timeout runs out. That is why sent is 1.
    StartPrinter("IPP_PEER_DELAY=30");
    state.waitTimeout = std::chrono::seconds(3);
    ui.files = {File("a.pdf", Pdf("first")), File("b.pdf", Pdf("second"))};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    EXPECT_EQ(out.sent, 1);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The printer did not take b.pdf.\nserver-error-busy", 0), 0u)
        << messages[0];
}

TEST_F(IppDriverTest, AnIppsPrintersCertificateIsTrustedOnFirstUseAndAChangedOneRefused) {
    StartPrinter();
    queue.queueOrFolder = "ipps" + queue.queueOrFolder.substr(3);
    state.ippTrustFolder = dir / "certs";
    ui.files = {File("a.pdf", Pdf("secret"))};
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed)
        << ::testing::PrintToString(ui.log);
    const std::string kept = dir / ("certs/127.0.0.1_" + std::to_string(printer->Port()) + ".der");
    ASSERT_TRUE(std::filesystem::exists(kept));
    // A second send that meets the same certificate is accepted, which gives two jobs.
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(IppPeerJobs(*printer).size(), 2u);

    // Overwriting the stored file makes the printer's certificate differ from the one on record,
    // so the next send must be refused.
    WriteBytes(kept, "another certificate");
    // Clearing the log makes Entries see only the third send's message.
    ui.log.clear();
    EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Failed);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("shows another certificate than the one it showed when it was "
                               "first used"),
              std::string::npos)
        << messages[0];
    // The count stays at 2, so the refused connection created no job.
    EXPECT_EQ(IppPeerJobs(*printer).size(), 2u);
}

TEST_F(IppDriverTest, NoPrinterAtTheAddressFailsTheConnection) {
    queue.type = kQueueIpp;
    // FreeLoopbackPort supplies a loopback port with no listener, so the connection itself fails.
    queue.queueOrFolder = "ipp://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/ipp/print";
    ui.files = {File("a.pdf", Pdf("x"))};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(submit_text::kConnectFailed, 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("accepted the connection"), std::string::npos) << messages[0];
}

TEST_F(IppDriverTest, APrinterThatStopsAnsweringFailsAfterTheIdleTimeout) {
    SilentPrinter silent;
    queue.type = kQueueIpp;
    queue.queueOrFolder = "ipp://127.0.0.1:" + std::to_string(silent.Port()) + "/ipp/print";
    state.timeouts.idle = std::chrono::seconds(1);
    ui.files = {File("a.pdf", Pdf("x"))};
    const Clock::time_point start = Clock::now();
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    // The message states the timeout in singular form for one second.
    EXPECT_NE(messages[0].find("did not answer for 1 second."), std::string::npos) << messages[0];
}

TEST_F(IppDriverTest, AbortEndsTheWaitOnAPrinterThatStopsAnswering) {
    SilentPrinter silent;
    queue.type = kQueueIpp;
    queue.queueOrFolder = "ipp://127.0.0.1:" + std::to_string(silent.Port()) + "/ipp/print";
    // No idle timeout is set here, so only the UI's abort, after ten idle pumps, can end the wait.
    // The 5-second bound checks that it does.
    ui.abortAfterIdlePumps = 10;
    ui.files = {File("a.pdf", Pdf("x"))};
    const Clock::time_point start = Clock::now();
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(out.end, SubmitOutcome::End::Aborted);
    EXPECT_EQ(out.stoppedDuring, "a.pdf");
}

TEST_F(IppDriverTest, AQueueWithoutAUriIsRefusedWithAMessage) {
    queue.type = kQueueIpp;
    // "lp" is not a URI, so the queue is refused before any connection is attempted.
    queue.queueOrFolder = "lp";  // a record written before IPP queues could be sent to
    ui.files = {File("a.pdf", Pdf("x"))};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    const auto messages = ui.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Nothing can be sent to the queue Q: it holds no valid printer "
                                "URI.\nThe printer URI is invalid !",
                                0),
              0u)
        << messages[0];
}

// The driver's model with ticket fields and the IPP attributes it maps them to.
class IppAttributesTest : public IppDriverTest {
protected:
    // SetUp inserts four ticket fields just before the JTEmulation field and appends the
    // attributes block after the command set, then attaches the model. It reads the member
    // attributes, so that member must be set before SetUp runs.
    void SetUp() override {
        IppDriverTest::SetUp();
        std::string xml = DriverModelXml();
        Replace(xml, "<Field name=\"JTEmulation\"",
                R"(<Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="1"/>
<Field name="JTDuplex" xsi:type="ByteField" length="1" defaultValue="0"/>
<Field name="JTStaple" xsi:type="ByteField" length="1" defaultValue="0"/>
<Field name="JTBin" xsi:type="StringField" length="16" defaultValue="face-down"/>
<Field name="JTEmulation")");
        Replace(xml, "</JTCommandSet>", "</JTCommandSet>" + attributes);
        AttachModel(xml);
    }
    // Replace changes only the first match. A missing marker fails the test, but ASSERT_NE returns
    // only from Replace, so SetUp goes on with an unchanged string.
    static void Replace(std::string& s, const std::string& what, const std::string& with) {
        const auto at = s.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        s.replace(at, what.size(), with);
    }
    // Writes index 0 of the named field in the bound component, the value that the ticket maps
    // from.
    void Set(const char* field, armat::Variant value) {
        binding.Component()->put_FieldValue(armat::Bstr(field), 0, value);
    }

    // The attributes take values from fields (copies, output-bin), through Map tables (sides,
    // finishings) or as fixed values (media, page-ranges). A field value that has no Map entry
    // leaves that attribute out.
    std::string attributes = R"(<IppAttributes>
<Attribute name="copies" field="JTCopies"/>
<Attribute name="sides" field="JTDuplex"><Map value="0" to="one-sided"/><Map value="1" to="two-sided-long-edge"/></Attribute>
<Attribute name="media" value="iso_a4_210x297mm"/>
<Attribute name="page-ranges" value="1-2" syntax="rangeOfInteger"/>
<Attribute name="finishings" field="JTStaple" syntax="enum"><Map value="0" to="3"/><Map value="1" to="20"/></Attribute>
<Attribute name="output-bin" field="JTBin" syntax="keyword"/>
</IppAttributes>)";
};

// The first job gets copies 3 and duplex 1, which maps to two-sided-long-edge. The staple field
// keeps its default 0, which maps to 3 and which the printer reports as "none".
TEST_F(IppAttributesTest, TheTicketsValuesReachThePrinterAsJobAttributes) {
    StartPrinter();
    Set("JTCopies", armat::Variant::I4(3));
    Set("JTDuplex", armat::Variant::I4(1));
    ui.files = {File("a.pdf", Pdf("one"))};
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed)
        << ::testing::PrintToString(ui.log);

    Set("JTDuplex", armat::Variant::I4(2));  // unmapped: sides is left out
    ui.files = {File("b.pdf", Pdf("two"))};
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed)
        << ::testing::PrintToString(ui.log);

    const auto jobs = IppPeerJobs(*printer);
    ASSERT_EQ(jobs.size(), 2u);
    const auto& a = jobs[0].attrs;
    EXPECT_EQ(a.at("IPP_COPIES"), "3");
    EXPECT_EQ(a.at("IPP_SIDES"), "two-sided-long-edge");
    EXPECT_EQ(a.at("IPP_MEDIA"), "iso_a4_210x297mm");
    EXPECT_EQ(a.at("IPP_PAGE_RANGES"), "1-2");
    EXPECT_EQ(a.at("IPP_FINISHINGS"), "none");
    EXPECT_EQ(a.at("IPP_OUTPUT_BIN"), "face-down");
    // The second job was sent with duplex 2, and the absence of sides shows it was dropped rather
    // than sent empty.
    EXPECT_EQ(jobs[1].attrs.count("IPP_SIDES"), 0u);
    EXPECT_EQ(jobs[1].data, Pdf("two"));  // no printer commands around it
}

// Each case sets one field to a value the printer lacks. The message must name the attribute and
// value and then begin listing what the printer supports.
TEST_F(IppAttributesTest, AValueThePrinterDoesNotSupportFailsTheFileBeforeAnyData) {
    StartPrinter();
    struct Case {
        const char* field;
        armat::Variant value;
        std::string said;
    };
    const Case cases[] = {
        {"JTStaple", armat::Variant::I4(1), "finishings = 20 (staple-top-left)"},
        {"JTCopies", armat::Variant::I4(1000), "copies = 1000"},
        {"JTBin", armat::Variant::Str(u"stacker"), "output-bin = stacker"},
    };
    for (const Case& c : cases) {
        AttachModel(ReadBytes(dir / "Test.xml"));  // every field back to its default
        Set(c.field, c.value);
        // The log is cleared so that each case counts only its own message.
        ui.log.clear();
        ui.files = {File("a.pdf", Pdf("x"))};
        const SubmitOutcome out = SendFilesWithTicket(state, ui);
        EXPECT_EQ(out.end, SubmitOutcome::End::Failed) << c.said;
        const auto messages = ui.Entries("message: ");
        ASSERT_EQ(messages.size(), 1u) << c.said;
        EXPECT_EQ(messages[0].rfind("The printer did not take a.pdf.\nThe printer does not "
                                    "support " +
                                        c.said + " (it supports ",
                                    0),
                  0u)
            << messages[0];
    }
    // None of the cases left a job behind, so the check against the printer's capabilities comes
    // before any document is sent.
    EXPECT_TRUE(IppPeerJobs(*printer).empty());
}

TEST_F(IppAttributesTest, WrappedCommandsGoAroundTheFileAsOneDocumentOfTheNamedFormat) {
    // The attributes are replaced and then SetUp is called again, because the model is built from
    // this member only inside SetUp.
    attributes = R"(<IppAttributes Commands="wrap" DocumentFormat="application/pdf"/>)";
    SetUp();
    StartPrinter();
    const std::string body = Pdf("wrapped");
    ui.files = {File("w.pdf", body)};
    ASSERT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed)
        << ::testing::PrintToString(ui.log);
    const auto jobs = IppPeerJobs(*printer);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(SameBytes(jobs[0].data, Framed("w.pdf", body)));
    EXPECT_EQ(jobs[0].attrs.at("IPP_DOCUMENT_FORMAT_SUPPLIED"), "application/pdf");
}

// What a submission told the job history about the printer's jobs.
class PrinterJobRecorder : public IJobRecorder {
public:
    std::int64_t Started(const std::string&) override { return ++last; }
    void Ended(std::int64_t, JobResult, const std::string&, std::int64_t) override {}
    // Each report overwrites the previous one, so jobs[id] keeps only the last printer job number
    // and state seen for that file.
    void PrinterJob(std::int64_t id, std::int64_t ippJobId, const std::string& state) override {
        jobs[id] = {ippJobId, state};
    }
    std::int64_t last = 0;
    std::map<std::int64_t, std::pair<std::int64_t, std::string>> jobs;
};

class IppWaitTest : public IppDriverTest {
protected:
    void SetUp() override {
        IppDriverTest::SetUp();
        // waitForJobs makes the submission stay until the printer reports the job ended, and the
        // recorder receives the states it reports.
        state.waitForJobs = true;
        state.recorder = &recorder;
        ui.files = {File("a.pdf", Pdf("x"))};
    }
    // Returns the only message, or the whole log when the count is not exactly one, so a failing
    // starts-with check shows what was logged.
    std::string OnlyMessage() {
        const auto messages = ui.Entries("message: ");
        return messages.size() == 1 ? messages[0] : ::testing::PrintToString(ui.log);
    }
    PrinterJobRecorder recorder;
};

TEST_F(IppWaitTest, AFileIsSentOnceItsJobHasCompleted) {
    StartPrinter("IPP_PEER_DELAY=2");
    const Clock::time_point start = Clock::now();
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed) << ::testing::PrintToString(ui.log);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(2));
    // Recorder id 1 must hold printer job 1 in its final state completed, and with the two-second
    // delay the submission could not return earlier.
    EXPECT_EQ(recorder.jobs[1], (std::pair<std::int64_t, std::string>{1, "completed"}));
}

TEST_F(IppWaitTest, AJobThePrinterAbortsFailsTheFileWithItsReasonsAndMessage) {
    // IPP_PEER_FAIL=1 makes the printer end the job as aborted; the message must carry the state,
    // the reason aborted-by-system and the printer's own text.
    StartPrinter("IPP_PEER_FAIL=1");
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    ASSERT_EQ(out.jobs.size(), 1u);
    EXPECT_EQ(out.jobs[0].result, JobResult::Failed);
    const std::string m = OnlyMessage();
    EXPECT_EQ(m.rfind("The printer ended the job of a.pdf aborted: ", 0), 0u) << m;
    EXPECT_NE(m.find("aborted-by-system"), std::string::npos) << m;
    EXPECT_NE(m.find("IPP_PEER_FAIL is set"), std::string::npos) << m;
    EXPECT_EQ(recorder.jobs[1].second, "aborted");
}

// Someone at the printer cancels the job, once the printer holds it, while the submission
// waits for it.
class CancellingUI : public DriverUI {
public:
    std::function<bool()> printerHoldsJob;
    std::function<void()> cancel;
    // After normal pumping it cancels once, and only after the printer holds the job; clearing
    // cancel keeps it from running on later pumps.
    void PumpMessages() override {
        DriverUI::PumpMessages();
        if (cancel && printerHoldsJob()) {
            cancel();
            cancel = nullptr;
        }
    }
};

TEST_F(IppWaitTest, AJobThePrinterCancelsFailsTheFileAsCancelled) {
    StartPrinter("IPP_PEER_DELAY=30");
    // An ipptool script that cancels job 1; ipptool fills in $uri and $user when it runs the
    // script.
    WriteBytes(dir / "cancel.test", R"({
  OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id 1
  ATTR name requesting-user-name $user
  STATUS successful-ok
})");
    CancellingUI person;
    // SetUp put the file into ui, so it is copied to the UI that is actually used.
    person.files = ui.files;
    // A PrinterJob report for file 1 means the printer has given it a job id, so a Cancel-Job for
    // job 1 now has a target.
    person.printerHoldsJob = [&] { return recorder.jobs.count(1) != 0; };
    person.cancel = [&] {
        std::string out;
        // Runs ipptool against the queue's URI; a nonzero exit fails the test and prints the
        // tool's output.
        EXPECT_EQ(RunCommand("ipptool " + queue.queueOrFolder + " " + (dir / "cancel.test"), &out),
                  0)
            << out;
    };
    const SubmitOutcome out = SendFilesWithTicket(state, person);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    ASSERT_EQ(out.jobs.size(), 1u);
    EXPECT_EQ(out.jobs[0].result, JobResult::Cancelled);
    const auto messages = person.Entries("message: ");
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(person.log);
    EXPECT_EQ(messages[0].rfind("The printer ended the job of a.pdf canceled", 0), 0u)
        << messages[0];
}

TEST_F(IppWaitTest, AJobStillProcessingWhenTheWaitEndsFailsTheFile) {
    StartPrinter("IPP_PEER_DELAY=30");
    // The 2-second wait ends long before the 30-second job does; the message must say "2 seconds".
    state.waitTimeout = std::chrono::seconds(2);
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    const std::string m = OnlyMessage();
    EXPECT_EQ(m.rfind("The job of a.pdf was still processing", 0), 0u) << m;
    EXPECT_NE(m.find("when the wait of 2 seconds ended."), std::string::npos) << m;
}

TEST_F(IppWaitTest, AbortDuringTheWaitCancelsTheJobAtThePrinter) {
    StartPrinter("IPP_PEER_DELAY=30");
    // No wait timeout is set, so only the abort after 40 idle pumps ends the wait.
    ui.abortAfterIdlePumps = 40;  // about two seconds into the wait
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Aborted);
    ASSERT_EQ(out.jobs.size(), 1u);
    EXPECT_EQ(out.jobs[0].result, JobResult::Aborted);
    std::string states;
    // The printer may record the cancel after the submission has already returned, so its state
    // report is polled up to 20 times, 250 ms apart, for 5 seconds in all.
    for (int i = 0; i < 20 && states.find("canceled") == std::string::npos; ++i) {
        ::usleep(250'000);
        states = printer->Report("states");
    }
    // The report must begin with job 1 in state canceled.
    EXPECT_EQ(states.rfind("1\tcanceled", 0), 0u) << states;
}

}  // namespace
}  // namespace quillon::test
