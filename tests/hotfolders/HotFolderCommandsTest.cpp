// quillon-cli hotfolder add/remove and hotfolders: what is stored, what is refused, and that
// programs adding at once keep each other's hot folders.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliUserFolderTest.h"
#include "core/hotfolders/HotFolderList.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// The fixture makes a hot folder, a folder queue Out writing into out, and the ticket T1 attached
// to it. Every test adds hot folders on top of these.
class HotFolderCommands : public CliUserFolderTest {
protected:
    void SetUp() override {
        CliUserFolderTest::SetUp();
        // The space and the é in the folder name check quoting and non-ASCII paths through the
        // shell and the stored list.
        hot = dir / "hot dir é";
        fs::create_directories(hot);
        ASSERT_EQ(
            Cli("queue add Out --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
        ASSERT_EQ(Cli("ticket add Out T1 --attach").status, 0);
    }
    std::string hot;
};

// Each listed line holds, separated by tabs: name, folder, queue, ticket, archive and errors. The
// ticket column reads "(queue's)" by default and "(none)" after --no-ticket. The archive defaults
// to <folder>/Done or reads "delete", and errors defaults to <folder>/Errors.
TEST_F(HotFolderCommands, ListsWithDefaultsAndAbsolutePathsAndRemoves) {
    ASSERT_EQ(Cli("hotfolder add A --folder '" + hot + "' --queue Out").status, 0);
    // A relative folder is stored absolute.
    ASSERT_EQ(RunShell("cd '" + dir.Path() + "' && " + CliProgram() + " " + globals +
                           "hotfolder add 'B c' --folder 'hot dir é' --queue Out --ticket T1 "
                           "--delete --errors rejects",
                       dir / "err.txt")
                  .status,
              0);
    // The archive path out/../kept is stored resolved, which gives dir/kept in the listing.
    ASSERT_EQ(Cli("hotfolder add C --folder '" + hot + "' --queue Out --no-ticket --archive '" +
                  out + "/../kept'")
                  .status,
              0);
    const CliRun list = Cli("hotfolders");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "A\t" + hot + "\tOut\t(queue's)\t" + hot + "/Done\t" + hot + "/Errors\n" +
                            "B c\t" + hot + "\tOut\tT1\tdelete\t" + dir.Path() + "/rejects\n" +
                            "C\t" + hot + "\tOut\t(none)\t" + dir.Path() + "/kept\t" + hot +
                            "/Errors\n");

    ASSERT_EQ(Cli("hotfolder remove 'B c'").status, 0);
    const CliRun after = Cli("hotfolders");
    EXPECT_EQ(after.out.find("B c"), std::string::npos);
    EXPECT_NE(after.out.find("C\t"), std::string::npos);
    // A second remove of the same name finds nothing and exits with 1.
    EXPECT_EQ(Cli("hotfolder remove 'B c'").status, 1);
}

// Refusals of rules exit with 1, and misuse of options exits with 64. After all of them the list
// still holds only Taken.
TEST_F(HotFolderCommands, RefusesWithoutSavingAnything) {
    // Loop writes into the hot folder itself, so a hot folder that feeds Loop must be refused.
    ASSERT_EQ(Cli("queue add Loop --type folder --folder '" + hot + "' --model 'Nimbar 9'").status,
              0);
    ASSERT_EQ(Cli("hotfolder add Taken --folder '" + hot + "' --queue Out").status, 0);
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // A trailing "/" or "/." on the archive or error folder still names the hot folder itself, and
    // is refused.
    const std::vector<Case> cases = {
        {"Taken --folder '" + hot + "' --queue Out", 1, "exists already"},
        {"N --folder '" + hot + "' --queue Out --archive '" + hot + "/'", 1,
         "archive folder of the hot folder \"N\" is the hot folder itself"},
        {"N --folder '" + hot + "' --queue Out --errors '" + hot + "/.'", 1,
         "error folder of the hot folder \"N\" is the hot folder itself"},
        {"N --folder '" + hot + "' --queue Loop", 1, "The queue \"Loop\" writes into"},
        {"N --folder '" + hot + "' --queue Nope", 1, "No queue is named \"Nope\""},
        {"N --folder '" + hot + "' --queue Out --ticket Nope", 1, "No job ticket \"Nope\""},
        {"N --folder '" + dir.Path() + "/missing' --queue Out", 1, "does not exist"},
        {"'a\tb' --folder '" + hot + "' --queue Out", 1, "control characters"},
        {"N --folder '" + hot + "' --queue Out --delete --archive x", 64, "excludes"},
        {"N --folder '" + hot + "' --queue Out --no-ticket --ticket T1", 64, "excludes"},
        {"N --queue Out", 64, "--folder"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli("hotfolder add " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    const CliRun list = Cli("hotfolders");
    EXPECT_EQ(list.out.substr(0, 6), "Taken\t");
    // One newline means exactly one hot folder is stored.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1);
}

TEST_F(HotFolderCommands, ProgramsAddingAtOnceKeepEachOthersHotFolders) {
    constexpr int kPrograms = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < kPrograms; ++i) {
        const pid_t pid = ::fork();
        // Each forked child runs the command at once with the others. _exit ends the child without
        // running the parent's exit handlers or test teardown.
        if (pid == 0) {
            const CliRun r =
                Cli("hotfolder add H" + std::to_string(i) + " --folder '" + hot + "' --queue Out");
            ::_exit(r.status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS carries the child's exit code. Every one of the eight adds must succeed.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const HotFolderListLoad load = LoadHotFolders(user + "/" + kHotFolderListName);
    // The stored list must hold all eight, so no add overwrote another's save.
    EXPECT_EQ(load.hotFolders.size(), std::size_t(kPrograms));
}

// The brackets, equals signs and é in the name and ticket test the file format's escaping. The
// empty archive and b's defaults must also survive FormatHotFolders followed by ParseHotFolders
// unchanged.
TEST(HotFolderList, FileRoundTripsEverySetting) {
    HotFolder a;
    a.name = "Name [with] = signs é";
    a.folder = "/srv/hot=1";
    a.queue = "Q";
    a.ticketMode = HotFolderTicket::Named;
    a.ticket = "A4 = duplex";
    a.archive = "";
    a.errors = "/srv/err";
    a.settleMs = 150;
    a.polling = HotFolderPolling::Always;
    a.pollMs = 700;
    a.paused = true;
    HotFolder b;
    b.name = "b";
    b.ticketMode = HotFolderTicket::None;
    const std::vector<HotFolder> list = {a, b};
    EXPECT_EQ(ParseHotFolders(FormatHotFolders(list)), list);
}

}  // namespace
}  // namespace quillon::test
