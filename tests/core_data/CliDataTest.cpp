// quillon-cli end to end with a fresh user folder: queue add, ticket add, tickets, ticket show,
// queues.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include <gtest/gtest.h>

#include "DataTestSupport.h"

namespace quillon::test {
namespace {

// Result of one CLI run: the exit status, or -1 when the process did not exit normally, plus the
// captured stdout and stderr.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Wraps a string in single quotes for the shell and writes each embedded quote as '\'', so it's
// becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CliData : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltComponent(); }

    // Runs quillon-cli from the build folder against this test's fresh user folder, quoting every
    // argument for the shell.
    CliRun Cli(const std::vector<std::string>& args) {
        std::string cmd =
            Quote(QUILLON_BIN_DIR "/quillon-cli") + " --user-dir " + Quote(user_.path().string());
        for (const std::string& a : args)
            cmd += " " + Quote(a);
        // popen reads only stdout, so stderr is sent to a scratch file and read back once the
        // process has ended.
        cmd += " 2>" + Quote((scratch_ / "err").string());
        CliRun r{};
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int st = ::pclose(p);
        // A process ended by a signal reports -1, which none of the exit-status assertions accept.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = ReadBytes(scratch_ / "err");
        return r;
    }

    // Each test gets a new, empty user folder; scratch_ holds the output folder and the stderr
    // file.
    TempDir user_;
    TempDir scratch_;
};

TEST_F(CliData, FolderQueueWithAnAttachedTicket) {
    const std::string out = (scratch_ / "out").string();
    CliRun r = Cli({"queue", "add", "Proofs", "--type", "folder", "--folder", out, "--model",
                    "Nimbar 9", "--description", "proof prints"});
    ASSERT_EQ(r.status, 0) << r.err;

    // --attach makes this ticket the one listed with the queue in the queues output below.
    r = Cli({"ticket", "add", "Proofs", "A4 duplex", "--description", "two-sided", "--set",
             "JTCopies=3", "--set", "MediaTray.Size[1]=A3", "--attach"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The ticket is stored under the queue's model name, not under the queue name.
    EXPECT_TRUE(fs::exists(user_ / "JobTickets" / "Nimbar 9" / "A4 duplex.jt2"));

    r = Cli({"tickets", "Proofs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A4 duplex\ttwo-sided\n");

    r = Cli({"ticket", "show", "Proofs", "A4 duplex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("Name=A4 duplex\nDescription=two-sided\nModel=Nimbar 9\nVersion=3.0\n"))
        << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\nJTCopies=3\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nMediaTray.Size[1]=A3\n"), std::string::npos);
    // ticket show prints exactly the contents of the saved ticket file.
    EXPECT_EQ(r.out, ReadBytes(user_ / "JobTickets" / "Nimbar 9" / "A4 duplex.jt2"));

    r = Cli({"queues"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Proofs\tfolder\t0.0.0.0\t9100\t" + out +
                         "\tNimbar 9\t3.0\tA4 duplex\tproof prints\n");
}

TEST_F(CliData, ModelsListEveryVersionRange) {
    const CliRun r = Cli({"models"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The trailing space after each range is part of the expected text.
    EXPECT_NE(r.out.find("Nimbar 9\t3.0 - 3.9 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Nimbar 9\t4.0 - 4.9 "), std::string::npos) << r.out;
}

TEST_F(CliData, RefusalsGiveOneMessageAndExitOne) {
    // Press must exist so that the duplicate-name case and the ticket cases have a queue to refer
    // to.
    ASSERT_EQ(Cli({"queue", "add", "Press", "--type", "raw", "--address", "10.0.0.7", "--model",
                   "Nimbar 9", "--version", "4.0"})
                  .status,
              0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"queue", "add", "Press", "--type", "raw", "--address", "10.0.0.8", "--model", "Nimbar 9"},
         "A queue with this name already exists. Please select a different name !"},
        {{"queue", "add", "X", "--type", "raw", "--address", "127.0.0.1", "--model", "Nimbar 9"},
         "The IP address is invalid !"},
        {{"queue", "add", "X", "--type", "raw", "--address", "10.0.0.8", "--port", "80", "--model",
          "Nimbar 9"},
         "The Port Number value is invalid !"},
        {{"queue", "add", "X", "--type", "lpr", "--address", "10.0.0.8", "--model", "Nimbar 9"},
         "The LPR Queue name can not be empty !"},
        {{"queue", "add", "X", "--type", "folder", "--model", "Nimbar 9"},
         "The Output Folder path can not be empty !"},
        {{"queue", "add", "X", "--type", "raw", "--address", "10.0.0.8", "--model", "Nimbar 99"},
         "Please select a valid model !"},
        {{"queue", "remove", "Nope"}, "No queue is named \"Nope\"."},
        {{"ticket", "add", "Press", "a:b"},
         "The job Ticket name should not contain characters : \\/:*?\"<>| "},
        {{"ticket", "add", "Press", "T", "--set", "JTNope=1"},
         "The model has no field named \"JTNope\"."},
        {{"ticket", "show", "Press", "Absent"},
         "The job ticket \"Absent\" of the model \"Nimbar 9\" cannot be loaded."},
    };
    // Each refusal must exit with 1 and write exactly its message and a newline to stderr; args[2]
    // names the case when an expectation fails.
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[2];
        EXPECT_EQ(r.err, c.message + "\n") << c.args[2];
    }
    ASSERT_EQ(Cli({"ticket", "add", "Press", "Letter"}).status, 0);
    // A second add under the same ticket name is refused.
    const CliRun again = Cli({"ticket", "add", "Press", "Letter"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "A job ticket with this name already exists !\n");
    // The listing shows the ticket name and an empty description, separated by a tab.
    EXPECT_EQ(Cli({"tickets", "Press"}).out, "Letter\t\n");
    EXPECT_EQ(Cli({"queue", "remove", "Press"}).status, 0);
    // Removing the only queue leaves the queues listing empty.
    EXPECT_EQ(Cli({"queues"}).out, "");
}

}  // namespace
}  // namespace quillon::test
