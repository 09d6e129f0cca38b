// The main window's rules without widgets: enable states, queueListModified, queue commands and
// the close path.
#include <cerrno>

#include "WorkspaceSupport.h"
#include "core/platform/FileRead.h"
#include "core/workspace/WorkspaceTexts.h"

namespace quillon::test {
namespace {

using C = Command;

// Collects the commands that are off, in kAllCommands order, so a test can compare the whole
// disabled set at once.
std::vector<C> Disabled(const CommandStates& s) {
    std::vector<C> off;
    for (C c : kAllCommands)
        if (!s.Enabled(c)) off.push_back(c);
    return off;
}

// Runs the queue dialog with the values set by fill, then OK; fails the test on a refusal.
QueueDialogRunner Dialog(std::function<void(QueueDialogModel&)> fill) {
    // The runner captures fill by value, so it stays valid after Dialog returns.
    return [fill](QueueDialogModel& m, const std::function<std::optional<std::string>()>& ok) {
        fill(m);
        // ok() returns an error text on a refusal and nothing on acceptance; the runner returns
        // true only for acceptance.
        const auto problem = ok();
        EXPECT_FALSE(problem) << *problem;
        return !problem;
    };
}

TEST_F(WorkspaceTest, AnEmptyListLeavesOnlyAddExitAndTheOtherMenus) {
    Workspace& ws = Start();
    // With no queues, exactly these queue and ticket commands are off.
    EXPECT_EQ(Disabled(ws.Commands()),
              (std::vector<C>{C::QueuesDelete, C::QueuesEdit, C::QueuesSave, C::TicketsAdd,
                              C::TicketsDelete, C::TicketsSave, C::TicketsLoad, C::TicketsClone,
                              C::TicketsSetDefault, C::TicketsHelp}));
    EXPECT_TRUE(ws.TicketRows().empty());
    EXPECT_EQ(ws.CurrentQueueRow(), -1);
    // With nothing to save, Exit closes without asking anything.
    EXPECT_EQ(ws.Exit(), CloseResult::Close);
    EXPECT_TRUE(prompt_.asked.empty());
}

TEST_F(WorkspaceTest, StartSelectsCurrentQueueOrRowZeroWithoutCountingAsAChange) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0"), Queue("Q1", "Mini", "3.0", "B"), Queue("Q2")});
    struct Case {
        std::string currentQueue;
        int row;
    };
    // CurrentQueue=1 selects row 1; 7 is past the last row and -1 selects none, and both fall back
    // to row 0.
    for (const Case& c : {Case{"1", 1}, Case{"7", 0}, Case{"-1", 0}}) {
        // The settings file is rewritten before each Start, so the workspace reads that case's
        // value.
        WriteBytes(folders_.SettingsFile(), "[Ferrule]\nCurrentQueue=" + c.currentQueue + "\n");
        Workspace& ws = Start();
        EXPECT_EQ(ws.CurrentQueueRow(), c.row) << c.currentQueue;
        // The setting is replaced by the row actually chosen; e.g. 7 becomes 0.
        EXPECT_EQ(ws.Settings().currentQueue, c.row);
        // Choosing the start row and giving a queue a missing ticket are not changes, so Save is
        // off and is the only disabled command.
        EXPECT_FALSE(ws.QueueListModified());
        EXPECT_FALSE(ws.Commands().Enabled(C::QueuesSave));
        EXPECT_EQ(Disabled(ws.Commands()), std::vector<C>{C::QueuesSave});
        // The queue without a ticket got the first row; Q1 kept its own.
        EXPECT_EQ(ws.CurrentQueue()->ticketName, c.row == 1 ? "B" : "A");
        // Copies follow the selected ticket: B was written with 5 and A with 4.
        EXPECT_EQ(Copies(), c.row == 1 ? 5 : 4);
    }
}

TEST_F(WorkspaceTest, ShowingAnotherQueueIsNoChangeButPickingATicketIs) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
    Workspace& ws = Start();

    ws.SelectQueue(1);
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "A");  // the row ShowQueueTickets selected
    // Showing Q1, even though that filled in its empty ticket, does not mark the list modified.
    EXPECT_FALSE(ws.QueueListModified());
    EXPECT_EQ(ws.Exit(), CloseResult::Close);
    EXPECT_TRUE(prompt_.asked.empty());

    // Picking row 1, ticket B, changes the queue record, so the list becomes modified and Save
    // turns on.
    ws.SelectTicket(1);
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "B");
    EXPECT_EQ(Copies(), 5);
    EXPECT_TRUE(ws.QueueListModified());
    EXPECT_TRUE(ws.Commands().Enabled(C::QueuesSave));
    // A change made before a queue selection survives it.
    ws.SelectQueue(0);
    EXPECT_TRUE(ws.QueueListModified());
    // Exit now asks about the queue list; No closes without saving.
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::No);
    EXPECT_EQ(ws.Exit(), CloseResult::Close);
}

TEST_F(WorkspaceTest, ClosePathWritesSettingsFirstThenAsksTicketThenQueueList) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A")});
    Workspace& ws = Start();
    ws.SelectTicket(1);
    // The editor is marked modified so the close path asks about the ticket.
    editor_->modified = true;
    SetCopies(9);

    // Answers are consumed in order: No to the ticket question, then Cancel to the queue-list
    // question.
    prompt_.Expect(text::kTicketChanged, PromptAnswer::No);
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Cancel);
    prompt_.log.clear();
    EXPECT_EQ(ws.Close(false), CloseResult::Stay);
    // The logged order: settings committed, the ticket question, the editor set unmodified after
    // the No, then the queue-list question.
    EXPECT_EQ(prompt_.log, (std::vector<std::string>{
                               "commit", "ask: " + std::string(text::kTicketChanged), "unmodified",
                               "ask: " + std::string(text::kQueueListChanged)}));
    // Cancel keeps the window, but the settings are already written.
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("CurrentQueue=0"), std::string::npos);
    // The No left the ticket file without the edited copy count.
    EXPECT_EQ(ReadBytes(TicketFile("B")).find("JTCopies=9"), std::string::npos);

    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Yes);
    // Close(true) with Yes saves the list and returns Hide, and the saved queue keeps ticket B.
    EXPECT_EQ(ws.Close(true), CloseResult::Hide);
    EXPECT_EQ(LoadQueueList(folders_.QueueListFile(), {}).queues[0].ticketName, "B");
}

TEST_F(WorkspaceTest, AddEditAndDeleteQueues) {
    WriteTicket("A", 4);
    Workspace& ws = Start();
    ASSERT_TRUE(ws.AddQueue(Dialog([](QueueDialogModel& m) {
        m.values.name = "Press";
        m.values.ipAddress = 0x0A000008;
        // Picking a model preselects the first entry of its sorted version list.
        m.PickModel("Mini");
    })));
    ASSERT_EQ(ws.Queues().size(), 1u);
    EXPECT_EQ(ws.Queues()[0].version, "2.0");  // the first entry of the sorted list
    EXPECT_EQ(ws.CurrentQueueRow(), 0);
    EXPECT_TRUE(ws.QueueListModified());
    EXPECT_TRUE(ws.Commands().Enabled(C::QueuesEdit));
    EXPECT_TRUE(ws.TicketRows().empty());  // ticket A is of version 3.0

    ASSERT_TRUE(ws.EditQueue(Dialog([](QueueDialogModel& m) {
        // The version text joins the version range and the released versions.
        EXPECT_EQ(m.values.versionText, "2.0 - 2.9 2.0");
        // Index 1 switches to 3.0, so ticket A, written for 3.0, is listed and assigned.
        m.PickVersion(1);
    })));
    EXPECT_EQ(ws.Queues()[0].version, "3.0");
    EXPECT_EQ(RowNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "A");

    // A cancelled dialog changes nothing.
    EXPECT_FALSE(ws.AddQueue([](QueueDialogModel&, const auto&) { return false; }));
    EXPECT_EQ(ws.Queues().size(), 1u);

    // No to the delete question keeps the queue and makes DeleteQueue return false.
    prompt_.Expect(text::kDeleteQueue, PromptAnswer::No);
    EXPECT_FALSE(ws.DeleteQueue());
    prompt_.Expect(text::kDeleteQueue, PromptAnswer::Yes);
    EXPECT_TRUE(ws.DeleteQueue());
    EXPECT_TRUE(ws.Queues().empty());
    // With no queues left, the current-queue setting becomes -1.
    EXPECT_EQ(ws.Settings().currentQueue, -1);
    // Editing, deleting and the listed ticket commands need a queue, while Save stays on because
    // the deletion is not saved yet.
    for (C c : {C::QueuesEdit, C::QueuesDelete, C::TicketsSave, C::TicketsAdd, C::TicketsHelp})
        EXPECT_FALSE(ws.Commands().Enabled(c)) << static_cast<int>(c);
    EXPECT_TRUE(ws.Commands().Enabled(C::QueuesSave));
    EXPECT_EQ(ws.Editor(), nullptr);
    EXPECT_TRUE(ws.TicketRows().empty());

    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Yes);
    EXPECT_EQ(ws.Exit(), CloseResult::Close);
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("CurrentQueue=-1"), std::string::npos);
    // The saved empty list is exactly two zero bytes.
    EXPECT_EQ(ReadBytes(folders_.QueueListFile()), Bytes({0, 0}));
}

TEST_F(WorkspaceTest, DeletingAQueueShowsTheFirstOfTheRest) {
    WriteQueues({Queue("Q0"), Queue("Q1", "Bare", "1.0")});
    WriteBytes(folders_.SettingsFile(), "[Ferrule]\nCurrentQueue=1\n");
    Workspace& ws = Start();
    // Row 1, the Bare 1.0 queue, is shown as NoRecord.
    EXPECT_EQ(ws.Shown(), ShownModel::NoRecord);
    prompt_.Expect(text::kDeleteQueue, PromptAnswer::Yes);
    // Deleting row 1 moves the selection and the setting to row 0, whose model attaches, and the
    // deletion marks the list modified.
    ASSERT_TRUE(ws.DeleteQueue());
    EXPECT_EQ(ws.CurrentQueueRow(), 0);
    EXPECT_EQ(ws.Settings().currentQueue, 0);
    EXPECT_EQ(ws.Shown(), ShownModel::Attached);
    EXPECT_TRUE(ws.QueueListModified());
}

TEST_F(WorkspaceTest, WithoutARecordTicketsAddCloneAndSetDefaultAreOff) {
    WriteQueues({Queue("Q0", "Bare", "1.0"), Queue("Q1", "Gone", "1.0")});
    Workspace& ws = Start();
    for (int row : {0, 1}) {
        ws.SelectQueue(row);
        // Bare 1.0 gives NoRecord and the model "Gone" gives NoModelFile; in both cases there is
        // no editor.
        EXPECT_EQ(ws.Shown(), row == 0 ? ShownModel::NoRecord : ShownModel::NoModelFile);
        EXPECT_EQ(ws.Editor(), nullptr);
        for (C c : {C::TicketsAdd, C::TicketsClone, C::TicketsSetDefault})
            EXPECT_FALSE(ws.Commands().Enabled(c)) << static_cast<int>(c);
        // AddTicket adds nothing, even when the dialog returns a name.
        EXPECT_FALSE(ws.AddTicket([](const auto&) { return TicketEntry{"X", ""}; }).added);
    }
}

TEST_F(WorkspaceTest, EditWithNoQueueSaysSo) {
    Workspace& ws = Start();
    // With no queues, Edit returns false and shows a single error message.
    EXPECT_FALSE(ws.EditQueue(Dialog([](QueueDialogModel&) {})));
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].second, text::kNoQueueSelected);
    EXPECT_EQ(prompt_.told[0].first, MessageIcon::Error);
}

// Two writers: the window's workspace keeps its list while another workspace saves the file.
TEST_F(WorkspaceTest, SavingOverAListAnotherProgramChangedOffersToReplaceReloadOrKeep) {
    // Three runs: Cancel keeps this workspace's unsaved list, Yes writes it over the other one,
    // and No reloads the other program's list.
    for (const PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Yes, PromptAnswer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        WriteQueues({Queue("Q0"), Queue("Q1")});
        Workspace& mine = Start();
        mine.SelectQueue(1);
        ASSERT_TRUE(
            mine.EditQueue(Dialog([](QueueDialogModel& m) { m.values.description = "mine"; })));

        // A second workspace over the same folders with its own prompt, started by hand: settings,
        // queues, then Initialise.
        ScriptedPrompt otherPrompt;
        Workspace other(folders_, otherPrompt);
        other.LoadSettings({});
        other.LoadQueues();
        other.Initialise();
        otherPrompt.Expect(text::kDeleteQueue, PromptAnswer::Yes);
        other.SelectQueue(0);
        // The other workspace deletes Q0, adds Theirs and saves, so the file no longer matches
        // what mine read.
        ASSERT_TRUE(other.DeleteQueue());
        ASSERT_TRUE(other.AddQueue(Dialog([](QueueDialogModel& m) {
            m.values.name = "Theirs";
            m.values.ipAddress = 0x0A000008;
            m.PickModel("Mini");
        })));
        ASSERT_TRUE(other.SaveQueues());
        const std::string theirs = ReadBytes(folders_.QueueListFile());

        prompt_.Expect(text::kQueueListReplaced, answer);
        // The save sees that the file changed since it was read and asks; only Cancel makes it
        // return false.
        EXPECT_EQ(mine.SaveQueues(), answer != PromptAnswer::Cancel);
        std::vector<std::string> names;
        for (const CPrintQueue& q : mine.Queues())
            names.push_back(q.name);
        switch (answer) {
            case PromptAnswer::Cancel:
                EXPECT_EQ(ReadBytes(folders_.QueueListFile()), theirs);
                EXPECT_TRUE(mine.QueueListModified());
                EXPECT_EQ(names, (std::vector<std::string>{"Q0", "Q1"}));
                EXPECT_EQ(mine.Queues()[1].description, "mine");
                break;
            case PromptAnswer::Yes:
                // Yes writes this workspace's own list over the other one.
                EXPECT_EQ(ReadBytes(folders_.QueueListFile()), WriteQueueList(mine.Queues()));
                EXPECT_EQ(names, (std::vector<std::string>{"Q0", "Q1"}));
                break;
            case PromptAnswer::No:
                // The other program's list, with the queue that was shown still shown.
                EXPECT_EQ(ReadBytes(folders_.QueueListFile()), theirs);
                // Q1 lost the unsaved description "mine", and as the shown queue it moves to row
                // 0.
                EXPECT_EQ(names, (std::vector<std::string>{"Q1", "Theirs"}));
                EXPECT_EQ(mine.Queues()[0].description, "");
                EXPECT_EQ(mine.CurrentQueueRow(), 0);
                EXPECT_EQ(mine.Shown(), ShownModel::Attached);
                break;
        }
        if (answer == PromptAnswer::Cancel) continue;
        EXPECT_FALSE(mine.QueueListModified());
        EXPECT_FALSE(mine.Commands().Enabled(C::QueuesSave));
        // What this workspace wrote or read is what it now compares with: no question the next
        // time.
        EXPECT_TRUE(mine.SaveQueues());
        EXPECT_TRUE(prompt_.script.empty());
    }
}

TEST_F(WorkspaceTest, AnUnreadableListIsReadOnlyAndNeverSaved) {
    const std::string bytes = WriteQueueList({Queue("Q0")});
    WriteBytes(folders_.QueueListFile(), bytes);
    {
        // Reads of the list file fail with EIO while fault is in scope.
        const ScopedReadFault fault(folders_.QueueListFile(), EIO);
        Workspace& ws = Start();
        // The workspace becomes read-only and tells the user once, naming the file.
        EXPECT_TRUE(ws.QueueListReadOnly());
        ASSERT_EQ(prompt_.told.size(), 1u);
        EXPECT_NE(prompt_.told[0].second.find(folders_.QueueListFile().string()),
                  std::string::npos);
        for (C c : {C::QueuesAdd, C::QueuesEdit, C::QueuesDelete, C::QueuesSave})
            EXPECT_FALSE(ws.Commands().Enabled(c)) << static_cast<int>(c);
        EXPECT_FALSE(ws.AddQueue(Dialog([](QueueDialogModel&) {})));
        // Save is refused with the read-only message, so the file on disk is left as it is.
        EXPECT_FALSE(ws.SaveQueues());
        EXPECT_EQ(prompt_.told.back().second, text::kQueueListReadOnly);
    }
    // Checked after the fault is gone: the bytes are unchanged.
    EXPECT_EQ(ReadBytes(folders_.QueueListFile()), bytes);
}

}  // namespace
}  // namespace quillon::test
