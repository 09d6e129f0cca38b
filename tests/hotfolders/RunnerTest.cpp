// The window's hot folders: a runner on a thread of its own sends what is dropped, takes up a
// changed list and, stopped, gives back what it did not send.
#include "BuiltComponent.h"
#include "core/hotfolders/HotFolderRunner.h"
#include "core/hotfolders/WatcherStatus.h"
#include "hotfolders/WatchSupport.h"

namespace quillon::test {
namespace {

class RunnerTest : public WatchTest {
protected:
    std::unique_ptr<HotFolderRunner> Start() {
        RegisterBuiltComponent();
        const auto folders = ResolveFolders(QUILLON_BIN_DIR, user, {});
        if (!folders) return nullptr;
        return std::make_unique<HotFolderRunner>(*folders);
    }

    // The hidden entries of a folder: the processing folders of its watchers.
    static std::vector<std::string> ProcessingFolders(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(".quillon-processing-", 0) == 0)
                names.push_back(e.path().string());
        return names;
    }
};

TEST_F(RunnerTest, SendsDroppedFilesAndTakesUpAHotFolderAddedWhileItRuns) {
    const auto runner = Start();
    ASSERT_TRUE(runner);
    ASSERT_TRUE(Eventually([&] {
        return ReadWatcherStatuses(user) ==
               std::vector<HotFolderStatus>{{"H", "watching", 0, 0, ""}};
    }));
    WriteBytes(hot + "/a.pdf", Pdf("first\n"));
    ASSERT_TRUE(Eventually([&] { return PlainFiles(hot + "/Done").size() == 1; }))
        << FormatWatcherStatus(ReadWatcherStatuses(user));

    const std::string second = dir / "second";
    fs::create_directories(second);
    ASSERT_EQ(Cli("hotfolder add H2 --folder '" + second + "' --queue Out --settle 0.3").status, 0);
    ASSERT_TRUE(Eventually([&] { return ReadWatcherStatuses(user).size() == 2; }));
    WriteBytes(second + "/b.pdf", Pdf("second\n"));
    ASSERT_TRUE(Eventually([&] { return PlainFiles(second + "/Done").size() == 1; }));
    EXPECT_EQ(PlainFiles(out).size(), 2u);

    runner->Stop(1);
    EXPECT_EQ(ReadWatcherStatuses(user), std::vector<HotFolderStatus>{});
    EXPECT_EQ(ProcessingFolders(hot), std::vector<std::string>{});
    EXPECT_EQ(ProcessingFolders(second), std::vector<std::string>{});
}

TEST_F(RunnerTest, StoppedItGivesBackTheFilesItCouldNotSend) {
    // The folder queue's output folder is gone: the file stays claimed, to be sent later.
    fs::remove_all(out);
    const auto runner = Start();
    ASSERT_TRUE(runner);
    WriteBytes(hot + "/a.pdf", Pdf("kept\n"));
    ASSERT_TRUE(Eventually([&] {
        const std::vector<HotFolderStatus> rows = ReadWatcherStatuses(user);
        return rows.size() == 1 && rows[0].state == "failing";
    }));
    const std::vector<std::string> processing = ProcessingFolders(hot);
    ASSERT_EQ(processing.size(), 1u);
    EXPECT_EQ(PlainFiles(processing[0]), std::vector<std::string>{"a.pdf"});
    EXPECT_FALSE(runner->WaitEnded(std::chrono::milliseconds(0)));

    runner->RequestStop(1);
    EXPECT_TRUE(runner->WaitEnded(std::chrono::seconds(5)));
    EXPECT_EQ(PlainFiles(hot), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(ProcessingFolders(hot), std::vector<std::string>{});
    EXPECT_EQ(ReadWatcherStatuses(user), std::vector<HotFolderStatus>{});
}

}  // namespace
}  // namespace quillon::test
