// quillon-cli end to end with a fresh user folder: queue add, ticket add, tickets, ticket show,
// queues.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cli/CliRun.h"
#include "core/queues/QueueChecks.h"
#include "core/queues/QueueListFile.h"
#include "core_data/DataTestSupport.h"

namespace quillon::test {
namespace {

// Runs quillon-cli with a fresh user folder per test; the stderr file lives in a second folder,
// apart from the user data the tests inspect.
class CliData : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltComponent(); }

    CliRun Cli(const std::vector<std::string>& args, const std::string& cwd = "") {
        // With cwd given, the shell first changes into it so relative arguments resolve there; the
        // && stops the run if that cd fails.
        std::string cmd = (cwd.empty() ? "" : "cd " + ShellQuote(cwd) + " && ") + CliProgram() +
                          " --user-dir " + ShellQuote(user_.path().string());
        for (const std::string& a : args)
            cmd += " " + ShellQuote(a);
        return RunShell(cmd, scratch_ / "err");
    }

    TempDir user_;
    TempDir scratch_;
};

TEST_F(CliData, FolderQueueWithAnAttachedTicket) {
    const std::string out = (scratch_ / "out").string();
    fs::create_directories(out);
    // A folder queue whose output folder exists; the description is stored and shown as the last
    // column of its queues row.
    CliRun r = Cli({"queue", "add", "Proofs", "--type", "folder", "--folder", out, "--model",
                    "Nimbar 9", "--description", "proof prints"});
    ASSERT_EQ(r.status, 0) << r.err;

    r = Cli({"ticket", "add", "Proofs", "A4 duplex", "--description", "two-sided", "--set",
             "JTCopies=3", "--set", "MediaTray.Size[1]=A3", "--attach"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Tickets are stored under the user folder in a folder named after the model, one .jt2 file
    // per ticket.
    EXPECT_TRUE(fs::exists(user_ / "JobTickets" / "Nimbar 9" / "A4 duplex.jt2"));

    r = Cli({"tickets", "Proofs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A4 duplex\ttwo-sided\n");

    r = Cli({"ticket", "show", "Proofs", "A4 duplex"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The show output opens with four header lines, name, description, model and version, the
    // version being the queue's 3.0.
    EXPECT_TRUE(
        r.out.starts_with("Name=A4 duplex\nDescription=two-sided\nModel=Nimbar 9\nVersion=3.0\n"))
        << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\nJTCopies=3\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nMediaTray.Size[1]=A3\n"), std::string::npos);
    // The shown text is byte for byte the ticket file's content.
    EXPECT_EQ(r.out, ReadBytes(user_ / "JobTickets" / "Nimbar 9" / "A4 duplex.jt2"));

    r = Cli({"queues"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Proofs\tfolder\t0.0.0.0\t9100\t" + out +
                         "\tNimbar 9\t3.0\tA4 duplex\tproof prints\n");
}

TEST_F(CliData, IppQueuesShowTheirUriWhereLprQueuesShowTheQueueName) {
    ASSERT_EQ(Cli({"queue", "add", "Spooler", "--type", "ipp", "--uri",
                   "ipp://localhost/printers/X", "--model", "Nimbar 9"})
                  .status,
              0);
    // Exit 64 is the usage-error status; ipps is accepted only as the scheme of a URI given to an
    // ipp queue.
    ASSERT_EQ(Cli({"queue", "add", "Press", "--type", "ipps", "--uri", "x", "--model", "Nimbar 9"})
                  .status,
              64);  // ipps is a URI scheme, not a type
    const CliRun add = Cli({"queue", "add", "Press", "--type", "ipp", "--uri",
                            "ipps://192.168.0.10:8631/ipp/print", "--model", "Nimbar 9"});
    ASSERT_EQ(add.status, 0) << add.err;
    const CliRun r = Cli({"queues"});
    ASSERT_EQ(r.status, 0) << r.err;
    // IPP rows take host and port from the URI: without a port in the URI the port is 631, and a
    // host name that is not an address shows as 0.0.0.0. An empty ticket and description leave two
    // trailing tabs.
    EXPECT_EQ(r.out,
              "Spooler\tipp\t0.0.0.0\t631\tipp://localhost/printers/X\tNimbar 9\t3.0\t\t\n"
              "Press\tipp\t192.168.0.10\t8631\tipps://192.168.0.10:8631/ipp/print\tNimbar "
              "9\t3.0\t\t\n");
}

TEST_F(CliData, ModelsListEveryVersionRange) {
    const CliRun r = Cli({"models"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Nimbar 9\t3.0 - 3.9 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Nimbar 9\t4.0 - 4.9 "), std::string::npos) << r.out;
}

TEST_F(CliData, RefusalsGiveOneMessageAndExitOne) {
    // Press is made first so the name clash, ticket and show cases below have a queue to refer to;
    // its version 4.0 appears in the show message.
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
        {{"queue", "add", "X", "--type", "folder", "--folder", "/no/such/folder", "--model",
          "Nimbar 9"},
         "The Output Folder /no/such/folder does not exist !"},
        {{"queue", "add", "X", "--type", "raw", "--address", "10.0.0.8", "--model", "Nimbar 99"},
         "Please select a valid model !"},
        {{"queue", "remove", "Nope"}, "No queue is named \"Nope\"."},
        {{"ticket", "add", "Press", "a:b"},
         "The job Ticket name should not contain characters : \\/:*?\"<>| "},
        {{"ticket", "add", "Press", " A4"},
         "The job ticket name cannot begin or end with a space."},
        {{"ticket", "add", "Press", ".A4"},
         "The job ticket name cannot begin with a dot: its file would be hidden."},
        {{"ticket", "add", "Press", "T", "--set", "JTNope=1"},
         "The model has no field named \"JTNope\"."},
        {{"ticket", "show", "Press", "Absent"},
         "No job ticket \"Absent\" of Nimbar 9 4.0 is in " +
             (user_ / "JobTickets" / "Nimbar 9").string() + "."},
        {{"queue", "add", "X", "--type", "ipp", "--uri", "ipp://anna:pw@10.0.0.8/ipp", "--model",
          "Nimbar 9"},
         "The printer URI cannot hold a user name or password: it would be stored and shown in "
         "the clear !"},
        {{"queue", "add", "X", "--type", "ipp", "--model", "Nimbar 9"},
         "The printer URI is invalid ! It must read ipp://HOST[:PORT]/PATH or "
         "ipps://HOST[:PORT]/PATH."},
        {{"queue", "add", "X", "--type", "ipp", "--uri", "ipp://h/p", "--port", "631", "--model",
          "Nimbar 9"},
         "--address and --port do not apply to IPP queues: the URI names both."},
        {{"queue", "add", "X", "--type", "raw", "--address", "10.0.0.8", "--uri", "ipp://h/p",
          "--model", "Nimbar 9"},
         "--uri applies to IPP queues only."},
        {{"queue", "add", "Tab\tName", "--type", "raw", "--address", "10.0.0.8", "--model",
          "Nimbar 9"},
         kQueueNameControlCharacters},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        // The third word is enough to tell the cases apart in a failure message; every case has at
        // least three words.
        EXPECT_EQ(r.status, 1) << c.args[2];
        EXPECT_EQ(r.err, c.message + "\n") << c.args[2];
    }
    // Adding the same ticket name twice is refused and keeps the first, so one row is listed;
    // removing the queue then leaves an empty list.
    ASSERT_EQ(Cli({"ticket", "add", "Press", "Letter"}).status, 0);
    const CliRun again = Cli({"ticket", "add", "Press", "Letter"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "A job ticket with this name already exists !\n");
    EXPECT_EQ(Cli({"tickets", "Press"}).out, "Letter\t\n");
    EXPECT_EQ(Cli({"queue", "remove", "Press"}).status, 0);
    EXPECT_EQ(Cli({"queues"}).out, "");
}

TEST_F(CliData, UsageErrorsAreOneLineWithAPointerToHelpAndExit64) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"queues", "--no-such-option"},
        {"queue", "add", "X", "--model", "Nimbar 9"},
        {"queue", "add", "X", "--type", "raw", "--model", "Nimbar 9", "--port", "abc"},
        {"render", "--model", "Models/Nimbar 9.xml", "--version", "3.0"},
        {"ticket"},
    };
    for (const auto& args : cases) {
        const CliRun r = Cli(args);
        std::string what;
        for (const std::string& a : args)
            what += a + " ";
        EXPECT_EQ(r.status, 64) << what << r.err;
        // The message is one line: the program name as prefix, the reason, and a pointer ending in
        // "--help)".
        EXPECT_TRUE(r.err.starts_with("quillon-cli: ")) << r.err;
        EXPECT_NE(r.err.find("--help)\n"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The pointer names the subcommand that failed, here queue add.
    EXPECT_NE(Cli({"queue", "add", "X"}).err.find("(see quillon-cli queue add --help)"),
              std::string::npos);
}

TEST_F(CliData, VersionAndGlobalOptionsAfterTheSubcommand) {
    const CliRun v = Cli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.starts_with("quillon-cli ")) << v.out;

    // The fixture names the user folder before the subcommand; here it comes after it.
    TempDir other;
    // Built by hand because Cli always places --user-dir before the subcommand.
    const std::string cmd = CliProgram() +
                            " queue add P --type folder --folder /tmp --model 'Nimbar 9'"
                            " --user-dir " +
                            ShellQuote(other.path().string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The queue list lives at Queues/Ferrule.que in whichever user folder was given.
    EXPECT_TRUE(fs::exists(other / "Queues" / "Ferrule.que"));
}

TEST_F(CliData, TwoQueuesOfOneNameAreTheFirstForEveryCommand) {
    // Two queues of one name cannot be made through the command, so the list file is written
    // directly, each queue with a different model and one ticket per model.
    CPrintQueue first;
    first.name = "Dup";
    first.type = kQueueFolder;
    first.queueOrFolder = "/tmp";
    first.model = "Nimbar 9";
    first.version = "3.0";
    CPrintQueue second = first;
    second.model = "Tessel 2";
    second.version = "1.0";
    WriteBytes(user_ / "Queues" / "Ferrule.que", WriteQueueList({first, second}));
    WriteBytes(user_ / "JobTickets" / "Nimbar 9" / "N.jt2",
               "Name=N\nDescription=\nModel=Nimbar 9\nVersion=3.0\n");
    WriteBytes(user_ / "JobTickets" / "Tessel 2" / "T.jt2",
               "Name=T\nDescription=\nModel=Tessel 2\nVersion=1.0\n");

    // Every command takes the first Dup: tickets lists the first model's ticket, show finds it,
    // and render produces output containing "@PJL".
    EXPECT_EQ(Cli({"tickets", "Dup"}).out, "N\t\n");
    EXPECT_EQ(Cli({"ticket", "show", "Dup", "N"}).status, 0);
    EXPECT_NE(Cli({"render", "Dup"}).out.find("@PJL"), std::string::npos);
    // Removal by name removes only the first; the second then answers for the name.
    ASSERT_EQ(Cli({"queue", "remove", "Dup"}).status, 0);
    EXPECT_EQ(Cli({"tickets", "Dup"}).out, "T\t\n");
}

// A ticket is named by the name in its header, whatever its file is called; the command reads
// the listed row's own file.
TEST_F(CliData, TicketsAreNamedAsListedAndReadFromTheirOwnFile) {
    ASSERT_EQ(
        Cli({"queue", "add", "P", "--type", "folder", "--folder", "/tmp", "--model", "Nimbar 9"})
            .status,
        0);
    const fs::path folder = user_ / "JobTickets" / "Nimbar 9";
    // The file is called renamed while its header says Inner, so the header gives the listed name.
    WriteBytes(folder / "renamed.jt2",
               "Name=Inner\nDescription=moved\nModel=Nimbar 9\nVersion=3.0\nJTCopies=4\n");
    EXPECT_EQ(Cli({"tickets", "P"}).out, "Inner\tmoved\n");
    CliRun r = Cli({"ticket", "show", "P", "Inner"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Name=Inner\nDescription=moved\n")) << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\nJTCopies=4\n"), std::string::npos);
    // A file name is not a ticket name, so this lookup fails with the usual message.
    r = Cli({"ticket", "show", "P", "renamed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No job ticket \"renamed\" of Nimbar 9 3.0 is in " + folder.string() + ".\n");
    // --from copies a ticket chosen by its listed name, fields included.
    ASSERT_EQ(Cli({"ticket", "add", "P", "Copy", "--from", "Inner"}).status, 0);
    EXPECT_NE(ReadBytes(folder / "Copy.jt2").find("\nJTCopies=4\n"), std::string::npos);
    r = Cli({"queue", "add", "P2", "--type", "folder", "--folder", "/tmp", "--model", "Nimbar 9",
             "--ticket", "Inner"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Cli({"queues"}).out.find("\tInner\t"), std::string::npos);

    // A second file of that name: the name reads the file called so.
    WriteBytes(folder / "Inner.jt2",
               "Name=Inner\nDescription=\nModel=Nimbar 9\nVersion=3.0\nJTCopies=7\n");
    // Both files now list as Inner, and show reads the one whose file carries that name.
    EXPECT_EQ(Cli({"tickets", "P"}).out, "Copy\t\nInner\t\nInner\tmoved\n");
    r = Cli({"ticket", "show", "P", "Inner"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Name=Inner\nDescription=\n")) << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\nJTCopies=7\n"), std::string::npos);
}

TEST_F(CliData, QueueAddRefusesAModelItCouldNeverShow) {
    // An install folder holding two descriptions that can never back a queue: one declares a model
    // name other than its file name, the other has no Version element.
    TempDir install;
    WriteBytes(install / "Models" / "Other name.xml",
               "<JTDescription><Miscellaneous><Model>Declared</Model></Miscellaneous>"
               "<Version MinVersion=\"1.0\" MaxVersion=\"1.9\" ReleasedVersions=\"\"/>"
               "</JTDescription>");
    WriteBytes(install / "Models" / "No range.xml",
               "<JTDescription><Miscellaneous><Model>No range</Model></Miscellaneous>"
               "</JTDescription>");
    // --install-dir makes the program read models from this folder.
    const std::vector<std::string> base = {"--install-dir",
                                           install.path().string(),
                                           "queue",
                                           "add",
                                           "X",
                                           "--type",
                                           "folder",
                                           "--folder",
                                           "/tmp",
                                           "--model"};
    auto add = [&](const std::string& model) {
        std::vector<std::string> args = base;
        args.push_back(model);
        return Cli(args);
    };
    CliRun r = add("Declared");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "The model \"Declared\" is declared by a description file of another "
              "name; a queue's model is read only from " +
                  (install / "Models" / "Declared.xml").string() + ".\n");
    r = add("No range");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The model description " + (install / "Models" / "No range.xml").string() +
                         " has no Version range, so a queue of it could never show a ticket.\n");
    // Neither refusal created the queue list.
    EXPECT_FALSE(fs::exists(user_ / "Queues" / "Ferrule.que"));
}

TEST_F(CliData, CutNamesAndDescriptionsAreReportedAndFoldersStoredAbsolute) {
    // The output folder is given relative to a working directory; the queue stores it resolved
    // against that directory.
    const fs::path cwd = scratch_ / "here";
    fs::create_directories(cwd / "out");
    ASSERT_EQ(
        Cli({"queue", "add", "P", "--type", "folder", "--folder", "out", "--model", "Nimbar 9"},
            cwd.string())
            .status,
        0);
    EXPECT_NE(Cli({"queues"}).out.find("\t" + (cwd / "out").string() + "\t"), std::string::npos);

    // A 300-character name is too long for a file name: it is cut to 251 characters, which with
    // the four of ".jt2" make 255, and the description is cut to 255.
    const std::string name(300, 'n');
    const CliRun r =
        Cli({"ticket", "add", "P", name, "--description", std::string(300, 'd'), "--attach"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string used(251, 'n');
    EXPECT_EQ(r.err, "The name was cut to fit a file name: the job ticket is saved as \"" + used +
                         "\".\nThe description was cut to its first 255 characters.\n");
    EXPECT_EQ(Cli({"tickets", "P"}).out, used + "\t" + std::string(255, 'd') + "\n");
    // The attached ticket is recorded under the cut name.
    EXPECT_NE(Cli({"queues"}).out.find("\t" + used + "\t"), std::string::npos);
}

// Eight processes add different queues to one list at once; the list must end with eight rows, so
// no add may overwrite another's.
TEST_F(CliData, EightConcurrentQueueAddsKeepEightQueues) {
    std::vector<FILE*> runs;
    for (int i = 0; i < 8; ++i) {
        const std::string cmd = CliProgram() + " --user-dir " + ShellQuote(user_.path().string()) +
                                " queue add Q" + std::to_string(i) +
                                " --type folder --folder /tmp --model 'Nimbar 9' 2>&1";
        // 2>&1 sends stderr into the same pipe, and each pipe is drained before pclose so no child
        // blocks on a full pipe.
        runs.push_back(::popen(cmd.c_str(), "r"));
    }
    for (FILE* p : runs) {
        std::array<char, 256> buf;
        while (std::fread(buf.data(), 1, buf.size(), p) > 0) {
        }
        // pclose gives the wait status, which is 0 only when the child exited with 0.
        EXPECT_EQ(::pclose(p), 0);
    }
    const std::string out = Cli({"queues"}).out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8) << out;
}

TEST_F(CliData, AnUnreadableQueueListIsNeverReplaced) {
    // A folder where the file should be cannot be read, as a file without permission cannot.
    fs::create_directories(user_ / "Queues" / "Ferrule.que");
    // Adding, removing and even listing must fail with status 1 and name the file, rather than
    // treat the list as empty.
    const std::vector<std::vector<std::string>> changes = {
        {"queue", "add", "P", "--type", "folder", "--folder", "/tmp", "--model", "Nimbar 9"},
        {"queue", "remove", "P"},
        {"queues"},
    };
    for (const auto& args : changes) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("Ferrule.que"), std::string::npos) << r.err;
    }
    // The folder is still there: no command replaced it with a new list.
    EXPECT_TRUE(fs::is_directory(user_ / "Queues" / "Ferrule.que"));
}

TEST_F(CliData, SetRefusesWhatTheFieldCannotHoldAndSavesNothing) {
    ASSERT_EQ(
        Cli({"queue", "add", "P", "--type", "folder", "--folder", "/tmp", "--model", "Nimbar 9"})
            .status,
        0);
    // Each value is one the field cannot hold: not a number, above range, fractional, boolean
    // text, an index past the array, and a string too long for the field.
    const struct {
        std::string set;
        std::string field;
    } cases[] = {
        {"JTCopies=abc", "JTCopies"},
        {"JTCopies=70000", "JTCopies"},
        {"JTCopies=2.5", "JTCopies"},
        {"JTCopies=true", "JTCopies"},
        {"MediaTray.Size[4]=A3", "MediaTray.Size"},
        {"JTPaperSize=" + std::string(17, 'x'), "JTPaperSize"},
    };
    for (const auto& c : cases) {
        const CliRun r =
            Cli({"ticket", "add", "P", "T", "--set", "JTUserName=ann", "--set", c.set});
        EXPECT_EQ(r.status, 1) << c.set;
        // The one-line message starts with the field name without any index.
        EXPECT_TRUE(r.err.starts_with("Field \"" + c.field + "\"")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(user_ / "JobTickets" / "Nimbar 9" / "T.jt2")) << c.set;
    }
    // 300 and index 3 fit, so the same ticket can then be saved with both values.
    ASSERT_EQ(
        Cli({"ticket", "add", "P", "T", "--set", "JTCopies=300", "--set", "MediaTray.Size[3]=A3"})
            .status,
        0);
    const std::string text = Cli({"ticket", "show", "P", "T"}).out;
    EXPECT_NE(text.find("\nJTCopies=300\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMediaTray.Size[3]=A3\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillon::test
