// The window runs the hot folders while Options say so: started at start and by Options,
// stopped by Options and at the close, and a stop that waits on a file being sent can be aborted.
#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "core/hotfolders/HotFolderList.h"
#include "core/hotfolders/WatcherStatus.h"
#include "gui/dialogs/HotFoldersDlg.h"
#include "send/Peers.h"

namespace quillon::test {
namespace {

bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class HotFolderRunTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        hot_ = dir_ / "hot";
        fs::create_directories(hot_);
        HotFolder h;
        h.name = "H";
        h.folder = hot_.string();
        h.queue = "Raw";
        h.ticketMode = HotFolderTicket::None;
        h.archive = (hot_ / "Done").string();
        h.errors = (hot_ / "Errors").string();
        h.settleMs = 100;
        WriteBytes(folders_.userFolder / kHotFolderListName, FormatHotFolders({h}));
    }

    // Options as a person sets them: the box on or off, then OK.
    void SetOption(app::CFerruleDlg& w, bool run) {
        w.seams().options = [run](WindowSettings& s) {
            s.runHotFolders = run ? 1 : 0;
            return true;
        };
        w.RunCommand(Command::Options);
    }

    std::vector<HotFolderStatus> Statuses() const {
        return ReadWatcherStatuses(folders_.userFolder);
    }

    fs::path hot_;
};

TEST_F(HotFolderRunTest, OptionsStartAndStopTheWindowsWatcherAndTheNextStartFollowsThem) {
    app::CFerruleDlg* w = &Open();
    EXPECT_EQ(w->hotFolderRunner(), nullptr);

    SetOption(*w, true);
    EXPECT_NE(w->hotFolderRunner(), nullptr);
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("RunHotFolders=1\n"), std::string::npos);
    ASSERT_TRUE(Eventually([&] {
        return Statuses() == std::vector<HotFolderStatus>{{"H", "watching", 0, 0, ""}};
    }));
    // Tools > Hot Folders shows the window's own watcher as it shows the service's.
    HotFoldersDlg dialog(HotFolderChoicesOf(w->workspace()));
    EXPECT_EQ(dialog.findChild<QTableWidget*>("hotFolderTable")->item(0, 1)->text(), "watching");

    SetOption(*w, false);
    EXPECT_EQ(w->hotFolderRunner(), nullptr);
    EXPECT_EQ(Statuses(), std::vector<HotFolderStatus>{});
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("RunHotFolders=0\n"), std::string::npos);

    SetOption(*w, true);
    ASSERT_TRUE(w->close());
    EXPECT_EQ(w->hotFolderRunner(), nullptr);
    EXPECT_EQ(Statuses(), std::vector<HotFolderStatus>{});
    window_.reset();
    w = &Open();
    EXPECT_NE(w->hotFolderRunner(), nullptr);
    EXPECT_TRUE(Eventually([&] { return Statuses().size() == 1; }));
}

TEST_F(HotFolderRunTest, AStopThatWaitsOnAFileBeingSentSaysSoAndAbortEndsIt) {
    SilentPrinter printer;
    CPrintQueue raw = Queue("Raw");
    raw.ipAddress = 0x7F000001;
    raw.port = printer.Port();
    WriteQueues({raw});
    app::CFerruleDlg& w = Open();
    SetOption(w, true);
    // More than the socket buffers hold: the send waits on a printer that never reads.
    WriteBytes(hot_ / "big.prn", std::string(32 << 20, 'x'));
    ASSERT_TRUE(Eventually([&] {
        const std::vector<HotFolderStatus> rows = Statuses();
        return !fs::exists(hot_ / "big.prn") && rows.size() == 1;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    QString said;
    bool aborted = false;
    // The modal's poll, a child of it, ends it once the watcher is gone.
    auto* answer = new QTimer;
    answer->setInterval(10);
    QObject::connect(answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || aborted) return;
        said = modal->findChild<QLabel*>("hotFolderStopText")->text();
        aborted = true;
        QTest::mouseClick(modal->findChild<QPushButton*>("abort"), Qt::LeftButton);
    });
    answer->start();
    SetOption(w, false);
    delete answer;
    EXPECT_EQ(said, "Waiting for the hot folder's file being sent to finish…");
    EXPECT_EQ(w.hotFolderRunner(), nullptr);
    // Aborted, the file is given back to be sent another time.
    EXPECT_TRUE(fs::exists(hot_ / "big.prn"));
    EXPECT_EQ(Statuses(), std::vector<HotFolderStatus>{});
}

}  // namespace
}  // namespace quillon::test
