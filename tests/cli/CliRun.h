// Runs quillon-cli as a shell would: one place that quotes arguments, captures both streams and
// reads the exit status, for every test of the command line.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillon::test {

struct CliRun {
    int status = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// s as one shell word.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The quoted path of the quillon-cli of this build.
inline std::string CliProgram() {
    return ShellQuote(QUILLON_BIN_DIR "/quillon-cli");
}

// Runs the shell command, whose standard error goes to errFile (written over).
inline CliRun RunShell(const std::string& command, const std::filesystem::path& errFile) {
    CliRun run;
    FILE* p = ::popen((command + " 2>" + ShellQuote(errFile.string())).c_str(), "r");
    if (!p) return run;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        run.out.append(buf, n);
    const int st = ::pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(errFile, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

}  // namespace quillon::test
