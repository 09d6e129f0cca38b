// The progress window and the submission's Qt side: bars, Cancel, Abort, Escape, and real
// folder submissions stopped from the window.
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "../gui_dialogs/DialogSupport.h"
#include "core/queues/PrintQueue.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitDriver.h"
#include "core/submit/SubmitState.h"
#include "gui/adapters/QtSubmitUI.h"
#include "gui/dialogs/DialogIds.h"

namespace quillon::test {
namespace {

// Hands out the preset files; an empty list counts as nothing chosen.
class ListChooser : public IFileChooser {
public:
    bool ChooseFiles(QWidget*, std::vector<std::string>& paths) override {
        paths = files;
        return !files.empty();
    }
    std::vector<std::string> files;
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() {
        // A shown main window at a known place lets the test check that the progress window is
        // centred on it.
        main.setGeometry(100, 80, 800, 600);
        main.show();
    }
    CProgressDialog& progress() { return ui.Progress(); }
    QPushButton* Button(int id) { return Find<QPushButton>(&progress(), id); }
    // Labels are found by object name. A missing label yields text that names it, so a failure
    // says which label was absent.
    QString Text(const char* label) {
        auto* l = progress().findChild<QLabel*>(QLatin1String(label));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(label));
    }
    QProgressBar* Bar(int id) { return Find<QProgressBar>(&progress(), id); }

    QWidget main;
    ListChooser chooser;
    QtSubmitUI ui{&main, chooser};
};

TEST_F(ProgressTest, OpensCentredOnTheMainWindowAndNamesEachFile) {
    ui.ShowProgress(3, "Proofs");
    ASSERT_TRUE(progress().isVisible());
    EXPECT_FALSE(progress().isModal());
    const QPoint centre = main.mapToGlobal(main.rect().center());
    // Within 2 pixels, to allow for rounding of the centres.
    EXPECT_LE((progress().geometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(progress().windowTitle(), "Sending to Proofs");
    EXPECT_EQ(Find<QLabel>(&progress(), ids::kProcessingLabel)->text(), "Processing");

    ui.NextFile("a.pdf");
    // NextFile updates the label and moves the files bar to 1 of 3.
    EXPECT_EQ(Find<QLabel>(&progress(), ids::kProcessingLabel)->text(), "Processing file : a.pdf");
    EXPECT_EQ(Text("fileOf"), "file 1 of 3");
    EXPECT_EQ(Bar(ids::kFilesBar)->maximum(), 3);
    EXPECT_EQ(Bar(ids::kFilesBar)->value(), 1);
    ui.SetFileRange(2, 10000);
    // 10000 bytes reads as 10.0 KB, so a kilobyte here is 1000 bytes; 1024 would give 9.8.
    EXPECT_EQ(Text("bytesSent"), "0 B of 10.0 KB");
    ui.NextBlock();
    EXPECT_EQ(Bar(ids::kBlocksBar)->value(), 1);
    Screenshot(&progress(), "progress-window");

    ui.HideProgress();
    // Calling HideProgress on a window that is already hidden is allowed.
    ui.HideProgress();
    EXPECT_FALSE(progress().isVisible());
}

TEST_F(ProgressTest, CancelGreysAtOnceAndEscapePressesItWithoutHiding) {
    ui.ShowProgress(2, "Q");
    // Escape counts as Cancel: the flag is set and the button greyed at once, but the window stays
    // open.
    QTest::keyClick(&progress(), Qt::Key_Escape);
    EXPECT_TRUE(ui.CancelRequested());
    EXPECT_FALSE(Button(ids::kCancel)->isEnabled());
    EXPECT_TRUE(progress().isVisible());
    EXPECT_FALSE(ui.AbortRequested());
    // Abort has its own flag, separate from Cancel.
    Click(Button(ids::kAbort));
    EXPECT_TRUE(ui.AbortRequested());
    progress().close();  // the window system's close is Cancel too
    EXPECT_TRUE(progress().isVisible());
    ui.HideProgress();
    // The next submission starts with both flags clear and Cancel usable.
    ui.ShowProgress(1, "Q");
    EXPECT_FALSE(ui.CancelRequested());
    EXPECT_FALSE(ui.AbortRequested());
    EXPECT_TRUE(Button(ids::kCancel)->isEnabled());
    ui.HideProgress();
}

// One bar case: the total set as the range, the steps taken, and then the bar's expected maximum
// and value.
struct BarCase {
    std::int64_t total;
    std::int64_t steps;
    int maximum;
    int value;
};

class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, ScaleCountsBeyondTheBarsRange) {
    const BarCase c = GetParam();
    QProgressBar widget;
    // ScaledBar maps 64-bit counts onto the int range of the QProgressBar.
    ScaledBar bar(&widget);
    bar.SetRange(c.total);
    for (std::int64_t i = 0; i < c.steps; ++i)
        bar.Step();
    EXPECT_EQ(widget.minimum(), 0);
    EXPECT_EQ(widget.maximum(), c.maximum);
    EXPECT_EQ(widget.value(), c.value);
}

// In the last case, 2^31 over a maximum of 2^20 is one bar unit per 2048 steps, so 4096 steps give
// a value of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Bars,
    ::testing::Values(BarCase{3, 2, 3, 2},
                      // A file under one block: no busy bar, and full after its block.
                      BarCase{0, 1, 1, 1},
                      // 1 GiB in 4096-byte blocks, past the old 16-bit limit.
                      BarCase{262144, 70000, 262144, 70000},
                      // 8 TiB: scaled by 2048 to stay within the bar's range.
                      BarCase{std::int64_t{1} << 31, 4096, 1 << 20, 2}));

// Submissions go to a folder queue whose folder is out under a temporary directory. state only
// points at queue, so the fixture keeps both alive.
class FolderSendTest : public ProgressTest {
protected:
    FolderSendTest() {
        std::filesystem::create_directories(out);
        queue.name = "Out";
        queue.type = kQueueFolder;
        queue.queueOrFolder = out.string();
        state.currentQueue = &queue;
    }
    // Writes size bytes of 'x' and returns the path for the chooser.
    std::string File(const std::string& name, std::size_t size) {
        const auto p = dir / name;
        WriteFile(p, std::string(size, 'x'));
        return p.string();
    }
    std::vector<std::filesystem::path> Written() {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(out))
            files.push_back(e.path());
        return files;
    }

    QTemporaryDir tmp;
    // dir is built from tmp and out from dir, so these members must stay declared in this order.
    std::filesystem::path dir = tmp.path().toStdString();
    std::filesystem::path out = dir / "out";
    CPrintQueue queue;
    SubmitState state;
};

TEST_F(FolderSendTest, CancelDuringTheFirstOfThreeFilesLetsItFinishAndSendsNoMore) {
    chooser.files = {File("1.pdf", 20000), File("2.pdf", 10), File("3.pdf", 10)};
    // Pressed during the first pump, which comes after the first file was named.
    QTimer::singleShot(0, [this] { Click(Button(ids::kCancel)); });
    // The files come from the chooser, and progress is shown through ui.
    const SubmitOutcome result = SendFilesWithoutTicket(state, ui);
    EXPECT_EQ(result.end, SubmitOutcome::End::Cancelled);
    // Cancel stops before the next file, so the first file of 20000 bytes is written whole and
    // counted as sent.
    EXPECT_EQ(result.sent, 1);
    ASSERT_EQ(Written().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(Written()[0]), 20000u);
    EXPECT_FALSE(progress().isVisible());
    // The last block of a file shows its texts, however soon it comes.
    EXPECT_EQ(progress().windowTitle(), "Sending to Out");
    EXPECT_EQ(Text("fileOf"), "file 1 of 3");
    // 20000 bytes shows as 20.0 KB, at 1000 bytes to the kilobyte.
    EXPECT_EQ(Text("bytesSent"), "20.0 KB of 20.0 KB");
}

TEST_F(FolderSendTest, AbortStopsTheCurrentFileWithinABlock) {
    chooser.files = {File("big.pdf", 4 * kTransferBlockSize), File("next.pdf", 10)};
    // The Abort click fires on the first event pump of the submission.
    QTimer::singleShot(0, [this] { Click(Button(ids::kAbort)); });
    const SubmitOutcome result = SendFilesWithoutTicket(state, ui);
    EXPECT_EQ(result.end, SubmitOutcome::End::Aborted);
    EXPECT_EQ(result.sent, 0);
    std::uintmax_t written = 0;
    for (const auto& f : Written())
        written += std::filesystem::file_size(f);
    // Abort cuts the file within a block: at most one block reaches the folder, and nothing counts
    // as sent.
    EXPECT_LE(written, kTransferBlockSize);
    // Four blocks of data give a block total of exactly 4.
    EXPECT_EQ(progress().BlocksBar().Total(), 4);
    EXPECT_LE(progress().BlocksBar().Done(), 1);
}

TEST_F(ProgressTest, MessagesShowOverTheProgressWindowWhileItIsOpen) {
    QWidget* parent = nullptr;
    ui.ShowProgress(1, "Q");
    WhenModal([&](QWidget* w) {
        parent = w->parentWidget();
        EXPECT_EQ(w->windowTitle(), "Caption");
        Click(qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok));
    });
    ui.Tell("Text", MessageIcon::Error, "Caption");
    // While the progress window is open, the message box is parented to it rather than to the main
    // window.
    EXPECT_EQ(parent, &progress());
    ui.HideProgress();
}

}  // namespace
}  // namespace quillon::test
