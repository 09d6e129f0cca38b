// The one way files are sent: the offers and checks before a submission, in an order in which
// each can be reached, and what the workspace keeps across sends.
#include "../send/ScriptedSubmitUI.h"
#include "WorkspaceSupport.h"
#include "core/history/JobHistory.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

namespace text = submit_text;

// A model whose ticket renders "BEGIN <name>" before each file.
constexpr char kCommandModel[] =
    R"(<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Miscellaneous><Model>Cmd</Model></Miscellaneous>
<Version MinVersion="1.0" MaxVersion="1.9" ReleasedVersions="1.0"><Data><JTData><DataItem name="T">
<Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="1"/>
<Field name="JTFileName" xsi:type="StringField" length="64" defaultValue=""/>
</DataItem></JTData></Data>
<JobTickets><JTCommandSet><Begin><Format PositionStart="true" Description="BEGIN %JTFileName%"/></Begin></JTCommandSet></JobTickets>
</Version></JTDescription>)";

// Chooses the given files; the test may act while the chooser is open.
class ChoosingUI : public ScriptedSubmitUI {
public:
    // The paths the chooser hands back; an empty list counts as a cancelled choice.
    std::vector<std::string> files;
    std::function<void()> whileChoosing;

    // Logs "choose", runs the hook so a test can act while the chooser is open, then hands back
    // the files.
    bool ChooseFiles(std::vector<std::string>& paths) override {
        log.push_back("choose");
        if (whileChoosing) whileChoosing();
        paths = files;
        return !files.empty();
    }
};

class SendTest : public WorkspaceTest {
protected:
    // Each test gets the Cmd model, an empty out folder, and a 9-byte a.pdf as the chosen file.
    void SetUp() override {
        WorkspaceTest::SetUp();
        WriteBytes(folders_.modelsFolder / "Cmd.xml", kCommandModel);
        out_ = dir_ / "out";
        fs::create_directories(out_);
        file_ = dir_ / "a.pdf";
        WriteBytes(file_, "%PDF-1.4\n");
        ui_.files = {file_.string()};
    }

    // A folder queue on Cmd 1.0 writing into out_, with an optional ticket name.
    CPrintQueue FolderQueue(const std::string& ticket = "") {
        CPrintQueue q = Queue("F", "Cmd", "1.0", ticket);
        q.type = kQueueFolder;
        q.queueOrFolder = out_.string();
        return q;
    }

    // A ticket with JTCopies=2 in the Cmd model's ticket folder.
    void WriteCmdTicket(const std::string& name) {
        WriteBytes(folders_.ticketRoot / "Cmd" / (name + ".jt2"),
                   "Name=" + name + "\nDescription=\nModel=Cmd\nVersion=1.0\nJTCopies=2\n");
    }

    // Sends through the workspace with the fixture's front end; only withTicket is set.
    SubmitOutcome Send(bool withTicket) {
        SendRequest request;
        request.withTicket = withTicket;
        return ws_->Send(request, frontEnd_);
    }

    // What the one output file holds.
    std::string Output() const {
        // Expects exactly one output file and reads the first entry.
        EXPECT_EQ(Sent(), 1u);
        return ReadBytes(fs::directory_iterator(out_)->path());
    }

    std::size_t Sent() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(out_), fs::directory_iterator()));
    }

    fs::path out_, file_;
    ChoosingUI ui_;
    // The queue and ticket dialogs start empty; tests set them when they need one.
    SendFrontEnd frontEnd_{ui_, {}, {}};
};

TEST_F(SendTest, AnEmptyQueueListIsOfferedAQueueAndOnlyAnAddedOneGoesOn) {
    Start();
    for (PromptAnswer a : {PromptAnswer::No, PromptAnswer::Cancel, PromptAnswer::Yes}) {
        // Yes without a queue dialog (the command line): nothing can be added.
        ui_.log.clear();
        // Each answer goes to the empty-list question, and none of them reaches the chooser.
        ui_.answers = {a};
        EXPECT_EQ(Send(false).end, SubmitOutcome::End::NotStarted);
        EXPECT_EQ(ui_.log, std::vector<std::string>{"ask: " + std::string(text::kQueueListEmpty)});
    }
    // A dialog that fills in a valid folder queue, so Yes adds the queue and the send goes on.
    frontEnd_.queueDialog = [this](QueueDialogModel& m,
                                   const std::function<std::optional<std::string>()>& ok) {
        m.PickModel("Cmd");
        m.PickVersion(0);
        m.values.name = "F";
        m.ClickType(kQueueFolder);
        m.values.queueOrFolder = out_.string();
        // The dialog accepts when ok() returns no error.
        return !ok();
    };
    ui_.log.clear();
    ui_.answers = {PromptAnswer::Yes};
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(ws_->Queues().size(), 1u);
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(SendTest, AnEmptyTicketListIsOfferedATicketBeforeTheSelectionIsRequired) {
    WriteQueues({FolderQueue()});
    Start();
    ASSERT_TRUE(ws_->TicketRows().empty());
    // No declines the new ticket, so the send stops before the selection check.
    ui_.answers = {PromptAnswer::No};
    EXPECT_EQ(Send(true).end, SubmitOutcome::End::NotStarted);
    EXPECT_EQ(ui_.log, std::vector<std::string>{"ask: " + std::string(text::kTicketListEmpty)});

    frontEnd_.ticketDialog = [](const TicketNameCheck&) {
        return std::optional<TicketEntry>(TicketEntry{"Fresh", ""});
    };
    ui_.log.clear();
    ui_.answers = {PromptAnswer::Yes};
    // Yes adds ticket "Fresh" and assigns it to the queue, and the send goes on to the chooser.
    EXPECT_EQ(Send(true).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(ws_->CurrentQueue()->ticketName, "Fresh");
    EXPECT_EQ(ui_.log.at(1), "choose");
    // The output starts with the header from the Cmd model's Begin format.
    EXPECT_EQ(Output().rfind("BEGIN a.pdf", 0), 0u) << Output();
}

TEST_F(SendTest, ATicketSendNeedsASelectedTicketAndAPlainSendDoesNot) {
    WriteCmdTicket("T");
    WriteQueues({FolderQueue("T")});
    Start();
    ws_->SelectTicket(-1);  // the person cleared the selection
    const SubmitOutcome out = Send(true);
    // A ticket send with no selected ticket fails with a message before the chooser opens.
    EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
    EXPECT_EQ(ui_.log,
              std::vector<std::string>{"message: " + std::string(text::kNoTicketSelected)});
    // A plain send needs no ticket and copies the file unchanged.
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(Output(), "%PDF-1.4\n");
}

TEST_F(SendTest, TheFormIsRefreshedWithTheLastFileSent) {
    WriteCmdTicket("T");
    WriteQueues({FolderQueue("T")});
    Start();
    const fs::path second = dir_ / "b.pdf";
    WriteBytes(second, "%PDF-1.4\n");
    ui_.files = {file_.string(), second.string()};
    prompt_.log.clear();
    EXPECT_EQ(Send(true).end, SubmitOutcome::End::Completed);
    armat::Variant name;
    // After the send, the component's JTFileName holds the last file's name, and the last prompt
    // event refreshes the form.
    ASSERT_EQ(ws_->Model().Component()->get_FieldValue(armat::Bstr("JTFileName"), 0, &name),
              armat::S_OK);
    EXPECT_EQ(armat::Utf16ToUtf8(name.bstrVal), "b.pdf");
    ASSERT_FALSE(prompt_.log.empty());
    EXPECT_EQ(prompt_.log.back(), "refresh");
}

TEST_F(SendTest, WhileASendRunsNoOtherStartsAndClosingIsRefused) {
    WriteQueues({FolderQueue()});
    Start();
    // Runs while the chooser is open, that is, while the send is in progress.
    ui_.whileChoosing = [this] {
        EXPECT_TRUE(ws_->Busy());
        // Close during a send returns Ignored.
        EXPECT_EQ(ws_->Close(false), CloseResult::Ignored);
        ChoosingUI second;
        SendFrontEnd other{second, {}, {}};
        // The second send is refused before it touches its UI, so its log stays empty.
        EXPECT_EQ(ws_->Send(SendRequest{}, other).end, SubmitOutcome::End::NotStarted);
        EXPECT_TRUE(second.log.empty());
    };
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);
    EXPECT_FALSE(ws_->Busy());
}

TEST_F(SendTest, EverySendIsRecordedWithTheQueueAndTheTicketValuesActuallySent) {
    WriteCmdTicket("T");
    WriteQueues({FolderQueue("T")});
    Start();
    // An edit not saved to the ticket file is what goes, and what the history keeps.
    ws_->Model().Component()->put_FieldValue(armat::Bstr("JTCopies"), 0, armat::Variant::I4(7));
    SendRequest request;
    // The ticket send is recorded with origin "cli"; the plain send below is recorded as "window".
    request.origin = "cli";
    EXPECT_EQ(ws_->Send(request, frontEnd_).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);

    auto history = JobHistory::Open(folders_.userFolder / kHistoryFileName, {});
    ASSERT_TRUE(history);
    const auto rows = history->List({});
    ASSERT_EQ(rows.size(), 2u);
    // The plain send is rows[0] and the ticket send rows[1], so List returns the newest first.
    const JobRecord& plain = rows[0];
    const JobRecord& ticketed = rows[1];
    EXPECT_EQ(ticketed.queue, "F");
    EXPECT_EQ(ticketed.kind, "folder");
    EXPECT_EQ(ticketed.destination, out_.string());
    EXPECT_EQ(ticketed.model, "Cmd");
    EXPECT_EQ(ticketed.version, "1.0");
    EXPECT_EQ(ticketed.ticket, "T");
    EXPECT_NE(ticketed.ticketValues.find("\nJTCopies=7\n"), std::string::npos)
        << ticketed.ticketValues;
    EXPECT_EQ(ticketed.file, file_.string());
    // "%PDF-1.4\n" is 9 bytes.
    EXPECT_EQ(ticketed.size, 9);
    EXPECT_EQ(ticketed.result, "sent");
    // The bytes sent include the rendered header: 12 bytes of "BEGIN a.pdf\n" plus the 9-byte
    // file, 21 in all.
    EXPECT_EQ(ticketed.bytes,
              static_cast<std::int64_t>(std::string("BEGIN a.pdf\n%PDF-1.4\n").size()));
    EXPECT_EQ(ticketed.origin, "cli");
    EXPECT_EQ(plain.ticket, "");
    EXPECT_EQ(plain.ticketValues, "");
    EXPECT_EQ(plain.origin, "window");
}

TEST_F(SendTest, ADamagedHistoryIsKeptAsideWithOneWarningAndTheSendGoesOn) {
    WriteQueues({FolderQueue()});
    const fs::path file = folders_.userFolder / kHistoryFileName;
    // 4096 bytes of 'x' that cannot be read as a history.
    WriteBytes(file, std::string(4096, 'x'));
    Start();
    prompt_.told.clear();
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(Sent(), 1u);
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].first, MessageIcon::Warning);
    // The damaged file is kept, unchanged, under the same name with ".damaged" added.
    EXPECT_EQ(ReadBytes(file.string() + ".damaged"), std::string(4096, 'x'));
    EXPECT_EQ(Send(false).end, SubmitOutcome::End::Completed);
    // The second send gives no new warning.
    EXPECT_EQ(prompt_.told.size(), 1u);
    // The new history holds both sends.
    EXPECT_EQ(JobHistory::Open(file, {})->List({}).size(), 2u);
}

TEST_F(SendTest, AJobSentAgainTakesItsRecordedValuesAndAChangedFileOnlyAfterAYes) {
    WriteCmdTicket("T");
    WriteQueues({FolderQueue("T")});
    Start();
    // This first send is recorded as job 1.
    ASSERT_EQ(Send(true).end, SubmitOutcome::End::Completed);
    const auto copies = [this] {
        armat::Variant v;
        ws_->Model().Component()->get_FieldValue(armat::Bstr("JTCopies"), 0, &v);
        std::string text;
        armat::VariantToUtf8(v, &text);
        return text;
    };
    // An unsaved edit to 9 copies, which the resend must replace.
    ws_->Model().Component()->put_FieldValue(armat::Bstr("JTCopies"), 0, armat::Variant::I4(9));
    prompt_.log.clear();
    // Preparing the resend loads the recorded values, so copies return to 2, and refreshes the
    // form once.
    auto request = ws_->PrepareResend(1, "", false);
    ASSERT_TRUE(request);
    EXPECT_EQ(copies(), "2");
    EXPECT_EQ(prompt_.log, std::vector<std::string>{"refresh"});
    EXPECT_TRUE(request->withTicket);
    EXPECT_EQ(request->files, std::vector<std::string>{file_.string()});
    ui_.files.clear();  // no chooser: the recorded file goes
    EXPECT_EQ(ws_->Send(*request, frontEnd_).sent, 1);
    EXPECT_EQ(Sent(), 2u);

    // Rewriting the file changes its size, so the resend now asks before going on.
    WriteBytes(file_, "%PDF-1.4 changed\n");
    const std::string question = "The file " + file_.string() +
                                 " changed since job 1 was sent (its size, modification time or "
                                 "identity differ). Send it anyway?";
    prompt_.Expect(question, PromptAnswer::No);
    // No refuses the resend, Yes allows it, and forcing skips the question.
    EXPECT_FALSE(ws_->PrepareResend(1, "", false));
    prompt_.Expect(question, PromptAnswer::Yes);
    EXPECT_TRUE(ws_->PrepareResend(1, "", false));
    EXPECT_TRUE(ws_->PrepareResend(1, "", true));  // forced: no question

    prompt_.told.clear();
    // An unknown job number is refused with a single message.
    EXPECT_FALSE(ws_->PrepareResend(7, "", false));
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].second, "There is no job 7 in the job history.");
}

}  // namespace
}  // namespace quillon::test
