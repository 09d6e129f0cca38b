// The job history from the command line: send's job lines, history and history show, and
// resend with the values of the day the job was sent.
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "cli/CliUserFolderTest.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Every test starts with a folder queue named Folder writing into out, a ticket T1 attached to it
// with JTCopies=3, and a small PDF in dir whose path is kept in pdf.
class CliHistory : public CliUserFolderTest {
protected:
    void SetUp() override {
        CliUserFolderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its queue, ticket or file.
        ASSERT_EQ(
            Cli("queue add Folder --type folder --folder '" + out + "' --model 'Nimbar 9'").status,
            0);
        ASSERT_EQ(Cli("ticket add Folder T1 --attach --set JTCopies=3").status, 0);
        pdf = dir / "a.pdf";
        WriteBytes(pdf, Pdf("a"));
    }

    // The output files' contents, emptying the folder.
    std::vector<std::string> TakeOutput() {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(out)) {
            files.push_back(ReadBytes(e.path()));
            fs::remove(e.path());
        }
        return files;
    }

    // Only lines ended by '\n' are kept, so text after the last newline is dropped. "1\n2\n" gives
    // {"1", "2"}, "a\nb" gives {"a"}, and "" gives {}.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }

    std::string pdf;
};

TEST_F(CliHistory, SendPrintsJobLinesThatHistoryListsShowsAndFilters) {
    // The tab in this name is a real character. The expected job line shows it as a backslash and
    // a t, so send escapes control characters in what it prints.
    const std::string text = dir / "notes\tx.txt";
    WriteBytes(text, "plain text");
    // One file sent and one refused ends with status 2. Ids go in argument order, and the refused
    // file still takes id 2.
    CliRun r = Cli("send Folder '" + pdf + "' '" + text + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "1\tsent\t" + pdf + "\n2\trefused\t" + dir / "notes\\tx.txt\n");
    // Other gets no ticket, so its send needs --no-ticket, and its history line has an empty
    // ticket column.
    ASSERT_EQ(Cli("queue add Other --type folder --folder '" + out + "' --model 'Nimbar 9'").status,
              0);
    r = Cli("send Other --no-ticket '" + pdf + "'");
    EXPECT_EQ(r.out, "3\tsent\t" + pdf + "\n") << r.err;

    // history lists the newest job first: id 3 is lines[0] and id 1 is lines[2].
    r = Cli("history");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // A date, a T, the time to the second, and a signed hh:mm offset from UTC.
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";
    // The columns are id, time, queue, ticket, file, size and result, separated by tabs.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("3\t" + stamp + "\tOther\t\t.*\t\\d+\tsent")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("1\t" + stamp + "\tFolder\tT1\t.*\tsent")))
        << lines[2];
    // The refused job is recorded with size 0 and with its name escaped as in send's output.
    EXPECT_NE(lines[1].find("notes\\tx.txt\t0\trefused"), std::string::npos) << lines[1];

    // Ids are expected in printed order, newest first. A filter that matches nothing, such as a
    // far future date or an unknown queue, still ends with status 0 and prints no lines.
    const struct {
        const char* args;
        const char* ids;  // the first column of each line
    } filters[] = {
        {"--queue Folder", "2 1"},       {"--result refused", "2"},  {"--limit 1", "3"},
        {"--since 1970-01-02", "3 2 1"}, {"--since 2999-01-01", ""}, {"--queue Nowhere", ""},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.args);
        r = Cli(std::string("history ") + f.args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string ids;
        for (const std::string& line : Lines(r.out))
            ids += (ids.empty() ? "" : " ") + line.substr(0, line.find('\t'));
        EXPECT_EQ(ids, f.ids);
    }
    // An impossible calendar date, a word in place of a date, and an unknown result name must each
    // make history fail.
    for (const char* bad : {"--since 2024-02-30", "--since yesterday", "--result lost"})
        EXPECT_NE(Cli(std::string("history ") + bad).status, 0) << bad;

    // The record is printed as key=value lines, then a blank line, then the ticket values recorded
    // when the job was sent.
    r = Cli("history show 1");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : std::vector<std::string>{
             "id=1\n", "queue=Folder\n", "kind=folder\n", "destination=" + out + "\n",
             "model=Nimbar 9\n", "version=3.0\n", "ticket=T1\n", "file=" + pdf + "\n",
             "result=sent\n", "origin=cli\n", "size=" + std::to_string(fs::file_size(pdf)) + "\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // Everything after the first blank line is taken as the recorded ticket values.
    const auto blank = r.out.find("\n\n");
    ASSERT_NE(blank, std::string::npos);
    const std::string values = r.out.substr(blank + 2);
    EXPECT_NE(values.find("JTCopies=3\n"), std::string::npos) << values;
    // The field lines only, without the ticket file's header.
    EXPECT_NE(values.rfind("Name=", 0), 0u) << values;
    EXPECT_EQ(values.find("\nModel="), std::string::npos) << values;

    // The JSON form is an array. With --limit 2 only the newest two jobs, 3 and 2, are present,
    // and the escaped tab appears as JSON's \t escape.
    r = Cli("history --json --limit 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.front(), '[');
    EXPECT_NE(r.out.find("\"id\": 3, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"file\": \"" + dir / "notes\\tx.txt\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"ticket_values\": \""), std::string::npos);
    EXPECT_EQ(r.out.find("\"id\": 1, "), std::string::npos);

    // An unknown id ends with status 1 and a message on stderr rather than empty output.
    r = Cli("history show 99");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("There is no job 99"), std::string::npos) << r.err;
}

TEST_F(CliHistory, ResendUsesTheRecordedValuesAndRefusesAChangedFile) {
    // Job 1 uses the saved ticket's JTCopies=3, which the folder output shows as COPIES=3.
    ASSERT_EQ(Cli("send Folder '" + pdf + "'").status, 0);
    const std::vector<std::string> first = TakeOutput();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("COPIES=3"), std::string::npos) << first[0];

    // The ticket changed since, and a send for one run only changes nothing saved.
    const std::string ticketFile = user + "/JobTickets/Nimbar 9/T1.jt2";
    std::string ticket = ReadBytes(ticketFile);
    // Ten characters is the length of "JTCopies=3". The edited file now holds 5, which a resend of
    // job 1 must ignore.
    ticket.replace(ticket.find("JTCopies=3"), 10, "JTCopies=5");
    WriteBytes(ticketFile, ticket);
    // A --set value applies to this send only. The output carries 7, the ticket file keeps its
    // bytes, and job 2 records 7.
    CliRun r = Cli("send Folder --set JTCopies=7 '" + pdf + "'");
    EXPECT_EQ(r.out, "2\tsent\t" + pdf + "\n") << r.err;
    EXPECT_NE(TakeOutput().at(0).find("COPIES=7"), std::string::npos);
    EXPECT_EQ(ReadBytes(ticketFile), ticket);
    EXPECT_NE(Cli("history show 2").out.find("\nJTCopies=7\n"), std::string::npos);
    // A value that does not suit the field fails before anything is written. It takes no job id,
    // because the resend that follows becomes job 3.
    EXPECT_EQ(Cli("send Folder --set JTCopies=x '" + pdf + "'").status, 1);
    EXPECT_TRUE(TakeOutput().empty());

    // The resend becomes a new job 3 and uses job 1's recorded JTCopies=3, not the 5 now in the
    // ticket file.
    r = Cli("resend 1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3\tsent\t" + pdf + "\n");
    const std::vector<std::string> again = TakeOutput();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("COPIES=3"), std::string::npos) << again[0];
    EXPECT_NE(Cli("history show 3").out.find("\nJTCopies=3\n"), std::string::npos);

    // Another queue of the same model and version.
    ASSERT_EQ(Cli("queue add Twin --type folder --folder '" + out + "' --model 'Nimbar 9'").status,
              0);
    // A resend to another queue with the same model and version is accepted and writes one file.
    EXPECT_EQ(Cli("resend 1 --queue Twin").status, 0);
    EXPECT_EQ(TakeOutput().size(), 1u);

    // A changed file is refused unless forced; a link and a gone file always.
    WriteBytes(pdf, Pdf("changed"));
    // The file's content differs from what job 1 recorded, so the resend is refused and nothing is
    // written.
    r = Cli("resend 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("changed since job 1"), std::string::npos) << r.err;
    EXPECT_TRUE(TakeOutput().empty());
    EXPECT_EQ(Cli("resend 1 --force").status, 0);
    EXPECT_EQ(TakeOutput().size(), 1u);
    // Even --force cannot get past a symbolic link in place of the file, or a file that no longer
    // exists. Neither case writes output.
    const std::string target = dir / "target.pdf";
    fs::rename(pdf, target);
    fs::create_symlink(target, pdf);
    EXPECT_NE(Cli("resend 1 --force").err.find("symbolic link"), std::string::npos);
    fs::remove(pdf);
    EXPECT_NE(Cli("resend 1 --force").err.find("is gone"), std::string::npos);
    EXPECT_TRUE(TakeOutput().empty());

    r = Cli("resend 99");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("There is no job 99"), std::string::npos) << r.err;
}

TEST_F(CliHistory, WithoutAUsableHistoryTheSendGoesOnAndItsIdsAreDashes) {
    // A directory where the history database should be makes the history unusable without stopping
    // the send.
    fs::create_directories(user + "/History.sqlite");
    const CliRun r = Cli("send Folder '" + pdf + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // The id column shows "-" when no job could be recorded. A warning goes to stderr, the file
    // still arrives, and history itself fails with status 1.
    EXPECT_EQ(r.out, "-\tsent\t" + pdf + "\n");
    EXPECT_NE(r.err.find("The job history"), std::string::npos) << r.err;
    EXPECT_EQ(TakeOutput().size(), 1u);
    EXPECT_EQ(Cli("history").status, 1);
}

}  // namespace
}  // namespace quillon::test
