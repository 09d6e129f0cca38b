// Queue lists and ticket files from elsewhere that lie about their contents: counts beyond the
// records, strings longer than the file, wide strings cut in half, far indexes and very long
// lines. They load what they hold, say once what is wrong, and never reach outside the record.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "armat/Text.h"
#include "core/platform/Settings.h"
#include "core/queues/QueueListFile.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::test {
namespace {

using armat::Bstr;

std::string U16(unsigned v) {
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8)});
}

std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}

std::string Str(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;  // short strings only
}

// One record as the file keeps it: name, type, port, queue, address, model, version,
// description, ticket.
std::string Record(const std::string& name) {
    return Str(name) + U16(3) + U16(515) + Str("lp") + U32(0x0A000001) + Str("Nimbar 9") +
           Str("3.0") + Str("") + Str("");
}

struct QueueListRow {
    std::string id;
    std::string bytes;
    std::size_t queues;  // read before the damage
    std::string damage;  // a part of the message
};

std::vector<QueueListRow> QueueListRows() {
    const std::string two = Record("a") + Record("b");
    return {
        {"CountSays65534", U16(0xFFFE) + two, 2, "ends inside"},
        {"CountSays65535", U16(0xFFFF) + U32(65535) + two, 2, "ends inside"},
        {"CountSays4294967295", U16(0xFFFF) + U32(0xFFFFFFFF) + two, 2, "ends inside"},
        {"CountMissingItsWideForm", U16(0xFFFF) + Bytes({1, 0}), 0, "ends inside"},
        // A string whose 32-bit length runs far past the end of the file.
        {"StringLongerThanTheFile", U16(1) + Bytes({0xFF, 0xFF, 0xFF}) + U32(0xFFFFFFFF) + "abc", 0,
         "ends inside"},
        // A wide name of 3 characters holding only 5 bytes.
        {"WideStringWithAnOddByteCount",
         U16(1) + Bytes({0xFF, 0xFE, 0xFF, 3}) + Bytes({'a', 0, 'b', 0, 'c'}), 0, "ends inside"},
        // A wide name made of a lone surrogate is read as text, not as damage.
        {"WideStringWithALoneSurrogate",
         U16(1) + Bytes({0xFF, 0xFE, 0xFF, 1, 0x00, 0xD8}) + Record("x").substr(2), 1, ""},
        {"WideMarkerTwice", U16(1) + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}), 0, "twice"},
        {"TrailingBytes", U16(2) + two + "junk", 2, "after the last queue"},
        {"Empty", "", 0, "ends inside"},
    };
}

class HostileQueueList : public ::testing::TestWithParam<QueueListRow> {};

TEST_P(HostileQueueList, LoadsWhatItHoldsAndKeepsTheFile) {
    const QueueListRow& row = GetParam();
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    WriteBytes(file, row.bytes);
    RecordingSink rec;
    const std::vector<CPrintQueue> queues = LoadQueueList(file, rec.sink()).queues;
    EXPECT_EQ(queues.size(), row.queues);
    if (row.damage.empty()) {
        EXPECT_TRUE(rec.messages.empty());
        return;
    }
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].second.find(row.damage), std::string::npos) << rec.messages[0].second;
    EXPECT_EQ(ReadBytes(file.string() + ".damaged"), row.bytes);
    EXPECT_EQ(ReadBytes(file), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileQueueList, ::testing::ValuesIn(QueueListRows()),
                         [](const auto& info) { return info.param.id; });

// Ticket files: the header, then lines for a model with a text field T of three elements, a
// one-element number N and a structure R of two rows.
class HostileTicket : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltComponent();
        WriteBytes(dir_ / "Model.xml",
                   Description("<Field name='T' xsi:type='StringField' length='8' count='3' "
                               "defaultValue='d'/><Field name='N' xsi:type='ShortField' "
                               "length='2' defaultValue='5'/><Structure name='R' count='2'>"
                               "<Field name='V' xsi:type='LongField' length='4'/></Structure>"));
        ASSERT_TRUE(binding_.AttachModel(dir_ / "Model.xml", "1.0", &ticket_, nullptr));
    }

    // Writes the file, loads it into a record with its defaults, and returns what the record
    // then says in its text form (the lines after the header).
    std::string LoadLines(const std::string& lines, RecordingSink& rec) {
        binding_.Component()->GetDefaultData(binding_.RecordBuffer());
        WriteBytes(dir_ / "t.jt2", "Name=t\nDescription=\nModel=M\nVersion=1.0\n" + lines);
        EXPECT_TRUE(LoadTicket(dir_ / "t.jt2", ticket_, binding_, {}, rec.sink()));
        const auto text = TicketFileText(ticket_, binding_.Component(), rec.sink());
        return text ? text->substr(ticket_.HeaderText().size()) : "";
    }

    std::string Value(const std::string& lines, const std::string& field) {
        RecordingSink rec;
        const std::string text = "\n" + LoadLines(lines, rec);
        EXPECT_TRUE(rec.messages.empty());
        const std::size_t at = text.find("\n" + field + "=");
        if (at == std::string::npos) return "<absent>";
        const std::size_t start = at + field.size() + 2;
        return text.substr(start, text.find('\n', start) - start);
    }

    TempDir dir_;
    ModelBinding binding_;
    CJobTicket ticket_;
};

TEST_F(HostileTicket, FarIndexesWriteTheLastElement) {
    // An index is taken as 16 bits: 99999 and -1 lie beyond the three elements, 65536 wraps to 0.
    EXPECT_EQ(Value("T[99999]=far\n", "T[2]"), "far");
    EXPECT_EQ(Value("T[-1]=neg\n", "T[2]"), "neg");
    EXPECT_EQ(Value("T[65536]=wrap\n", "T[0]"), "wrap");
    EXPECT_EQ(Value("T[99999999999999999999999]=big\n", "T[2]"), "big");
    EXPECT_EQ(Value("N[99999]=7\n", "N"), "7");
    EXPECT_EQ(Value("R.V[-1]=3\n", "R.V[1]"), "3");
    // Without "=" the whole line is the value, and without "]" the index is 0.
    EXPECT_EQ(Value("T[1\n", "T[0]"), "T[1");
}

TEST_F(HostileTicket, LongLinesAndStrayBytes) {
    const std::string mega(1 << 20, 'x');
    // A megabyte value is cut to the element.
    EXPECT_EQ(Value("T[1]=" + mega + "\n", "T[1]"), "xxxxxxxx");
    // A megabyte key or bracket run names no field.
    EXPECT_EQ(Value(mega + "=1\nN=6\n", "N"), "6");
    EXPECT_EQ(Value(std::string(1 << 20, '[') + "\nN=6\n", "N"), "6");
    EXPECT_EQ(Value("T[" + mega + "]=x\n", "T[0]"), "x");
    // A zero byte ends the text; the last line needs no line feed.
    EXPECT_EQ(Value(Bytes({'T', '[', '0', ']', '=', 'a', 0, 'b', '\n'}) + "N=9", "T[0]"), "a");
    EXPECT_EQ(Value("N=9", "N"), "9");
    EXPECT_EQ(Value("N=99999999999999999999\n", "N"), "-1");
    EXPECT_EQ(Value("\r\n\r\n=\n[\n]\n[]=\n=[]\nN=\n", "N"), "5");
}

// The header's name never becomes a file name: the ticket goes back to the file it came from.
TEST_F(HostileTicket, HeaderWithAMegabyteNameIsSavedBackToItsOwnFile) {
    const std::string mega(1 << 20, 'n');
    WriteBytes(dir_ / "t.jt2", "Name=" + mega + "\nDescription=\nModel=M\nVersion=1.0\nN=8\n");
    RecordingSink rec;
    ASSERT_TRUE(LoadTicket(dir_ / "t.jt2", ticket_, binding_, {}, rec.sink()));
    EXPECT_EQ(ticket_.name, mega);
    ASSERT_TRUE(SaveTicket(ticket_, binding_, dir_ / "t.jt2", {}, rec.sink()));
    EXPECT_TRUE(ReadBytes(dir_ / "t.jt2").starts_with("Name=" + mega + "\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
    EXPECT_TRUE(rec.messages.empty());
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// Something else where one of the program's files belongs: a folder, a FIFO without a writer
// (it would hold an open forever) or a link to /dev/zero (it never ends). Reading it is a
// failure told once, never a hang or an abnormal end.
TEST(NotAFileWhereAFileBelongs, QueueListSettingsDescriptionAndTicket) {
    RegisterBuiltComponent();
    const std::vector<std::pair<const char*, void (*)(const fs::path&)>> kinds = {
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        TempDir dir;
        for (const char* name : {"Ferrule.que", "Ferrule.ini", "Model.xml", "t.jt2"})
            make(dir / name);

        RecordingSink queues;
        const QueueListLoad list = LoadQueueList(dir / "Ferrule.que", queues.sink());
        EXPECT_EQ(list.state, QueueListState::Unreadable);
        EXPECT_TRUE(list.queues.empty());
        ASSERT_EQ(queues.messages.size(), 1u);
        EXPECT_NE(queues.messages[0].second.find("not a file"), std::string::npos)
            << queues.messages[0].second;
        const WindowSettings s = LoadWindowSettings(dir / "Ferrule.ini", {});
        EXPECT_EQ(s.queueNameColumnSize, 102);
        // What cannot be read is never saved over: each stays as it was.
        EXPECT_FALSE(SaveQueueList(dir / "Ferrule.que", {}, queues.sink()));
        EXPECT_NE(SaveWindowSettings(dir / "Ferrule.ini", s), "");
        EXPECT_FALSE(fs::is_regular_file(dir / "Ferrule.que"));
        EXPECT_FALSE(fs::is_regular_file(dir / "Ferrule.ini"));

        ModelBinding binding;
        CJobTicket ticket;
        RecordingSink model;
        EXPECT_FALSE(binding.AttachModel(dir / "Model.xml", "1.0", &ticket, model.sink()));
        ASSERT_EQ(model.messages.size(), 1u);
        EXPECT_NE(model.messages[0].second.find("not a file"), std::string::npos)
            << model.messages[0].second;

        WriteBytes(dir / "M.xml",
                   Description("<Field name='N' xsi:type='ShortField' length='2'/>"));
        ASSERT_TRUE(binding.AttachModel(dir / "M.xml", "1.0", &ticket, nullptr));
        ticket.name = "before";
        RecordingSink load;
        EXPECT_FALSE(LoadTicket(dir / "t.jt2", ticket, binding, {}, load.sink()));
        ASSERT_EQ(load.messages.size(), 1u);
        EXPECT_NE(load.messages[0].second.find("not a file"), std::string::npos)
            << load.messages[0].second;
        EXPECT_EQ(ticket.name, "before");
        EXPECT_TRUE(ListTicketRows(dir.path(), "M", "1.0", load.sink()).empty());

        // The failed saves left no temporary file behind.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A description with line breaks (from a script, say) must not push the header's Model and
// Version lines out of place, or the saved ticket would never be listed again.
TEST(TicketHeader, LineBreaksInAValueStayOnItsLine) {
    RegisterBuiltComponent();
    TempDir dir;
    WriteBytes(dir / "M.xml", Description("<Field name='N' xsi:type='ShortField' length='2'/>"));
    ModelBinding binding;
    CJobTicket ticket;
    ASSERT_TRUE(binding.AttachModel(dir / "M.xml", "1.0", &ticket, nullptr));
    ticket.name = "Weekly";
    ticket.description = "two\nlines\r\nand Model=X";
    ticket.model = "M";
    ticket.version = "1.0";
    const fs::path ticketFolder = dir / "JobTickets" / "M";
    RecordingSink rec;
    ASSERT_TRUE(SaveTicket(ticket, binding, ticketFolder / "Weekly.jt2", {}, rec.sink()));
    const std::vector<TicketRow> rows = ListTicketRows(ticketFolder, "M", "1.0", rec.sink());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Weekly");
    EXPECT_EQ(rows[0].description, "two lines  and Model=X");
    EXPECT_TRUE(rec.messages.empty());
}

}  // namespace
}  // namespace quillon::test
