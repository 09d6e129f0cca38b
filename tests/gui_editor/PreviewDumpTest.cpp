// Quillon --preview --dump against forms written out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "gui/editor/PageFont.h"

namespace quillon::test {
namespace {

// The status stays -1 when the process cannot be started or does not exit normally.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program through the shell, reading standard output through the pipe and sending
// standard error to a temporary file named by process id.
ProgramRun Quillon(const std::string& args) {
    // One file per test process: ctest runs these tests side by side.
    const std::string errFile =
        ::testing::TempDir() + "quillon-preview-err-" + std::to_string(::getpid()) + ".txt";
    const std::string command =
        std::string("'") + QUILLON_BIN_DIR + "/Quillon' " + args + " 2>'" + errFile + "'";
    ProgramRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buffer[4096];
    std::size_t n = 0;
    // Reads until fread returns 0, so output of any length is kept.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(p);
    // Only a normal exit gives a status; a process ended by a signal counts as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    std::stringstream s;
    s << err.rdbuf();
    run.err = s.str();
    std::remove(errFile.c_str());
    return run;
}

// Single quotes keep a path with spaces, such as "Small Form.xml", as one shell word.
std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PreviewDump, SmallFormMatchesTheFormWrittenByHand) {
    // The expected pixels were computed by hand from these base units.
    const editor::DialogBaseUnits& base = editor::PageBaseUnits();
    // The base units are checked first, so a different page font fails here rather than as a dump
    // mismatch.
    ASSERT_EQ(base.x, 7);
    ASSERT_EQ(base.y, 13);
    const ProgramRun run = Quillon("--preview " + Quoted(EditorData("Small Form.xml")) + " --dump");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ReadFile(EditorData("Small Form.dump")));
}

// A missing model and a missing ticket must each give status 1, no standard output and exactly one
// line on standard error.
TEST(PreviewDump, UnreadableModelOrTicketGivesOneLineAndStatusOne) {
    for (const std::string& args :
         std::vector<std::string>{"--preview /nonexistent/Model.xml --dump",
                                  "--preview " + Quoted(EditorData("Small Form.xml")) +
                                      " --ticket /nonexistent/t.jt2 --dump"}) {
        const ProgramRun run = Quillon(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
        EXPECT_EQ(lines, 1) << args << ": " << run.err;
    }
}

TEST(PreviewDump, VersionNeedsNoDisplay) {
    const ProgramRun run = Quillon("--version");
    EXPECT_EQ(run.status, 0);
    // rfind at position 0 equals 0 only when the output starts with "Quillon ".
    EXPECT_EQ(run.out.rfind("Quillon ", 0), 0u) << run.out;
}

}  // namespace
}  // namespace quillon::test
