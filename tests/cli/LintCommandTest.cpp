/*
 * Runs the command line's lint command on a model file in a temporary install folder and checks
 * its compiler-style findings, its JSON form and its exit status. A test writes a model with
 * Model, typically from PlantMistake applied to replacements, and runs lint through Run with
 * --install-dir pointing at the folder. LineHolding finds the expected line number of each finding
 * in that same text. Status 1 means at least one error, and 64 means bad arguments.
 */
#include <gtest/gtest.h>

#include "armat_frame/FrameSupport.h"
#include "cli/CliRun.h"
#include "lint/LintModels.h"

namespace quillon::test {
namespace {

using frame_test::TempDir;

// Each test gets its own temporary folder, used as the install folder, holding an empty
// Sniffers/sig.so.
class LintCommand : public ::testing::Test {
protected:
    LintCommand() {
        (void)std::filesystem::create_directory(dir_.Path() / "Sniffers");
        dir_.Write("Sniffers/sig.so", "");
    }

    // Each argument is shell-quoted, so a name with a space such as "no such.xml" reaches the
    // program as one argument. stderr is sent to a file in the temporary folder.
    CliRun Run(const std::vector<std::string>& args) {
        std::string cmd = CliProgram() + " --install-dir " + ShellQuote(dir_.Path().string());
        for (const auto& a : args)
            cmd += " " + ShellQuote(a);
        return RunShell(cmd, dir_.Path() / "stderr");
    }

    // Every call writes over the same Lint.xml, so a later model replaces the earlier one at the
    // same path.
    std::string Model(const std::string& text) { return dir_.Write("Lint.xml", text).string(); }

    TempDir dir_;
};

// An error on the line of the reference, a warning on the line of the spin.
const std::vector<Replacement> kOneOfEach = {{"X=\"8\" Y=\"8\"", "X=\"-8\" Y=\"8\""},
                                             {"%JTCopies%\"", "%JTCopes%\""}};

// The error is printed before the warning. Each finding is a file:line: severity: text line, and
// stderr stays empty.
TEST_F(LintCommand, PrintsFindingsCompilerStyleErrorsFirst) {
    const std::string text = PlantMistake(kOneOfEach);
    const std::string file = Model(text);
    const CliRun run = Run({"lint", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, file + ":" + std::to_string(LineHolding(text, "COPIES=")) +
                           ": error: %JTCopes% names no field\n" + file + ":" +
                           std::to_string(LineHolding(text, "UISpin")) +
                           ": warning: the control lies outside its page (X, Y below 0 or no "
                           "width or height), so it is never seen\n");
    EXPECT_EQ(run.err, "");
}

// Each finding becomes an object with file, line, severity, text and rule, in one array that ends
// with "]\n".
TEST_F(LintCommand, JsonGivesTheSameFindingsAsObjects) {
    const std::string text = PlantMistake(kOneOfEach);
    const std::string file = Model(text);
    const CliRun run = Run({"lint", "--json", file});
    EXPECT_EQ(run.status, 1);
    const std::string line = std::to_string(LineHolding(text, "COPIES="));
    EXPECT_NE(run.out.find("{\"file\": \"" + file + "\", \"line\": " + line +
                           ", \"severity\": \"error\", \"text\": \"%JTCopes% names no field\", "
                           "\"rule\": \"template-unknown-field\"}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"severity\": \"warning\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.front(), '[');
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "]\n");
}

TEST_F(LintCommand, ExitStatusTellsWhetherThereAreErrors) {
    struct Case {
        std::vector<std::string> args;  // "FILE" stands for the model file
        std::string model;
        int status;
        bool printsNothing;
    };
    // Only the negative X is planted, which gives a warning and no error.
    const std::string warningOnly = PlantMistake({kOneOfEach[0]});
    // A clean model prints nothing, except with --json where it prints []. Version 1.2 passes
    // silently while 5.0 fails with findings. A missing file argument or an unknown option gives
    // 64 with nothing on stdout.
    const Case cases[] = {
        {{"lint", "FILE"}, kCleanModel, 0, true},
        {{"lint", "--json", "FILE"}, kCleanModel, 0, false},  // prints []
        {{"lint", "FILE"}, warningOnly, 0, false},
        {{"lint", "FILE"}, PlantMistake(kOneOfEach), 1, false},
        {{"lint", "FILE", "--version", "1.2"}, kCleanModel, 0, true},
        {{"lint", "FILE", "--version", "5.0"}, kCleanModel, 1, false},
        {{"lint"}, kCleanModel, 64, true},
        {{"lint", "FILE", "--frobnicate"}, kCleanModel, 64, true},
    };
    for (const Case& c : cases) {
        const std::string file = Model(c.model);
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a == "FILE" ? file : a);
        const CliRun run = Run(args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what << run.out << run.err;
        EXPECT_EQ(run.out.empty(), c.printsNothing) << what << run.out;
    }
}

TEST_F(LintCommand, AFileThatCannotBeReadIsNamedAsGiven) {
    const CliRun run = Run({"lint", "no such.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("no such.xml:1: error: ", 0), 0u) << run.out;
}

}  // namespace
}  // namespace quillon::test
