// Sending from the window, context help, the single-instance lock and the automation
// registration.
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>

#include "WindowFixture.h"
#include "core/submit/SubmitMessages.h"
#include "gui/app/Automation.h"
#include "gui/app/SingleInstance.h"

namespace quillon::test {
namespace {

// Records what the window looked like when the chooser opened, tries to close it then, and
// chooses the files of chosen (none unless a test sets them). Questions go to the fixture's
// scripted prompt.
class ObservingSubmitUI : public ISubmitUI {
public:
    // The window is kept only so that ChooseFiles can sample its state while a send is running;
    // the factory in SendTest::SetUp casts the widget it is handed to the window type.
    explicit ObservingSubmitUI(app::CFerruleDlg* w) : window_(w) {}
    using IPrompt::Tell;
    // Questions are forwarded to the static prompt, which SendTest::SetUp points at the fixture's
    // scripted prompt, so the expected questions and answers are checked there.
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override {
        return prompt->Ask(text, icon, buttons);
    }
    // Only the text is kept, prefixed with "tell: ", in the shared log, so a test can assert that
    // nothing at all was told during a send.
    void Tell(const std::string& text, MessageIcon, const std::string&) override {
        log.push_back("tell: " + text);
    }
    // This runs in the middle of a send, so it snapshots the window's state at that moment into
    // the static fields and tries close(), which the window must refuse while busy. It returns
    // true only when chosen holds paths; an empty chosen ends the send before any file.
    bool ChooseFiles(std::vector<std::string>& paths) override {
        windowEnabled = window_->isEnabled();
        contentsEnabled = window_->centralWidget()->isEnabled();
        menuEnabled = window_->menuBar()->isEnabled();
        busy = window_->workspace().Busy();
        closedWhileSending = window_->close();
        paths = chosen;
        return !paths.empty();
    }
    void NextFile(const std::string&) override {}
    void SetFileRange(std::int64_t, std::uint64_t) override {}
    void NextBlock() override {}
    void PumpMessages() override {}
    // The default passed in is returned unchanged, so no refused-file question ever blocks a test.
    bool ShowNotProcessed(const std::vector<RefusedFile>&, bool d) override { return d; }
    void OnShowProgress(int, const std::string&) override {}
    void OnHideProgress() override {}

    // A reference to the static vector, so every instance the factory makes appends to the same
    // list, and tests can read it after the send's UI object is gone.
    std::vector<std::string>& log = shared;
    static inline std::vector<std::string> shared;
    static inline IPrompt* prompt = nullptr;
    // Each flag starts at the opposite of what a chooser opened during a send would record, so a
    // chooser that never opened fails the checks instead of passing silently.
    static inline bool windowEnabled = false, contentsEnabled = true, menuEnabled = true;
    static inline bool busy = false, closedWhileSending = true;
    static inline std::vector<std::string> chosen;

private:
    app::CFerruleDlg* window_;
};

class SendTest : public WindowTest {
protected:
    // The statics outlive each test, so the log and chosen files are cleared here and the prompt
    // is re-pointed at this fixture's prompt_. The factory makes the window's submitUI seam return
    // the observing UI.
    void SetUp() override {
        WindowTest::SetUp();
        ObservingSubmitUI::shared.clear();
        ObservingSubmitUI::chosen.clear();
        ObservingSubmitUI::windowEnabled = false;
        ObservingSubmitUI::prompt = &prompt_;
        submitUI = [](QWidget* w) {
            return std::make_unique<ObservingSubmitUI>(static_cast<app::CFerruleDlg*>(w));
        };
    }

    // A queue of the Mini model that writes to the folder "out", which it makes.
    CPrintQueue FolderQueue(const std::string& name, const std::string& ticket = "") {
        // A folder queue makes a send write files into dir_/out, where a test can read them back,
        // instead of going to a network printer.
        CPrintQueue q = Queue(name, "Mini", "3.0", ticket);
        q.type = kQueueFolder;
        q.queueOrFolder = (dir_ / "out").string();
        fs::create_directories(q.queueOrFolder);
        return q;
    }
};

TEST_F(SendTest, WhileSendingTheContentsAreDisabledAndTheWindowRefusesToClose) {
    WriteTicket("A", 4);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A")});
    app::CFerruleDlg& w = Open();
    w.show();
    // Both send commands go through the same check. The flags are reset before each one, so the
    // second pass cannot succeed on values left by the first.
    for (Command c : {Command::SendWithTicket, Command::SendWithoutTicket}) {
        ObservingSubmitUI::windowEnabled = false;
        ObservingSubmitUI::closedWhileSending = true;
        w.RunCommand(c);
        // Inside the chooser the window itself is still enabled, but its contents and menu are
        // not, the workspace is busy and close() was refused.
        EXPECT_TRUE(ObservingSubmitUI::windowEnabled);
        EXPECT_FALSE(ObservingSubmitUI::contentsEnabled);
        EXPECT_FALSE(ObservingSubmitUI::menuEnabled);
        EXPECT_TRUE(ObservingSubmitUI::busy);
        EXPECT_FALSE(ObservingSubmitUI::closedWhileSending);
        // Once the send returns, the window is visible, everything is enabled again and the
        // workspace is idle.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.centralWidget()->isEnabled());
        EXPECT_TRUE(w.menuBar()->isEnabled());
        EXPECT_FALSE(w.workspace().Busy());
    }
    // With no send running, close succeeds.
    EXPECT_TRUE(w.close());
}

TEST_F(SendTest, StandardShortcutsRunTheirCommands) {
    const std::pair<Command, QKeySequence> keys[] = {
        {Command::TicketsSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {Command::SendWithTicket, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {Command::SendWithoutTicket, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {Command::MainHelp, QKeySequence(Qt::Key_F1)}};
    WriteTicket("A", 4);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A")});
    app::CFerruleDlg& w = Open();
    // The command's number is streamed so that a failing row of the table can be identified.
    for (const auto& [command, key] : keys)
        EXPECT_EQ(Action(command)->shortcut(), key) << static_cast<int>(command);
    w.show();
    w.activateWindow();
    // A key click reaches a window shortcut only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Ctrl+Shift+P runs SendWithoutTicket; busy being set shows that the send reached the chooser.
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ObservingSubmitUI::busy);  // the chooser opened during a send
    // F1 is context help: outside the editor, the main help.
    w.queueList()->setFocus();
    QTest::keyClick(w.queueList(), Qt::Key_F1);
    ASSERT_EQ(helpOpened.size(), 1u);
    EXPECT_EQ(helpOpened[0], folders_.helpFolder / "mainHelp.html");
}

TEST_F(SendTest, AnEmptyTicketListOffersATicketBeforeAnythingElse) {
    WriteQueues({Queue("Q0")});
    app::CFerruleDlg& w = Open();
    struct Case {
        PromptAnswer answer;
        std::optional<TicketEntry> entry;
        bool chooserOpened;
    };
    // No ends the command with no chooser. Yes with an entry has the ticket dialog seam return
    // "Fresh", which creates that ticket and lets the send go on to the chooser.
    for (const Case& c : {Case{PromptAnswer::No, {}, false},
                          Case{PromptAnswer::Yes, TicketEntry{"Fresh", "new"}, true}}) {
        ObservingSubmitUI::windowEnabled = false;
        prompt_.Expect(submit_text::kTicketListEmpty, c.answer);
        nextTicket = c.entry;
        w.RunCommand(Command::SendWithTicket);
        EXPECT_EQ(ObservingSubmitUI::windowEnabled, c.chooserOpened);
        // An empty script means the empty-list question was the one asked, and it was asked
        // exactly once.
        EXPECT_TRUE(prompt_.script.empty());
    }
    // The driver's own checks passed: no "No ticket is selected" anywhere.
    EXPECT_TRUE(ObservingSubmitUI::shared.empty());
    // The ticket made on the fly is assigned to the current queue and saved to its own file.
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "Fresh");
    EXPECT_TRUE(fs::exists(TicketFile("Fresh")));
}

TEST_F(SendTest, AnEmptyQueueListOffersAQueueFirst) {
    app::CFerruleDlg& w = Open();
    // No queues are written, so Cancel on the offer ends the send before the chooser.
    prompt_.Expect(submit_text::kQueueListEmpty, PromptAnswer::Cancel);
    w.RunCommand(Command::SendWithoutTicket);
    EXPECT_FALSE(ObservingSubmitUI::windowEnabled);
    // The queue dialog seam fills the model this way and accepts only when ok() returns no error,
    // so a valid queue is added.
    fillQueue = [](QueueDialogModel& m) {
        m.values.name = "Raw";
        m.PickModel("Mini");
        m.PickVersion(0);
        m.values.ipAddress = 0x0A000001;
    };
    prompt_.Expect(submit_text::kQueueListEmpty, PromptAnswer::Yes);
    w.RunCommand(Command::SendWithoutTicket);
    EXPECT_EQ(w.queueList()->topLevelItemCount(), 1);
    EXPECT_TRUE(ObservingSubmitUI::windowEnabled);
}

// The send status starts empty, and after each send it describes that send, including one that
// sent nothing.
TEST_F(SendTest, TheStatusBarSaysWhatEverySendDid) {
    WriteQueues({FolderQueue("Out")});
    app::CFerruleDlg& w = Open();
    w.show();
    QStatusBar* bar = w.findChild<QStatusBar*>("statusBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->accessibleName(), "Status");
    EXPECT_EQ(w.sendStatus()->text(), "");
    // The status bar takes no room from the lists.
    EXPECT_LE(w.ticketList()->geometry().bottom(), w.centralWidget()->height());

    const fs::path a = dir_ / "a.bin", b = dir_ / "b.bin";
    WriteBytes(a, "first");
    WriteBytes(b, "second");
    ObservingSubmitUI::chosen = {a.string(), b.string()};
    w.RunCommand(Command::SendWithoutTicket);
    // The accessible description carries the plain sentence, while the visible text adds two
    // non-breaking spaces and the history link.
    EXPECT_EQ(w.sendStatus()->accessibleDescription(), "Sent 2 of 2 files to Out");
    // With a link to the send's jobs in the job history.
    EXPECT_EQ(w.sendStatus()->text(),
              "Sent 2 of 2 files to Out&nbsp;&nbsp;<a href=\"history\">Show in Job History</a>");

    // A send that ends before any file says so too, instead of leaving the last one's words.
    ObservingSubmitUI::chosen.clear();
    // An empty chosen list makes ChooseFiles return false, so the send ends before any file.
    w.RunCommand(Command::SendWithoutTicket);
    EXPECT_EQ(w.sendStatus()->text(), "Nothing was sent");
}

// Drops a drag carrying urls on the window; true when the window took the drag.
bool Drop(QWidget& window, const QList<QUrl>& urls) {
    // The mime data lives on the stack until both events have been delivered. As in a real drag, a
    // drop is sent only after the enter event was accepted.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A refused enter means the window never sees a drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

TEST_F(SendTest, FilesDroppedOnTheWindowAreSentWithTheTicket) {
    WriteTicket("A", 4);
    const CPrintQueue out = FolderQueue("Out", "A");
    WriteQueues({out});
    app::CFerruleDlg& w = Open();
    w.show();
    const fs::path a = dir_ / "a.bin", b = dir_ / "b.bin";
    WriteBytes(a, "first");
    WriteBytes(b, "second");

    // Only local files are taken: a drag that also carries a web address is refused whole.
    EXPECT_FALSE(Drop(w, {QUrl::fromLocalFile(QString::fromStdString(a.string())),
                          QUrl(QStringLiteral("https://example.com/c.pdf"))}));
    EXPECT_FALSE(Drop(w, {}));
    EXPECT_TRUE(fs::is_empty(out.queueOrFolder));

    // busy is reset so that any file chooser opened by the drop would show up as true.
    ObservingSubmitUI::busy = false;
    EXPECT_TRUE(Drop(w, {QUrl::fromLocalFile(QString::fromStdString(a.string())),
                         QUrl::fromLocalFile(QString::fromStdString(b.string()))}));
    EXPECT_FALSE(ObservingSubmitUI::busy);  // no file chooser was opened
    EXPECT_EQ(w.sendStatus()->accessibleDescription(), "Sent 2 of 2 files to Out");
    std::string written;
    // The names of the written files are not checked, so all of them are concatenated and searched
    // for each file's content.
    for (const auto& entry : fs::directory_iterator(out.queueOrFolder))
        written += ReadBytes(entry.path());
    EXPECT_NE(written.find("first"), std::string::npos);
    EXPECT_NE(written.find("second"), std::string::npos);
}

TEST_F(WindowTest, HelpOpensTheMainHelpOrTheModelHelpByWhereTheFocusIs) {
    app::CFerruleDlg& w = Open();
    w.RunCommand(Command::MainHelp);
    ASSERT_EQ(helpOpened.size(), 1u);
    EXPECT_EQ(helpOpened[0], folders_.helpFolder / "mainHelp.html");
    // Without an editor the Tickets help names nothing.
    w.RunCommand(Command::TicketsHelp);
    // With no editor, Tickets help opens nothing, so the record still holds only the main help.
    EXPECT_EQ(helpOpened.size(), 1u);

    // Copying the Cases model and a queue that uses it makes the second window show an editor.
    fs::copy_file(fs::path(QUILLON_TEST_DATA) / "editor" / "Editor Cases.xml",
                  folders_.modelsFolder / "Cases.xml");
    WriteQueues({Queue("QC", "Cases", "1.0")});
    // Opening again replaces window_, so the first window is destroyed here.
    app::CFerruleDlg& shown = Open();
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    QWidget* editor = shown.editorWidget();
    ASSERT_NE(editor, nullptr);
    QWidget* control = nullptr;
    // The loop keeps the last child that is visible, enabled and able to take focus, giving a real
    // control inside the editor.
    for (QWidget* c : editor->findChildren<QWidget*>())
        if (c->focusPolicy() != Qt::NoFocus && c->isVisible() && c->isEnabled()) control = c;
    ASSERT_NE(control, nullptr);
    control->setFocus();
    // The help file follows the focus: a control in the editor gives the model's help, and the
    // queue list gives the main help.
    EXPECT_EQ(shown.ContextHelpFile(), folders_.helpFolder / "cases.html");
    shown.queueList()->setFocus();
    EXPECT_EQ(shown.ContextHelpFile(), folders_.helpFolder / "mainHelp.html");
    shown.RunCommand(Command::TicketsHelp);
    EXPECT_EQ(helpOpened.back(), folders_.helpFolder / "cases.html");
}

TEST_F(WindowTest, OptionsKeepTheTimeoutsAndHistoryLimitsAtOnceAndDontShowErrorsAtClose) {
    app::CFerruleDlg& w = Open();
    struct Case {
        bool confirmed;
        int connect;
    };
    // The first case is declined, so its connect timeout of 5 must not reach the file; the second
    // is accepted and writes 6.
    for (const Case& c : {Case{false, 5}, Case{true, 6}}) {
        w.seams().options = [c](WindowSettings& s) {
            if (!c.confirmed) return false;
            s.dontShowErrors = 1;
            s.connectTimeout = c.connect;
            s.idleTimeout = 7;
            s.historyDays = 30;
            s.historyMaxJobs = 0;
            return true;
        };
        w.RunCommand(Command::Options);
    }
    const std::string ini = ReadBytes(folders_.SettingsFile());
    EXPECT_NE(ini.find("ConnectTimeout=6\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("IdleTimeout=7\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistoryDays=30\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistoryMaxJobs=0\n"), std::string::npos) << ini;
    // dontShowErrors takes effect in the workspace at once but is never written to the settings
    // file.
    EXPECT_EQ(ini.find("DontShowErrors"), std::string::npos) << ini;
    EXPECT_EQ(w.workspace().Settings().dontShowErrors, 1);
    fs::path about;
    w.seams().about = [&about](const fs::path& ini) { about = ini; };
    w.RunCommand(Command::About);
    // The About seam receives the install settings file, not the user's own.
    EXPECT_EQ(about, folders_.InstallSettingsFile());
}

TEST(SingleInstanceTest, OneHolderAtATimeAndALockOfADeadHolderIsTakenOver) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    {
        app::SingleInstance first(folder);
        ASSERT_TRUE(first.Acquire());
        app::SingleInstance second(folder);
        // While first holds the lock, a second instance in the same folder is refused.
        EXPECT_FALSE(second.Acquire());
    }
    // A holder killed without unlocking: its lock file names a process that is gone.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(folder + QStringLiteral("/Quillon-%1.lock").arg(::getuid()));
        lock.tryLock(0);
        ::_exit(0);  // no destructor: the file stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    app::SingleInstance next(folder);
    ASSERT_TRUE(QFile::exists(next.LockPath()));
    // The stale lock of the dead holder is taken over.
    EXPECT_TRUE(next.Acquire());
}

TEST(SingleInstanceTest, ASecondStartRaisesTheHoldersWindow) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    app::SingleInstance second(folder);
    // With no holder, there is nobody to ask, so the call returns false.
    EXPECT_FALSE(second.AskHolderToRaise());  // nobody holds the lock
    app::SingleInstance first(folder);
    ASSERT_TRUE(first.Acquire());
    int raised = 0;
    // The callback runs when another instance asks the holder to raise its window.
    first.ServeRaise([&raised] { ++raised; });
    ASSERT_FALSE(second.Acquire());
    // The holder answers from its event loop: ask from a thread of its own, as a process would.
    std::thread asking([&second] { EXPECT_TRUE(second.AskHolderToRaise()); });
    QTRY_COMPARE(raised, 1);
    asking.join();
}

TEST(AutomationTest, RegistrationIsWrittenAndRemoved) {
    TempDir dir;
    const fs::path file = AutomationServiceFile(dir.path());
    // An empty return means success. The path contains a space and quotes, so Exec quotes the
    // whole path and escapes each inner quote with a backslash.
    EXPECT_EQ(RegisterAutomation(dir.path(), "/opt/my \"apps\"/Quillon"), "");
    EXPECT_EQ(ReadBytes(file),
              "[D-BUS Service]\nName=Ferrule.Application\nExec=\"/opt/my \\\"apps\\\"/Quillon\" "
              "--automation\n");
    EXPECT_EQ(UnregisterAutomation(dir.path()), "");
    EXPECT_FALSE(fs::exists(file));
    // Unregistering when the file is already gone also returns no error.
    EXPECT_EQ(UnregisterAutomation(dir.path()), "");
}

}  // namespace
}  // namespace quillon::test
