/*
 * Tests for the window settings file, the placement of the window on screen, the install settings,
 * and how the user's folders are resolved. The INI reader's rules are fixed through
 * `LoadWindowSettings` and `ReadInstallSettings`: case, quotes, number parsing, clamping, the byte
 * order mark and length limits. `SaveWindowSettings` must update its own keys and leave other
 * lines alone. `ResolveFolders` is checked with the XDG data home redirected to a temporary
 * folder, together with the name checks that keep model paths inside their folders.
 */
#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/FileRead.h"
#include "core/platform/Folders.h"
#include "core/platform/IniFile.h"
#include "core/platform/Settings.h"
#include "core/platform/WindowPlacement.h"

namespace quillon::test {
namespace {

// The screen is 1920 by 1080 and the window opens at 800 by 600. The centred defaults are
// therefore left (1920 − 800) / 2 = 560 and top (1080 − 600) / 2 = 240.
const ScreenGeometry kScreen{1920, 1080, 800, 600};

TEST(WindowSettings, DefaultsWithoutFileCentreTheWindow) {
    TempDir dir;
    const WindowSettings s = LoadWindowSettings(dir / "Ferrule.ini", kScreen);
    EXPECT_EQ(s.queueNameColumnSize, 102);
    EXPECT_EQ(s.queueNameDescriptionSize, 305);
    EXPECT_EQ(s.jtNameColumnSize, 215);
    EXPECT_EQ(s.jtNameDescriptionSize, 258);
    EXPECT_EQ(s.currentTab, 0);
    EXPECT_EQ(s.currentQueue, 0);
    EXPECT_EQ(s.expandedView, 1);
    // With no file, the position is the centre worked out from `kScreen`, not a fixed default.
    EXPECT_EQ(s.left, 560);
    EXPECT_EQ(s.top, 240);
    EXPECT_EQ(s.dontShowErrors, 0);
}

TEST(WindowSettings, PositionsAreClampedAndNumbersReadByLeadingDigits) {
    struct Case {
        const char* value;
        int expected;
    };
    // Values below 0 or above 4000, at either end, fall back to 200. Parsing skips leading spaces
    // and stops at the first non-digit, so "  37px" gives 37 and "x37" gives 0. The twenty nines
    // are cut to nineteen digits, which saturate at `INT_MAX`; that is over 4000, so the value
    // falls back to 200.
    const Case left[] = {{"-5", 200},
                         {"4001", 200},
                         {"4000", 4000},
                         {"0", 0},
                         {"  37px", 37},
                         {"x37", 0},
                         {"99999999999999999999", 200}};
    for (const Case& c : left) {
        TempDir dir;
        WriteBytes(dir / "Ferrule.ini",
                   std::string("[Ferrule]\nLeft=") + c.value + "\nTop=" + c.value + "\n");
        const WindowSettings s = LoadWindowSettings(dir / "Ferrule.ini", kScreen);
        EXPECT_EQ(s.left, c.expected) << c.value;
        EXPECT_EQ(s.top, c.expected) << c.value;
    }
}

// The commented-out line must not set `DontShowErrors`, and the `CurrentTab` of the other section
// must not leak into `[ferrule]`.
TEST(WindowSettings, ProfileSemantics) {
    TempDir dir;
    // Section and key names ignore case, values are trimmed and lose enclosing quotes, only 19
    // characters of a number are read, other sections do not count.
    WriteBytes(dir / "Ferrule.ini",
               "[Other]\nCurrentTab=9\n[ferrule]\r\n  currenttab = \"3\" \r\n"
               "ExpandedView=0\nJTNameColumnSize=12345678901234567890\n; DontShowErrors=1\n");
    const WindowSettings s = LoadWindowSettings(dir / "Ferrule.ini", kScreen);
    EXPECT_EQ(s.currentTab, 3);
    EXPECT_EQ(s.expandedView, 0);
    EXPECT_EQ(s.jtNameColumnSize, 2147483647);  // 1234567890123456789 saturates
    EXPECT_EQ(s.dontShowErrors, 0);
}

// The existing `Top` line is rewritten in place and `Extra` is kept. Keys not yet in the section
// are appended after its last line in a fixed order, and unset fields are written with their
// defaults.
TEST(WindowSettings, SaveWritesTheWindowKeysAndKeepsOtherLines) {
    TempDir dir;
    const fs::path ini = dir / "Ferrule.ini";
    WriteBytes(ini, "; kept\n[Mine]\nA=1\n[Ferrule]\nTop=9\nExtra=x\n");
    WindowSettings s;
    s.queueNameColumnSize = 1;
    s.currentQueue = 0;
    s.left = 4000;
    s.top = 17;
    s.dontShowErrors = 1;
    s.width = 900;
    s.maximized = 1;
    // An empty string means success; the unreadable-file test below shows that failures return an
    // error text.
    ASSERT_EQ(SaveWindowSettings(ini, s), "");
    EXPECT_EQ(ReadBytes(ini),
              "; kept\n[Mine]\nA=1\n[Ferrule]\nTop=17\nExtra=x\nQueueNameColumnSize=1\n"
              "QueueNameDescriptionSize=305\nJTNameColumnSize=215\nJTNameDescriptionSize=258\n"
              "CurrentTab=0\nCurrentQueue=0\nExpandedView=1\nLeft=4000\nDontShowErrors=1\n"
              "Width=900\nHeight=0\nMaximized=1\n");
    const WindowSettings back = LoadWindowSettings(ini, kScreen);
    EXPECT_EQ(back.left, 4000);
    EXPECT_EQ(back.top, 17);
    EXPECT_EQ(back.dontShowErrors, 1);
    EXPECT_EQ(back.width, 900);
    EXPECT_EQ(back.height, 0);
    EXPECT_EQ(back.maximized, 1);
}

// Files written before the window could be resized have no size: the window is centred at the
// size it opens with. A saved size centres it by that size.
TEST(WindowSettings, ASavedSizeCentresTheWindowByIt) {
    // A negative height is treated as unset (0), so the top is still centred by the opening height
    // of 600. A width of 1000 gives a left of (1920 − 1000) / 2 = 460.
    TempDir dir;
    WriteBytes(dir / "Ferrule.ini", "[Ferrule]\nWidth=1000\nHeight=-3\n");
    const WindowSettings s = LoadWindowSettings(dir / "Ferrule.ini", kScreen);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.left, 460);
    EXPECT_EQ(s.top, 240);
}

TEST(WindowPlacement, TheWindowIsFittedToTheScreensFreeArea) {
    const WindowBox area{0, 30, 1024, 738};  // a panel at the top
    struct Case {
        WindowBox wanted;
        WindowBox fitted;
    };
    // The free area runs from x 0 to 1024 and y 30 to 768, with a minimum window of 400 by 100.
    // For example, 900 + 800 passes the right edge, so left becomes 1024 − 800 = 224. In the last
    // case, the width rises to 400 and the left goes from −50 to 0, and the top moves up to 768 −
    // 200 = 568.
    const Case cases[] = {
        {{100, 100, 800, 500}, {100, 100, 800, 500}},  // inside: unchanged
        {{900, 100, 800, 500}, {224, 100, 800, 500}},  // off the right edge: moved in
        {{100, 0, 800, 500}, {100, 30, 800, 500}},     // under the panel: moved down
        {{200, 200, 1191, 515}, {0, 200, 1024, 515}},  // wider than the screen: narrowed
        {{0, 0, 3000, 3000}, {0, 30, 1024, 738}},      // larger both ways
        {{-50, 900, 300, 200}, {0, 568, 400, 200}},    // below the minimum width: widened
    };
    for (const Case& c : cases) {
        const WindowBox f = FitOnScreen(c.wanted, area, 400, 100);
        EXPECT_EQ(f.left, c.fitted.left) << c.wanted.left << "," << c.wanted.top;
        EXPECT_EQ(f.top, c.fitted.top) << c.wanted.left << "," << c.wanted.top;
        EXPECT_EQ(f.width, c.fitted.width) << c.wanted.width;
        EXPECT_EQ(f.height, c.fitted.height) << c.wanted.height;
    }
    // A screen smaller than the minimum: the minimum holds, the top left corner stays on it.
    const WindowBox tiny = FitOnScreen({50, 50, 300, 300}, {0, 0, 320, 240}, 400, 100);
    EXPECT_EQ(tiny.left, 0);
    EXPECT_EQ(tiny.width, 400);
}

// Tests run as root, where mode 000 still reads: the read error is injected.
TEST(WindowSettings, UnreadableFileIsNeverRewritten) {
    TempDir dir;
    const fs::path ini = dir / "Ferrule.ini";
    const std::string original = "[Mine]\nA=1\n[Ferrule]\nTop=9\n";
    WriteBytes(ini, original);
    {
        // A failed read gives the centred defaults (top 240, not the file's 9). Saving them must
        // then fail with the path and the `EACCES` text rather than replace a file whose contents
        // were never seen.
        const ScopedReadFault fault(ini, EACCES);
        const WindowSettings s = LoadWindowSettings(ini, kScreen);
        EXPECT_EQ(s.top, 240);
        const std::string error = SaveWindowSettings(ini, s);
        EXPECT_NE(error.find(ini.string()), std::string::npos) << error;
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadBytes(ini), original);
    // Once the file is readable again, the save succeeds and keeps the other program's section.
    // Defaults from `WindowSettings{}` differ from loaded ones: `Top` becomes 200 there.
    EXPECT_EQ(SaveWindowSettings(ini, WindowSettings{}), "");
    EXPECT_NE(ReadBytes(ini).find("[Mine]\nA=1\n"), std::string::npos);
}

// A byte order mark, as some editors write one, belongs to no line.
TEST(IniFile, ByteOrderMarkKeepsTheFirstSection) {
    // The byte order mark is read in both files. On save it is dropped, so the file starts with
    // the section header and that section is not written a second time.
    TempDir dir;
    WriteBytes(dir / "Quillon.ini", "\xEF\xBB\xBF[Quillon]\r\nFolder=Press\r\n");
    EXPECT_EQ(ReadInstallSettings(dir / "Quillon.ini").folder, "Press");
    WriteBytes(dir / "Ferrule.ini", "\xEF\xBB\xBF[Ferrule]\nTop=17\n");
    EXPECT_EQ(LoadWindowSettings(dir / "Ferrule.ini", kScreen).top, 17);
    ASSERT_EQ(SaveWindowSettings(dir / "Ferrule.ini", WindowSettings{}), "");
    const std::string saved = ReadBytes(dir / "Ferrule.ini");
    EXPECT_TRUE(saved.starts_with("[Ferrule]\nTop=200\n")) << saved;
    EXPECT_EQ(saved.find("[Ferrule]", 1), std::string::npos) << saved;
}

// A remembered row outside a list of that length, including any row of an empty list, selects row
// 0.
TEST(WindowSettings, CurrentQueueOutsideTheListSelectsRowZero) {
    EXPECT_EQ(SelectedQueueRow(7, 3), 0u);
    EXPECT_EQ(SelectedQueueRow(-1, 3), 0u);
    EXPECT_EQ(SelectedQueueRow(2, 3), 2u);
    EXPECT_EQ(SelectedQueueRow(0, 0), 0u);
}

TEST(InstallSettings, DefaultsAndLimits) {
    TempDir dir;
    EXPECT_EQ(ReadInstallSettings(dir / "Quillon.ini").folder, "Generic");
    EXPECT_FALSE(ReadInstallSettings(dir / "Quillon.ini").copyright.empty());
    WriteBytes(dir / "Quillon.ini", "[Quillon]\nFolder=ABCDEFGHIJKLMNOPQRSTUVWXY\nCopyright=" +
                                        std::string(300, 'c') + "\n");
    const InstallSettings s = ReadInstallSettings(dir / "Quillon.ini");
    EXPECT_EQ(s.folder, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(s.copyright, std::string(254, 'c'));
}

// Points `XDG_DATA_HOME` at a temporary folder for each test, so resolution never touches the real
// user data. The earlier value, or its absence, is restored afterwards.
class FolderResolution : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (data_ / "share").c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    TempDir install_;
    TempDir data_;
    std::optional<std::string> saved_;
};

TEST_F(FolderResolution, UserFolderFromTheFolderKey) {
    struct Case {
        const char* ini;
        const char* userFolder;  // below <data home>/Quillon
        std::size_t messages;
    };
    // An empty `Folder` value uses the Quillon folder itself. A value that would climb out of it
    // or into a subfolder is refused with one message and falls back to the same place. The
    // 19-character limit applies here too.
    const Case cases[] = {
        {"", "Quillon/Generic", 0},
        {"[Quillon]\nFolder=\n", "Quillon", 0},
        {"[Quillon]\nFolder=Operator 2\n", "Quillon/Operator 2", 0},
        {"[Quillon]\nFolder=ABCDEFGHIJKLMNOPQRSTUVWXY\n", "Quillon/ABCDEFGHIJKLMNOPQRS", 0},
        {"[Quillon]\nFolder=..\n", "Quillon", 1},
        {"[Quillon]\nFolder=a/b\n", "Quillon", 1},
    };
    for (const Case& c : cases) {
        WriteBytes(install_ / "Quillon.ini", c.ini);
        RecordingSink rec;
        // The empty second argument means no user override, so the folder comes from the install
        // file and the data home.
        const auto f = ResolveFolders(install_.path().string(), "", rec.sink());
        ASSERT_TRUE(f) << c.ini;
        const fs::path expected = data_ / "share" / c.userFolder;
        EXPECT_EQ(f->userFolder, expected) << c.ini;
        EXPECT_EQ(rec.messages.size(), c.messages) << c.ini;
        EXPECT_TRUE(fs::is_directory(expected / "JobTickets"));
        EXPECT_TRUE(fs::is_directory(expected / "Queues"));
        // The queue list and the settings file are fixed names inside the user folder, while
        // models and sniffers come from the install folder.
        EXPECT_EQ(f->QueueListFile(), expected / "Queues" / "Ferrule.que");
        EXPECT_EQ(f->SettingsFile(), expected / "Ferrule.ini");
        EXPECT_EQ(f->modelsFolder, install_.path() / "Models");
        EXPECT_EQ(f->sniffersFolder, install_.path() / "Sniffers");
    }
}

// An override is used as given: its `Queues` folder is created, and nothing is created under the
// data home.
TEST_F(FolderResolution, UserOverrideIsUsedAsItIs) {
    RecordingSink rec;
    const auto f = ResolveFolders(install_.path().string(), (data_ / "mine").string(), rec.sink());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->userFolder, data_ / "mine");
    EXPECT_TRUE(fs::is_directory(data_ / "mine" / "Queues"));
    EXPECT_FALSE(fs::exists(data_ / "share"));
}

// A name must be a single component that stays inside its folder. Empty names, "." and "..",
// slashes and absolute paths are refused by both lookups.
TEST(PathNames, NamesThatWouldLeaveTheirFolderAreRefused) {
    Folders f;
    f.ticketRoot = "/u/JobTickets";
    f.modelsFolder = "/i/Models";
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "../up"}) {
        EXPECT_FALSE(f.ModelFile(bad)) << bad;
        EXPECT_FALSE(f.ModelTicketFolder(bad)) << bad;
    }
    // A name with an embedded NUL is refused as well; the explicit length keeps the NUL in the
    // string.
    EXPECT_FALSE(f.ModelFile(std::string("a\0b", 3)));
    // Dots are only refused as a whole "." or ".." name, so "...", ".hidden" and "a..b" are
    // accepted.
    for (const char* good : {"Nimbar 9", "...", ".hidden", "a..b"}) {
        EXPECT_TRUE(f.ModelFile(good)) << good;
        EXPECT_EQ(f.ModelTicketFolder(good).path, fs::path("/u/JobTickets") / good);
    }
    // Model files get an ".xml" extension, while ticket folders use the name as it stands.
    EXPECT_EQ(f.ModelFile("Nimbar 9").path, fs::path("/i/Models/Nimbar 9.xml"));
}

}  // namespace
}  // namespace quillon::test
