// The fixture of the command-line tests that send: a scratch user folder given to every run, an
// output folder for folder queues, and quillon-cli run with them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/CliRun.h"
#include "send/DriverFixture.h"

namespace quillon::test {

class CliUserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        user = dir / "user";
        out = dir / "out";
        std::filesystem::create_directories(out);
        globals = std::string("--user-dir '") + user + "' ";
    }

    CliRun Cli(const std::string& args) {
        return RunShell(CliProgram() + " " + globals + args, dir / "stderr.txt");
    }

    PlainTempDir dir;
    std::string user, out, globals;
};

}  // namespace quillon::test
