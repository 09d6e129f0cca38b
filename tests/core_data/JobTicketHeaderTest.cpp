#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::test {
namespace {

TEST(JobTicket, Defaults) {
    const CJobTicket t;
    EXPECT_EQ(t.name, "noname");
    EXPECT_EQ(t.description, "");
    EXPECT_EQ(t.model, "Nimbar 9");
    EXPECT_EQ(t.version, "3.0");
    EXPECT_EQ(t.dataSize, 1000);
    EXPECT_EQ(t.data, nullptr);
}

TEST(JobTicket, HeaderIsFourLinesEndedByLineFeeds) {
    CJobTicket t;
    t.name = "A4 duplex";
    t.description = "two = sides";
    t.model = "M1";
    EXPECT_EQ(t.HeaderText(), "Name=A4 duplex\nDescription=two = sides\nModel=M1\nVersion=3.0\n");
}

TEST(JobTicket, HeaderReadingQuirks) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        const char* description;
        const char* model;
        const char* version;
    };
    const Case cases[] = {
        {"whole header", "Name=N\nDescription=D\nModel=M\nVersion=4.0\nJTCopies=2\n", "N", "D", "M",
         "4.0"},
        {"value keeps later =", "Name=a=b\nDescription==x\nModel=\nVersion=1\n", "a=b", "=x", "",
         "1"},
        {"line 1 examined only for Name", "Description=D\nDescription=E\nModel=M\nVersion=V\n",
         "old", "E", "M", "V"},
        {"keys in the wrong lines", "Model=M\nName=N\nVersion=V\nDescription=D\n", "old", "olddesc",
         "oldmodel", "oldver"},
        {"carriage returns dropped", "Name=N\r\nDescription=D\r\nModel=M\r\nVersion=V\r\n", "N",
         "D", "M", "V"},
        {"file ends early", "Name=N\nDescription=D", "N", "D", "oldmodel", "oldver"},
        {"empty file", "", "old", "olddesc", "oldmodel", "oldver"},
        {"keys are case-sensitive", "name=N\nDESCRIPTION=D\nModel=M\nVersion=V\n", "old", "olddesc",
         "M", "V"},
    };
    for (const Case& c : cases) {
        CJobTicket t{"old", "olddesc", "oldmodel", "oldver", 1000, nullptr};
        t.ReadHeader(c.text);
        EXPECT_EQ(t.name, c.name) << c.what;
        EXPECT_EQ(t.description, c.description) << c.what;
        EXPECT_EQ(t.model, c.model) << c.what;
        EXPECT_EQ(t.version, c.version) << c.what;
    }
}

TEST(JobTicket, ReadTicketHeaderOfMissingFileChangesNothing) {
    TempDir dir;
    CJobTicket t;
    std::uint8_t record[4] = {};
    RecordingSink rec;
    EXPECT_FALSE(ReadTicketHeader(dir / "none.jt2", t, record, rec.sink()));
    EXPECT_EQ(t.name, "noname");
    EXPECT_EQ(t.data, nullptr);
    WriteBytes(dir / "x.jt2", "Name=X\n");
    EXPECT_TRUE(ReadTicketHeader(dir / "x.jt2", t, record, rec.sink()));
    EXPECT_EQ(t.name, "X");
    EXPECT_EQ(t.data, record);
}

TEST(JobTicket, ListedRowsMatchModelAndVersionInNameOrder) {
    TempDir dir;
    WriteBytes(dir / "b.jt2", "Name=Beta\nDescription=second\nModel=M\nVersion=3.0\n");
    WriteBytes(dir / "a.jt2", "Name=Alpha\nDescription=first\nModel=M\nVersion=3.0\n");
    WriteBytes(dir / "c.jt2", "Name=Other version\nDescription=\nModel=M\nVersion=4.0\n");
    WriteBytes(dir / "d.jt2", "Name=Other model\nDescription=\nModel=m\nVersion=3.0\n");
    WriteBytes(dir / "e.jt2", "Description=no name line\nModel=M\nVersion=3.0\n");
    WriteBytes(dir / "f.txt", "Name=Not a ticket\nDescription=\nModel=M\nVersion=3.0\n");
    WriteBytes(dir / ".g.jt2.tmp-1-0", "Name=Temp\nDescription=\nModel=M\nVersion=3.0\n");
    RecordingSink rec;
    const auto rows = ListTicketRows(dir.path(), "M", "3.0", rec.sink());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Alpha");
    EXPECT_EQ(rows[0].description, "first");
    EXPECT_EQ(rows[1].name, "Beta");
    EXPECT_TRUE(ListTicketRows(dir / "missing", "M", "3.0", rec.sink()).empty());
    EXPECT_TRUE(rec.messages.empty());
}

TEST(JobTicket, NewNameChecks) {
    struct Case {
        std::string name;
        const char* message;  // empty: accepted
    };
    const std::vector<std::string> existing = {"Letter", "A4"};
    const char* kControl =
        "The job ticket name cannot contain line breaks, tabs or other control characters.";
    const Case cases[] = {
        {"", "The Job ticket name cannot be empty !"},
        {"   ", "The Job ticket name cannot be empty !"},
        {" A4", "The job ticket name cannot begin or end with a space."},
        {"A4 ", "The job ticket name cannot begin or end with a space."},
        {".hidden", "The job ticket name cannot begin with a dot: its file would be hidden."},
        {"a\\b", "The job Ticket name should not contain characters : \\/:*?\"<>| "},
        {"a/b", "The job Ticket name should not contain characters : \\/:*?\"<>| "},
        {"x|y", "The job Ticket name should not contain characters : \\/:*?\"<>| "},
        {"..", "The job ticket name \"..\" cannot be used as a file name."},
        {"two\nlines", kControl},
        {"tab\there", kControl},
        {"Letter", "A job ticket with this name already exists !"},
        {"letter", ""},
        {"A4 duplex", ""},
        {"v1.2", ""},
    };
    for (const Case& c : cases) {
        const auto problem = CheckNewTicketName(c.name, existing);
        if (*c.message) {
            ASSERT_TRUE(problem) << c.name;
            EXPECT_EQ(problem->text, c.message);
        } else {
            EXPECT_FALSE(problem) << c.name;
        }
    }
    EXPECT_EQ(CheckNewTicketName("Letter", existing)->icon, MessageIcon::Error);
    EXPECT_EQ(CheckNewTicketName("", existing)->icon, MessageIcon::Warning);
}

TEST(JobTicket, LongNamesAreCutToAFileNameWithoutSplittingACharacter) {
    EXPECT_EQ(CutTicketName(std::string(300, 'a')).size(), 251u);
    std::string mixed = std::string(250, 'a') + "ü";  // ü is two bytes: 250..251
    EXPECT_EQ(CutTicketName(mixed), std::string(250, 'a'));
    EXPECT_EQ(CutTicketName("short"), "short");
}

}  // namespace
}  // namespace quillon::test
