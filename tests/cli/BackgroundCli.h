// quillon-cli run in the background by a test, to be signalled while it works.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "send/DriverFixture.h"

namespace quillon::test {

// quillon-cli with stdout and stderr in files, killed when the test ends.
class BackgroundCli {
public:
    BackgroundCli(std::vector<std::string> args, const std::string& outFile,
                  const std::string& errFile)
        : outFile_(outFile), errFile_(errFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const std::string exe = std::string(QUILLON_BIN_DIR) + "/quillon-cli";
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundCli() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Started() const { return pid_ != 0; }
    void Signal(int signal) { ::kill(pid_, signal); }
    // The exit status within 20 s; -1 when it did not end or ended by a signal.
    int Wait() {
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 400 && done == 0; ++i) {
            done = ::waitpid(pid_, &status, WNOHANG);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (done == 0) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return ReadBytes(outFile_); }
    std::string Err() const { return ReadBytes(errFile_); }

private:
    std::string outFile_, errFile_;
    pid_t pid_ = 0;
};

}  // namespace quillon::test
