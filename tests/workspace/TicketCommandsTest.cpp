// ShowQueueTickets and the commands of the Tickets menu through the workspace.
#include "WorkspaceSupport.h"
#include "core/workspace/WorkspaceTexts.h"

namespace quillon::test {
namespace {

using C = Command;

// The tail the shared log shows each time the editor is built over the record. RecordingEditor
// logs SetLoading(true), a refresh, SetLoading(false), the constraint pass and a second refresh.
// Tests compare it against the last five entries of prompt_.log. The reset test expects it
// followed by "modified".
const std::vector<std::string> kBuildSequence = {"loading", "refresh", "loaded", "evaluate",
                                                 "refresh"};

// Takes TicketsDelete as the reference and fails the test when Clone, Load or Save disagree with
// it. The four commands are thus checked to switch on and off together, and the shared state is
// returned for the caller's own expectation.
bool TicketCommandsOn(const CommandStates& s) {
    const bool on = s.Enabled(C::TicketsDelete);
    for (C c : {C::TicketsClone, C::TicketsLoad, C::TicketsSave})
        EXPECT_EQ(s.Enabled(c), on) << static_cast<int>(c);
    return on;
}

// The dialog with one OK on these entries: a name the workspace's check refuses ends it as
// Cancel would.
TicketDialogRunner Entry(const std::string& name, const std::string& description = "") {
    // Name and description are captured by copy, so the runner stays valid after the caller's
    // strings go. A present result from the check is a refusal message and ends the dialog with
    // nullopt, as Cancel would; otherwise the entry is returned.
    return [=](const TicketNameCheck& check) -> std::optional<TicketEntry> {
        if (check(name)) return std::nullopt;
        return TicketEntry{name, description};
    };
}

TEST_F(WorkspaceTest, ShowQueueTicketsPicksTheQueuesTicketOrTheFirstRow) {
    // One start of the workspace over a given set of ticket files and one queue whose ticket is
    // queueTicket, with the rows, selection, ticket name and shown JTCopies expected after it.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, version
        std::string queueTicket;
        std::vector<std::string> rows;
        int selected;
        std::string ticketAfter;
        // Each written file gets its own JTCopies value, counting from 11: the first file 11, the
        // second 12. A case with no listed ticket shows the 3.0 version's default of 1 from
        // kMiniModel.
        int copies;
    };
    const Case cases[] = {
        {"no ticket files: the name stays", {}, "Gone", {}, -1, "Gone", 1},
        {"its own ticket", {{"A", "3.0"}, {"B", "3.0"}}, "B", {"A", "B"}, 1, "B", 12},
        {"a missing ticket gives the first row",
         {{"A", "3.0"}, {"B", "3.0"}},
         "Gone",
         {"A", "B"},
         0,
         "A",
         11},
        {"no ticket gives the first row", {{"A", "3.0"}}, "", {"A"}, 0, "A", 11},
        {"other versions are not listed", {{"Old", "2.0"}}, "", {}, -1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the ticket root keeps files from earlier cases out of this one. Each case
        // writes only its own files.
        fs::remove_all(folders_.ticketRoot);
        // Starting at 11 keeps file values apart from the model defaults of 1 and 2, so Copies
        // tells which file, if any, was loaded.
        int copies = 11;
        for (const auto& [name, version] : c.files)
            WriteTicket(name, copies++, version);
        WriteQueues({Queue("Q", "Mini", "3.0", c.queueTicket)});
        prompt_.log.clear();
        // Start builds a new Workspace each time, so each case reads its files and queue list
        // afresh.
        Workspace& ws = Start();
        EXPECT_EQ(RowNames(), c.rows);
        EXPECT_EQ(ws.SelectedTicketRow(), c.selected);
        EXPECT_EQ(ws.CurrentQueue()->ticketName, c.ticketAfter);
        EXPECT_EQ(Copies(), c.copies);
        // The ticket commands follow the row selection, while Set Default stays enabled even with
        // no row selected.
        EXPECT_EQ(TicketCommandsOn(ws.Commands()), c.selected >= 0);
        EXPECT_TRUE(ws.Commands().Enabled(C::TicketsSetDefault));
        // The editor ends with the build sequence over the record.
        ASSERT_GE(prompt_.log.size(), kBuildSequence.size());
        // Only the tail is compared, because Start logs other calls before the editor's final
        // build.
        EXPECT_TRUE(std::equal(kBuildSequence.begin(), kBuildSequence.end(),
                               prompt_.log.end() - static_cast<long>(kBuildSequence.size())));
        // Taking the first row rewrites the queue's ticket name (e.g. "Gone" becomes "A"), yet the
        // queue list is still not marked modified.
        EXPECT_FALSE(ws.QueueListModified());
    }
}

TEST_F(WorkspaceTest, TheEditorIsBuiltWithTheQueuesModelAndTheLastPage) {
    WriteQueues({Queue("Q0"), Queue("Q1", "Mini", "2.0")});
    // With this settings section and key, the page the editor is built on comes out as 3 after
    // LoadSettings.
    WriteBytes(folders_.SettingsFile(), "[Ferrule]\nCurrentTab=3\n");
    Workspace& ws = Start();
    ws.SelectQueue(1);
    // Start builds one editor for Q0, and SelectQueue(1) builds a second for Q1's model version,
    // so the second source is Q1's.
    ASSERT_EQ(sources_.size(), 2u);
    EXPECT_EQ(sources_[1].modelPath, folders_.modelsFolder / "Mini.xml");
    EXPECT_EQ(sources_[1].dialogName, "JTDialog");
    EXPECT_EQ(sources_[1].version, "2.0");
    EXPECT_EQ(sources_[1].pageIndex, 3);
    // The editor is handed the very component the workspace model holds, not a copy of its own.
    EXPECT_EQ(sources_[1].component, ws.Model().Component());
    // Q1 names no ticket, so JTCopies shows the 2.0 version's default of 2.
    EXPECT_EQ(Copies(), 2);
}

TEST_F(WorkspaceTest, TheTicketChangedPromptAsksOnlyForAChangedTicketWithARow) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q", "Mini", "3.0", "A")});
    struct Case {
        bool modified;
        PromptAnswer answer;
        bool asked;
        bool saved;
    };
    for (const Case& c :
         {Case{false, PromptAnswer::Yes, false, false}, Case{true, PromptAnswer::No, true, false},
          Case{true, PromptAnswer::Yes, true, true}}) {
        // A is rewritten in each case, so a Yes that saved 7 in an earlier case cannot make a
        // later case look saved.
        WriteTicket("A", 4);
        Workspace& ws = Start();
        // Changing the field does not touch the editor's flag, so the test sets modified itself to
        // choose whether the prompt is due.
        SetCopies(7);
        editor_->modified = c.modified;
        if (c.asked) prompt_.Expect(text::kTicketChanged, c.answer);
        // The asked list outlives each Start, so it is cleared to count only this case's
        // questions.
        prompt_.asked.clear();
        ws.SelectTicket(1);  // another ticket: the prompt runs before it is loaded
        EXPECT_EQ(prompt_.asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(ReadBytes(TicketFile("A")).find("JTCopies=7") != std::string::npos, c.saved);
        // The flag ends false whether the answer was No, Yes or no question was asked.
        EXPECT_FALSE(editor_->modified);
        // B's value of 5 shows the other ticket was loaded after the prompt in every case.
        EXPECT_EQ(Copies(), 5);
    }
}

// Every step that takes the changed ticket out of the editor asks first; Cancel, or a Yes whose
// save fails, leaves the queue, the ticket row, the editor and its changes as they were.
TEST_F(WorkspaceTest, CancelToTheChangedTicketKeepsEverythingAsItWas) {
    // Both runners fail the test if opened. The question comes before any dialog, and Cancel or a
    // failed save must stop before one opens.
    const QueueDialogRunner noQueueDialog = [](QueueDialogModel&, const auto&) {
        ADD_FAILURE() << "the queue dialog opened";
        return false;
    };
    const TicketDialogRunner noTicketDialog = [](const TicketNameCheck&) {
        ADD_FAILURE() << "the ticket dialog opened";
        return std::optional<TicketEntry>();
    };
    struct Case {
        const char* what;
        std::function<void(Workspace&)> step;
        // Questions answered Yes before the ticket-changed question is reached. Deleting a queue
        // confirms the delete first.
        std::vector<std::string> askedBefore;  // answered Yes
    };
    const Case cases[] = {
        {"queue row", [](Workspace& ws) { ws.SelectQueue(1); }, {}},
        {"ticket row", [](Workspace& ws) { ws.SelectTicket(1); }, {}},
        {"add queue", [&](Workspace& ws) { EXPECT_FALSE(ws.AddQueue(noQueueDialog)); }, {}},
        {"edit queue", [&](Workspace& ws) { EXPECT_FALSE(ws.EditQueue(noQueueDialog)); }, {}},
        {"delete queue",
         [](Workspace& ws) { EXPECT_FALSE(ws.DeleteQueue()); },
         {text::kDeleteQueue}},
        {"add ticket",
         [&](Workspace& ws) { EXPECT_FALSE(ws.AddTicket(noTicketDialog).added); },
         {}},
        {"close", [](Workspace& ws) { EXPECT_EQ(ws.Close(false), CloseResult::Stay); }, {}},
        {"exit", [](Workspace& ws) { EXPECT_EQ(ws.Exit(), CloseResult::Stay); }, {}},
    };
    // Each step runs twice: once answered Cancel, and once answered Yes with a save that cannot
    // write.
    for (const bool saveFails : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (saveFails ? ", Yes and the save fails" : ""));
            WriteTicket("A", 4);
            WriteTicket("B", 5);
            WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
            Workspace& ws = Start();
            // The pointer is kept so the test can show that no new editor was built by the step.
            RecordingEditor* const editor = editor_;
            SetCopies(9);
            editor->modified = true;
            // A folder in the ticket file's place: the save is refused with a message.
            const fs::path aside = TicketFile("A").string() + ".aside";
            if (saveFails) {
                // Moving the file aside and putting a directory in its path makes writing the
                // ticket fail. The original bytes are kept for restoring.
                fs::rename(TicketFile("A"), aside);
                fs::create_directory(TicketFile("A"));
            }
            for (const std::string& q : c.askedBefore)
                prompt_.Expect(q, PromptAnswer::Yes);
            prompt_.Expect(text::kTicketChanged,
                           saveFails ? PromptAnswer::Yes : PromptAnswer::Cancel);
            prompt_.told.clear();
            c.step(ws);
            // An empty script means every scripted question was asked, in the scripted order.
            EXPECT_TRUE(prompt_.script.empty());
            // A failed save tells exactly one message, while Cancel tells none.
            EXPECT_EQ(prompt_.told.size(), saveFails ? 1u : 0u);
            EXPECT_EQ(ws.Queues().size(), 2u);
            EXPECT_EQ(ws.CurrentQueueRow(), 0);
            EXPECT_EQ(ws.SelectedTicketRow(), 0);
            EXPECT_EQ(ws.CurrentQueue()->ticketName, "A");
            EXPECT_FALSE(ws.QueueListModified());
            // The same editor object is still current, with its flag and its value of 9.
            EXPECT_EQ(editor_, editor);
            EXPECT_TRUE(editor->modified);
            EXPECT_EQ(Copies(), 9);
            if (saveFails) {
                // The directory is removed and the file put back before reading it, so the check
                // below sees the original bytes.
                fs::remove(TicketFile("A"));
                fs::rename(aside, TicketFile("A"));
            }
            // In both runs A still holds 4: Cancel never saves, and the failed save wrote nothing.
            EXPECT_NE(ReadBytes(TicketFile("A")).find("JTCopies=4"), std::string::npos);
        }
    }
}

TEST_F(WorkspaceTest, AChangedTicketWithoutARowIsCommittedWithoutAQuestion) {
    WriteQueues({Queue("Q")});
    Workspace& ws = Start();
    editor_->modified = true;
    prompt_.log.clear();
    // With no ticket row the editor is committed and marked unmodified, with no question in the
    // log.
    ws.TicketChangedPrompt();
    EXPECT_EQ(prompt_.log, (std::vector<std::string>{"commit", "unmodified"}));
}

TEST_F(WorkspaceTest, AddTicketSavesTheShownValuesAndAttachesTheFirstTicket) {
    WriteQueues({Queue("Q")});
    Workspace& ws = Start();
    SetCopies(6);
    // Entry answers the dialog once with "Letter" and "plain", which the workspace's check
    // accepts.
    const AddTicketResult r = ws.AddTicket(Entry("Letter", "plain"));
    ASSERT_TRUE(r.added);
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Letter"});
    EXPECT_EQ(ws.SelectedTicketRow(), 0);
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "Letter");
    // Attaching the first ticket to the queue changes the queue's ticket name, so the queue list
    // is marked modified.
    EXPECT_TRUE(ws.QueueListModified());
    EXPECT_TRUE(TicketCommandsOn(ws.Commands()));
    // The file holds the header (name, description, and the queue's model and version) then the
    // shown JTCopies of 6.
    EXPECT_EQ(ReadBytes(TicketFile("Letter")),
              "Name=Letter\nDescription=plain\nModel=Mini\nVersion=3.0\nJTCopies=6\n");

    // Clone of a changed ticket offers to save the old one first. The dialog's check, which the
    // workspace gives it, refuses a listed name in its exact case only.
    SetCopies(8);
    // The No answer below must leave Letter's file at 6 while the clone takes the shown 8.
    editor_->modified = true;
    prompt_.Expect(text::kTicketChanged, PromptAnswer::No);
    // The check refuses "Letter" with an error, passes "letter", and warns on an empty name, so
    // the entry "letter" is accepted.
    ASSERT_TRUE(ws.AddTicket([&](const TicketNameCheck& check) {
                      const auto listed = check("Letter");
                      EXPECT_TRUE(listed && listed->text == text::kTicketExists &&
                                  listed->icon == MessageIcon::Error);
                      EXPECT_FALSE(check("letter"));
                      EXPECT_EQ(check("")->icon, MessageIcon::Warning);
                      return TicketEntry{"letter", ""};
                  }).added);
    // The clone's row, the second of two, becomes the selected one and the queue's ticket.
    EXPECT_EQ(ws.SelectedTicketRow(), 1);
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "letter");
    EXPECT_NE(ReadBytes(TicketFile("letter")).find("JTCopies=8"), std::string::npos);
    EXPECT_NE(ReadBytes(TicketFile("Letter")).find("JTCopies=6"), std::string::npos);

    // A dialog that returns nullopt, as Cancel does, adds no row.
    EXPECT_FALSE(ws.AddTicket([](const auto&) { return std::nullopt; }).added);
    EXPECT_EQ(ws.TicketRows().size(), 2u);
}

TEST_F(WorkspaceTest, AddTicketCutsANameToAFileNameAndSaysWhichNameItUsed) {
    WriteQueues({Queue("Q")});
    Workspace& ws = Start();
    // 100 two-byte characters and 100 ASCII letters: 300 bytes, cut at 251 bytes or less.
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xC3\xA9";
    name += std::string(100, 'x');
    const AddTicketResult r = ws.AddTicket(Entry(name, std::string(300, 'd')));
    ASSERT_TRUE(r.added);
    EXPECT_TRUE(r.nameCut);
    // The 251 bytes are the 200 bytes of the two-byte characters plus 51 x's, so the cut falls
    // between whole characters.
    EXPECT_EQ(r.name, name.substr(0, 251));
    EXPECT_TRUE(fs::exists(TicketFile(r.name)));
    EXPECT_TRUE(r.descriptionCut);
    // The description is cut separately, to 255 bytes, and reported by descriptionCut.
    EXPECT_EQ(r.description, std::string(255, 'd'));

    // A longer name that cuts to the same name is refused, and nothing is replaced.
    const std::string before = ReadBytes(TicketFile(r.name));
    SetCopies(9);
    // name plus "y" cuts to the same 251 bytes, so it matches the existing file and is refused.
    // The changed value of 9 is never written.
    EXPECT_FALSE(ws.AddTicket(Entry(name + "y")).added);
    EXPECT_EQ(prompt_.told.back().second, text::kTicketExists);
    EXPECT_EQ(ReadBytes(TicketFile(r.name)), before);
    EXPECT_EQ(ws.TicketRows().size(), 1u);
}

TEST_F(WorkspaceTest, AddTicketNeverReplacesAnUnlistedFileOfThatName) {
    WriteTicket("Old", 3, "2.0");
    WriteQueues({Queue("Q")});
    Workspace& ws = Start();
    // Old.jt2 is of version 2.0 and so has no row under this 3.0 queue, but its file still blocks
    // the name.
    EXPECT_FALSE(ws.AddTicket(Entry("Old")).added);
    EXPECT_NE(ReadBytes(TicketFile("Old")).find("Version=2.0"), std::string::npos);
    EXPECT_TRUE(ws.TicketRows().empty());
}

TEST_F(WorkspaceTest, DeleteTicket) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q", "Mini", "3.0", "B")});
    Workspace& ws = Start();

    prompt_.Expect(text::kDeleteTicket, PromptAnswer::No);
    // No leaves the ticket and its file alone and returns false.
    EXPECT_FALSE(ws.DeleteTicket());
    EXPECT_TRUE(fs::exists(TicketFile("B")));

    prompt_.Expect(text::kDeleteTicket, PromptAnswer::Yes);
    EXPECT_TRUE(ws.DeleteTicket());
    EXPECT_FALSE(fs::exists(TicketFile("B")));
    EXPECT_TRUE(fs::exists(TicketFile("A")));
    EXPECT_EQ(RowNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(ws.SelectedTicketRow(), -1);  // removing a row selects no other
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "");
    // The file is gone, but the editor still shows the deleted ticket's value of 5.
    EXPECT_EQ(Copies(), 5);  // the editor keeps its values
    EXPECT_TRUE(ws.QueueListModified());

    // With no row selected there is no question. The workspace tells an error and returns false.
    EXPECT_FALSE(ws.DeleteTicket());
    EXPECT_EQ(prompt_.told.back().second, text::kNoTicketRowSelected);
    EXPECT_EQ(prompt_.told.back().first, MessageIcon::Error);
}

TEST_F(WorkspaceTest, DeleteRemovesTheSelectedRowsOwnFile) {
    // The header names another ticket than the file does.
    WriteBytes(TicketFile("file-name"), "Name=Shown\nDescription=\nModel=Mini\nVersion=3.0\n");
    WriteTicket("Shown", 3);
    WriteQueues({Queue("Q", "Mini", "3.0", "Shown")});
    Workspace& ws = Start();
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Shown", "Shown"}));
    ws.SelectTicket(1);  // the row of file-name.jt2, sorted after Shown.jt2
    prompt_.Expect(text::kDeleteTicket, PromptAnswer::Yes);
    ASSERT_TRUE(ws.DeleteTicket());
    // The row's own file is removed, not the file named after its header name.
    EXPECT_FALSE(fs::exists(TicketFile("file-name")));
    EXPECT_TRUE(fs::exists(TicketFile("Shown")));
}

// A ticket file renamed by hand (or copied from another machine) keeps the name in its header:
// it is listed under that name and opened, saved, reloaded and deleted as its own file.
TEST_F(WorkspaceTest, ARenamedTicketFileIsOpenedSavedAndDeletedAsItsOwnFile) {
    WriteTicket("A", 4);
    // renamed.jt2 carries the header name Inner, and that header name is what the queue names.
    WriteBytes(TicketFile("renamed"), TicketText("Inner", 5));
    WriteQueues({Queue("Q", "Mini", "3.0", "Inner")});
    Workspace& ws = Start();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "Inner"}));
    // The queue's ticket "Inner" matches the header of renamed.jt2, as no file is named Inner.jt2.
    EXPECT_EQ(ws.SelectedTicketRow(), 1);  // the queue's ticket
    EXPECT_EQ(ws.CurrentQueue()->ticketName, "Inner");
    EXPECT_EQ(Copies(), 5);
    ws.SelectTicket(0);
    EXPECT_EQ(Copies(), 4);
    ws.SelectTicket(1);
    EXPECT_EQ(Copies(), 5);
    // Moving between the rows loaded each file without any message.
    EXPECT_TRUE(prompt_.told.empty());

    SetCopies(9);
    ASSERT_TRUE(ws.SaveTicket());
    EXPECT_EQ(ReadBytes(TicketFile("renamed")), TicketText("Inner", 9));
    // The save went to renamed.jt2 and created no file under the header name.
    EXPECT_FALSE(fs::exists(TicketFile("Inner")));
    SetCopies(2);
    ASSERT_TRUE(ws.ReloadTicket());
    // Reload reads back the 9 that was saved, discarding the unsaved 2.
    EXPECT_EQ(Copies(), 9);

    // A new ticket is saved as <name>.jt2, and never over the renamed file.
    EXPECT_FALSE(ws.AddTicket(Entry("renamed")).added);
    EXPECT_EQ(prompt_.told.back().second, text::kTicketExists);
    EXPECT_EQ(ReadBytes(TicketFile("renamed")), TicketText("Inner", 9));

    prompt_.Expect(text::kDeleteTicket, PromptAnswer::Yes);
    ASSERT_TRUE(ws.DeleteTicket());
    EXPECT_FALSE(fs::exists(TicketFile("renamed")));
    EXPECT_TRUE(fs::exists(TicketFile("A")));
}

// Two files whose headers give one name are two rows, each opened and saved as its own file. A
// queue names its ticket by that name: it gets the file of that name when there is one.
TEST_F(WorkspaceTest, TwoFilesOfOneHeaderNameAreTwoRowsWithTheirOwnFiles) {
    // Copy.jt2 has header name Inner, so two rows named Inner result, Copy's first.
    WriteBytes(TicketFile("Copy"), TicketText("Inner", 6));
    WriteTicket("Inner", 5);
    WriteQueues({Queue("Q", "Mini", "3.0", "Inner")});
    Workspace& ws = Start();
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Inner", "Inner"}));
    EXPECT_EQ(ws.TicketRows()[0].file, TicketFile("Copy"));
    // The queue names Inner, and the file actually named Inner.jt2 is its row, rather than the
    // first row of that name.
    EXPECT_EQ(ws.SelectedTicketRow(), 1);
    EXPECT_EQ(Copies(), 5);

    ws.SelectTicket(0);
    EXPECT_EQ(Copies(), 6);
    SetCopies(8);
    ASSERT_TRUE(ws.SaveTicket());
    EXPECT_EQ(ReadBytes(TicketFile("Copy")), TicketText("Inner", 8));
    // Saving the Copy row wrote only Copy.jt2, and Inner.jt2 keeps 5.
    EXPECT_EQ(ReadBytes(TicketFile("Inner")), TicketText("Inner", 5));
    ws.SelectTicket(1);
    EXPECT_EQ(Copies(), 5);
    ws.SelectTicket(0);
    EXPECT_EQ(Copies(), 8);
    EXPECT_TRUE(prompt_.told.empty());
}

TEST_F(WorkspaceTest, ReloadDiscardsChangesAndSetDefaultMarksTheTicketChanged) {
    WriteTicket("A", 4);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
    Workspace& ws = Start();
    SetCopies(9);
    editor_->modified = true;
    // Reload returns true and discards the change without asking, even while the editor is marked
    // modified.
    EXPECT_TRUE(ws.ReloadTicket());
    EXPECT_EQ(Copies(), 4);
    EXPECT_FALSE(editor_->modified);
    EXPECT_TRUE(prompt_.asked.empty());

    prompt_.log.clear();
    ws.ResetTicketToDefaults();
    // The reset applies the 3.0 version's default of 1, rebuilds the editor, then marks it
    // modified.
    EXPECT_EQ(Copies(), 1);
    std::vector<std::string> expected = kBuildSequence;
    expected.push_back("modified");
    EXPECT_EQ(prompt_.log, expected);
    // The reset writes nothing; the file keeps 4 until the change is saved.
    EXPECT_EQ(ReadBytes(TicketFile("A")).find("JTCopies=1"), std::string::npos);

    // Changing queue then offers to save it.
    prompt_.Expect(text::kTicketChanged, PromptAnswer::Yes);
    ws.SelectQueue(1);
    // Answering Yes when leaving the queue wrote the reset value into A.
    EXPECT_NE(ReadBytes(TicketFile("A")).find("JTCopies=1"), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
