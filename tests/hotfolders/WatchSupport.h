// The fixture of the watch tests: a user folder with a folder queue and a ticket of Nimbar 9,
// a hot folder on it with a short settle time, and quillon-cli watch run in the background.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/BackgroundCli.h"
#include "cli/CliUserFolderTest.h"
#include "send/DriverFixture.h"

namespace quillon::test {

namespace fs = std::filesystem;

// True once done() holds, within timeout.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The names in a folder, subfolders and hidden files left out.
inline std::vector<std::string> PlainFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name[0] != '.' && !e.is_directory()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::size_t Lines(const std::string& text, const std::string& containing) {
    std::size_t n = 0, at = 0;
    while ((at = text.find(containing, at)) != std::string::npos) {
        ++n;
        at += containing.size();
    }
    return n;
}

class WatchTest : public CliUserFolderTest {
protected:
    void SetUp() override {
        CliUserFolderTest::SetUp();
        hot = dir / "hot";
        fs::create_directories(hot);
        ASSERT_EQ(
            Cli("queue add Out --type folder --folder '" + out + "' --model 'Nimbar 9'").status, 0);
        ASSERT_EQ(Cli("ticket add Out T1 --attach").status, 0);
        AddHotFolder("H", "");
    }

    void AddHotFolder(const std::string& name, const std::string& options) {
        const CliRun r = Cli("hotfolder add " + name + " --folder '" + hot +
                             "' --queue Out --settle 0.3 " + options);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    std::unique_ptr<BackgroundCli> Watch(const std::string& tag = "watch",
                                         std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--user-dir", user, "watch"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<BackgroundCli>(args, dir / (tag + ".out"), dir / (tag + ".err"));
    }

    std::string hot;
};

}  // namespace quillon::test
