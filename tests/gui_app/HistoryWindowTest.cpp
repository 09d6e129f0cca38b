// The Job History window: pages read as the table scrolls, the filters, a job's details, jobs of
// other programs appearing, and Send Again and Open Containing Folder through the main window.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include "WindowFixture.h"
#include "core/history/JobText.h"
#include "gui/dialogs/HistoryModel.h"
#include "gui/dialogs/HistoryWindow.h"

namespace quillon::test {
namespace {

// Job fills every field of a folder-kind record, so each test changes only what it checks. The
// ticket values end with JTCopies=2, which is why the details of a selected job end with that
// line.
JobRecord Job(const std::string& queue, const std::string& file) {
    JobRecord r;
    r.queue = queue;
    r.kind = "folder";
    r.destination = "/out";
    r.model = "Mini";
    r.version = "3.0";
    r.ticket = "A";
    r.ticketValues = "Name=A\nDescription=\nModel=Mini\nVersion=3.0\nJTCopies=2\n";
    r.file = file;
    r.origin = "cli";
    return r;
}

// Reads every page the model still holds back.
int AllRows(HistoryModel& m) {
    // Fetching from the root index until canFetchMore is false loads every page the current
    // filters match. For example, the 250 jobs of the paging test give 125 under the Plates
    // filter.
    while (m.canFetchMore({}))
        m.fetchMore({});
    return m.rowCount();
}

// Each test gets a fresh history file in its own temporary folder. The window and the other
// history objects are built on top of it.
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open yields an empty pointer when the file cannot be used, and the assertion stops the
        // test there.
        history = JobHistory::Open(dir / kHistoryFileName, sink.sink());
        ASSERT_TRUE(history);
    }

    std::unique_ptr<HistoryWindow> Window() {
        // The window gets a default-constructed HistoryActions. Send Again and Open Containing
        // Folder are tested through the main window in HistoryFromWindow instead.
        return std::make_unique<HistoryWindow>(history.get(), prompt, HistoryActions{});
    }

    // Add starts a job on /in/<queue>.pdf and completes it at once, returning the id that Start
    // gave. EXPECT rather than ASSERT is used because the helper returns a value.
    std::int64_t Add(JobHistory& h, const std::string& queue, JobResult result,
                     const std::string& message = {}) {
        const std::int64_t id = h.Start(Job(queue, "/in/" + queue + ".pdf"));
        EXPECT_TRUE(h.Complete(id, result, message, 100));
        return id;
    }

    TempDir dir;
    RecordingSink sink;
    ScriptedPrompt prompt;
    // history is declared after dir, so it is destroyed first and the file is closed before the
    // temporary folder goes away.
    std::unique_ptr<JobHistory> history;
};

TEST_F(HistoryWindowTest, PagesAreReadAsTheTableScrollsAndTheFiltersNarrowThem) {
    std::int64_t failed = 0;
    // Odd i go to Plates and even i to Proofs, 125 each. Only i == 7 fails, with the message the
    // text filter later finds.
    for (int i = 0; i < 250; ++i) {
        const std::int64_t id =
            Add(*history, i % 2 ? "Plates" : "Proofs", i == 7 ? JobResult::Failed : JobResult::Sent,
                i == 7 ? "Connection refused" : "");
        if (i == 7) failed = id;
    }
    auto w = Window();
    HistoryModel& m = *w->model();
    // Only the first page is read at first, newest on top: the 250th job started is row 0.
    EXPECT_EQ(m.rowCount(), HistoryModel::kPageSize);
    EXPECT_EQ(m.Job(0)->id, 250);
    w->show();
    // Scrolling to the bottom makes the view fetch further pages until all 250 rows are in.
    w->table()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(m.rowCount(), HistoryModel::kPageSize);
    // The oldest job, id 1, sits in the last row, 249 of 0..249.
    EXPECT_EQ(m.RowOf(1), 249);
    EXPECT_EQ(m.rowCount(), 250);

    QComboBox* queues = w->queueFilter();
    // Entry 0 shows every queue, as setting the index back to 0 clears the filter; the two queues
    // follow.
    ASSERT_EQ(queues->count(), 3);
    EXPECT_EQ(queues->itemText(1), "Plates");
    queues->setCurrentIndex(1);
    EXPECT_EQ(AllRows(m), 125);
    for (int r = 0; r < m.rowCount(); ++r)
        ASSERT_EQ(m.Job(r)->queue, "Plates");
    queues->setCurrentIndex(0);

    // The result filter is chosen by its text, so the test does not depend on the order of the
    // entries.
    w->resultFilter()->setCurrentIndex(w->resultFilter()->findText("failed"));
    EXPECT_EQ(AllRows(m), 1);
    w->resultFilter()->setCurrentIndex(0);
    // Typing filters once it pauses, not at every key.
    QTest::keyClicks(w->textFilter(), "REFUSED");
    // Right after typing, the model still holds the unfiltered first page. QTRY_COMPARE then runs
    // events until the delayed filter has applied.
    EXPECT_EQ(m.rowCount(), HistoryModel::kPageSize);
    QTRY_COMPARE(m.rowCount(), 1);
    // The upper-case text matches "Connection refused", so the only row left is job 7.
    EXPECT_EQ(m.Job(0)->id, failed);
    EXPECT_EQ(m.data(m.index(0, HistoryModel::Result), Qt::DisplayRole), "failed");
}

TEST_F(HistoryWindowTest, TheSelectedJobShowsEveryFieldAsHistoryShowPrintsThem) {
    // The second job is newest and so row 0. Its message holds a tab, which the details must show
    // escaped.
    Add(*history, "Proofs", JobResult::Sent);
    const std::int64_t id = Add(*history, "Plates", JobResult::Aborted, "Stopped during\ta.pdf");
    auto w = Window();
    // With no row selected, the details are empty and neither action can run.
    EXPECT_TRUE(w->details()->toPlainText().isEmpty());
    EXPECT_FALSE(w->sendAgainButton()->isEnabled());
    EXPECT_FALSE(w->openFolderButton()->isEnabled());
    w->table()->selectRow(0);
    const QString details = w->details()->toPlainText();
    // The details are built by the same JobDetailsText that prints a job from history show,
    // compared byte for byte.
    EXPECT_EQ(details.toStdString(), JobDetailsText(*history->Find(id)));
    EXPECT_TRUE(details.contains("message=Stopped during\\ta.pdf\n"));
    EXPECT_TRUE(details.endsWith("\n\nJTCopies=2\n"));
    EXPECT_TRUE(w->sendAgainButton()->isEnabled());
    EXPECT_TRUE(w->openFolderButton()->isEnabled());
}

TEST(HistoryWindowWithoutHistory, SaysSoAndOffersNothing) {
    ScriptedPrompt prompt;
    // With no history at all, the window is built on nullptr. Poll and ShowJobs must leave the
    // model empty, and the state label gives the reason.
    HistoryWindow w(nullptr, prompt, {});
    w.show();
    w.Poll();
    w.ShowJobs({1});
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_FALSE(w.sendAgainButton()->isEnabled());
    auto* state = w.findChild<QLabel*>("historyState");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), "The job history cannot be used.");
    // Every widget of the window carries an object name and an accessible name.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        // Only inputs, views, buttons, labels and splitters are checked; container widgets are
        // skipped.
        if (!qobject_cast<QComboBox*>(child) && !qobject_cast<QLineEdit*>(child) &&
            !qobject_cast<QAbstractScrollArea*>(child) && !qobject_cast<QAbstractButton*>(child) &&
            !qobject_cast<QLabel*>(child) && !qobject_cast<QSplitter*>(child))
            continue;
        QWidget* parent = child->parentWidget();
        if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QLineEdit*>(parent))
            continue;  // Qt's own parts: a view's scroll bars, a line edit's clear button
        EXPECT_FALSE(child->objectName().isEmpty() || child->accessibleName().isEmpty())
            << child->metaObject()->className() << " " << child->objectName().toStdString();
    }
}

TEST_F(HistoryWindowTest, JobsOfOtherProgramsAppearAsTheyStartAndEnd) {
    const std::int64_t first = Add(*history, "Proofs", JobResult::Sent);
    // A second JobHistory on the same file stands in for another program writing to it.
    auto other = JobHistory::Open(history->File(), sink.sink());
    ASSERT_TRUE(other);
    auto w = Window();
    HistoryModel& m = *w->model();
    w->table()->selectRow(0);
    // The spies tell apart rows put on top from a full reset, which would lose the selection.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
    w->Poll();  // nothing changed: nothing is read
    EXPECT_EQ(resets.count() + inserts.count(), 0);

    // The running job of the other writer shows on top, and its queue joins the queue filter at
    // index 1.
    const std::int64_t running = other->Start(Job("Offset", "/in/b.pdf"));
    w->Poll();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(0, HistoryModel::Result), Qt::DisplayRole), "running");
    EXPECT_EQ(w->queueFilter()->findText("Offset"), 1);
    // Completing it changes the row in place: no reset follows.
    other->Complete(running, JobResult::Failed, "Connection refused", 0);
    w->Poll();
    EXPECT_EQ(m.data(m.index(0, HistoryModel::Result), Qt::DisplayRole), "failed");
    EXPECT_EQ(resets.count(), 0);
    // The selection stays on its job as rows come on top.
    EXPECT_TRUE(w->details()->toPlainText().startsWith(QString("id=%1\n").arg(first)));

    // Under a result filter a job joins when it ends.
    w->resultFilter()->setCurrentIndex(w->resultFilter()->findText("sent"));
    // Under the sent filter the running late job is hidden, while the job Add completes at once
    // shows. That makes 2 rows: first and the Add job, with the failed Offset job excluded. Once
    // late completes as sent there are 3, and it sits in row 1 below the Add job, which started
    // after it.
    const std::int64_t late = other->Start(Job("Proofs", "/in/c.pdf"));
    Add(*other, "Proofs", JobResult::Sent);
    w->Poll();
    EXPECT_EQ(m.rowCount(), 2);
    other->Complete(late, JobResult::Sent, "", 5);
    w->Poll();
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.Job(1)->id, late);
}

TEST_F(HistoryWindowTest, ASentIppJobsPrinterStateShowsAsThePrinterChangesIt) {
    JobRecord job = Job("Ipp", "/in/a.pdf");
    job.kind = "ipp";
    const std::int64_t id = history->Start(job);
    history->Complete(id, JobResult::Sent, "", 5);
    // The printer state is set before the window opens, so the first read already shows
    // processing.
    history->SetPrinterJob(id, 4, "processing");
    auto other = JobHistory::Open(history->File(), sink.sink());
    ASSERT_TRUE(other);
    auto w = Window();
    w->table()->selectRow(0);
    EXPECT_TRUE(w->details()->toPlainText().contains("printer_job_state=processing\n"));
    // Only the printer state changes, and Poll must still refresh the details of the selected job.
    other->SetPrinterJob(id, 4, "completed");
    w->Poll();
    EXPECT_TRUE(w->details()->toPlainText().contains("printer_job_state=completed\n"))
        << w->details()->toPlainText().toStdString();
}

// The main window with a folder queue, its submissions answered by the fixture's prompt.
class QuietUI : public ISubmitUI {
public:
    // QuietUI answers the send dialogs with nothing on screen. Questions and messages go to the
    // fixture's prompt, and the file choice returns the fixed list, false when that list is empty.
    // ShowNotProcessed returns its second argument, and the progress calls do nothing.
    explicit QuietUI(IPrompt& prompt, std::vector<std::string> files)
        : prompt_(prompt), files_(std::move(files)) {}
    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override {
        return prompt_.Ask(text, icon, buttons);
    }
    void Tell(const std::string& text, MessageIcon icon, const std::string&) override {
        prompt_.Tell(text, icon);
    }
    bool ChooseFiles(std::vector<std::string>& paths) override {
        paths = files_;
        return !paths.empty();
    }
    void NextFile(const std::string&) override {}
    void SetFileRange(std::int64_t, std::uint64_t) override {}
    void NextBlock() override {}
    void PumpMessages() override {}
    bool ShowNotProcessed(const std::vector<RefusedFile>&, bool d) override { return d; }
    void OnShowProgress(int, const std::string&) override {}
    void OnHideProgress() override {}

private:
    // Only a reference is held, so the prompt must outlive the UI.
    IPrompt& prompt_;
    std::vector<std::string> files_;
};

class HistoryFromWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CPrintQueue q = Queue("Out");
        q.type = kQueueFolder;
        q.queueOrFolder = (dir_ / "out").string();
        fs::create_directories(q.queueOrFolder);
        WriteQueues({q});
        file = dir_ / "in" / "a.pdf";
        WriteBytes(file, "%PDF-1.4 first\n");
        // The lambda reads chosen when the window asks for a UI, so a test sets chosen before it
        // runs a send.
        submitUI = [this](QWidget*) { return std::make_unique<QuietUI>(prompt_, chosen); };
    }

    // Each job sent to the Out folder adds one entry, so the count tells how many sends really
    // wrote a file.
    std::size_t OutFiles() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "out"))
            ++n;
        return n;
    }

    fs::path file;
    std::vector<std::string> chosen;
};

TEST_F(HistoryFromWindow, TheStatusLineOpensTheRunAndSendAgainSendsItsFileOnceMore) {
    app::CFerruleDlg& w = Open();
    EXPECT_EQ(Action(Command::JobHistory)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    chosen = {file.string()};
    w.RunCommand(Command::SendWithoutTicket);
    EXPECT_EQ(w.sendStatus()->accessibleDescription(), "Sent 1 of 1 file to Out");
    EXPECT_TRUE(w.sendStatus()->text().contains("Show in Job History"));
    // The history window is created only when asked for.
    EXPECT_EQ(w.historyWindow(), nullptr);

    // Emitting linkActivated with "history" acts as a click on the status line's link.
    emit w.sendStatus()->linkActivated("history");
    HistoryWindow* hw = w.historyWindow();
    ASSERT_NE(hw, nullptr);
    EXPECT_TRUE(hw->isVisible());
    HistoryModel& m = *hw->model();
    ASSERT_EQ(m.rowCount(), 1);
    // The run's own job is shown bold. Its details are already filled, so it is the selected job
    // that Send Again uses.
    EXPECT_TRUE(m.data(m.index(0, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(hw->details()->toPlainText().contains("origin=window\n"));

    hw->sendAgainButton()->click();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.Job(0)->file, file.string());
    EXPECT_EQ(m.Job(0)->result, "sent");
    // Two files in Out: the first send and the resend.
    EXPECT_EQ(OutFiles(), 2u);
    // The new job is the one selected and marked.
    EXPECT_EQ(hw->table()->selectionModel()->selectedRows().at(0).row(), 0);
    // The older row loses its bold mark once the new job is marked.
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::FontRole).value<QFont>().bold());

    // A changed file is sent only when the person says so.
    WriteBytes(file, "%PDF-1.4 changed since\n");
    // The question names the file and the id of the newest job, row 0, whose recorded size, time
    // or identity no longer match.
    const std::string question = "The file " + file.string() + " changed since job " +
                                 std::to_string(m.Job(0)->id) +
                                 " was sent (its size, modification time or identity differ). "
                                 "Send it anyway?";
    prompt_.Expect(question, PromptAnswer::No);
    hw->sendAgainButton()->click();
    EXPECT_EQ(m.rowCount(), 2);
    prompt_.Expect(question, PromptAnswer::Yes);
    hw->sendAgainButton()->click();
    EXPECT_EQ(m.rowCount(), 3);
    // An empty script shows both the No and the Yes question were asked, once each.
    EXPECT_TRUE(prompt_.script.empty());

    // A file that is gone: the message, and nothing sent.
    fs::remove(file);
    prompt_.told.clear();
    hw->sendAgainButton()->click();
    EXPECT_EQ(m.rowCount(), 3);
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].first, MessageIcon::Error);
    EXPECT_NE(prompt_.told[0].second.find("is gone"), std::string::npos);
}

TEST_F(HistoryFromWindow, OpenContainingFolderHandsTheFoldersAddressToTheDesktop) {
    app::CFerruleDlg& w = Open();
    std::vector<QUrl> opened;
    // The openUrl seam records the address instead of handing it to the desktop.
    w.seams().openUrl = [&](const QUrl& url) { opened.push_back(url); };
    chosen = {file.string()};
    w.RunCommand(Command::SendWithoutTicket);
    w.RunCommand(Command::JobHistory);
    HistoryWindow* hw = w.historyWindow();
    ASSERT_NE(hw, nullptr);
    hw->table()->selectRow(0);
    hw->openFolderButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    // The folder opened is the one holding the sent file, dir_/in, not the queue's output folder.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((dir_ / "in").string())));

    fs::remove_all(dir_ / "in");
    hw->openFolderButton()->click();
    // With the folder gone, nothing is opened and a single message says so.
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].second,
              "The folder " + (dir_ / "in").string() + " does not exist any more.");
}

}  // namespace
}  // namespace quillon::test
