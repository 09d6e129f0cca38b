/*
 * Tests how a command set becomes the text sent before and after a print file, and the
 * command-line tool that renders the same text. WriteFileFields and WriteSenderAddress first store
 * the file's name and size and the sender's address in the record. RenderFileCommands then renders
 * each command's selected format into a header (PositionStart) or a trailer. The CLI tests run the
 * built binary through popen, compare its output with a direct call sequence like the driver's,
 * and check queues, tickets and bad arguments.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BuiltComponent.h"
#include "TestRecord.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"
#include "core/platform/HostIdentity.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using namespace armat;
using test::TestRecord;

// The three JT fields are the ones WriteFileFields and WriteSenderAddress fill. Rows is a
// three-row structure whose rows all start marked, with tray 1.
const char* kFields = R"(<Field name="JTFileName" xsi:type="StringField" length="64"/>)"
                      R"(<Field name="JTDataSize" xsi:type="LongField" length="4"/>)"
                      R"(<Field name="JTIPAddress" xsi:type="StringField" length="16"/>)"
                      R"(<Field name="Mode" xsi:type="ByteField" length="1" defaultValue="0"/>)"
                      R"(<Structure name="Rows" count="3">)"
                      R"(<Field name="linemark" xsi:type="ByteField" length="1" defaultValue="1"/>)"
                      R"(<Field name="Tray" xsi:type="ByteField" length="1" defaultValue="1"/>)"
                      R"(<Field name="Page" xsi:type="ShortField" length="2" defaultValue="0"/>)"
                      R"(</Structure>)";

// Owns a fresh directory under /tmp for one test and removes it, with all its contents, when the
// test ends; errors during removal are ignored.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/quillon-commands-XXXXXX";
        // mkdtemp fills in the X characters in place, which is why the template is a writable
        // array and not a literal pointer.
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    // Creates missing parent directories first, so names such as "in/report.pdf" work. The
    // temporary stream is flushed and closed at the end of its statement, before the path is
    // returned.
    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    fs::path path_;
};

// PositionStart formats go to the header and the others to the trailer, each keeping document
// order. Skipped fails its condition and Empty renders nothing, so neither takes part. Because A,
// in the trailer, was the first command rendered, B gets the "\r\n" prefix at the start of the
// header. The header ends in a lone "\n" from HeaderLineFeed::Always.
TEST(FileCommands, HeaderAndTrailerInCommandOrder) {
    TestRecord r(kFields, R"(
        <Skipped><Condition Key="Mode" rel="==" Value="1"><Format PositionStart="true" Description="never"/></Condition></Skipped>
        <A><Format Description="trailer 1"/></A>
        <B><Format PositionStart="true" Description="head %JTFileName%"/></B>
        <Empty><Format PositionStart="true" Description=""/></Empty>
        <C><Format Description="trailer 2"/></C>
        <D><Format PositionStart="true" Description="size %JTDataSize%"/></D>)");
    CJTCommandSet set(r.Document(), "m.xml", "1.0");
    TempDir dir;
    // The file holds 10 bytes, which become %JTDataSize%, and its name without the directory
    // becomes %JTFileName%.
    ASSERT_TRUE(WriteFileFields(r.Component(), dir.Write("in/report.pdf", "%PDF-12345").string()));
    const FileCommands out = RenderFileCommands(set, r.Component(), HeaderLineFeed::Always);
    ASSERT_TRUE(out.Ok()) << out.error;
    // The first command with a format starts without a line break, even one in the trailer.
    EXPECT_EQ(out.trailer, "trailer 1\r\ntrailer 2");
    EXPECT_EQ(out.header, "\r\nhead report.pdf\r\nsize 10\n");
}

// With no header commands, Always still gives a lone "\n" while WhenNotEmpty gives nothing.
// WhenNotEmpty adds the "\n" only after a non-empty header.
TEST(FileCommands, HeaderLineFeedRules) {
    TestRecord r(kFields, R"(<T><Format Description="after"/></T>)");
    CJTCommandSet set(r.Document(), "m.xml", "1.0");
    EXPECT_EQ(RenderFileCommands(set, r.Component(), HeaderLineFeed::Always).header, "\n");
    EXPECT_EQ(RenderFileCommands(set, r.Component(), HeaderLineFeed::WhenNotEmpty).header, "");

    TestRecord h(kFields, R"(<H><Format PositionStart="true" Description="x"/></H>)");
    CJTCommandSet hs(h.Document(), "m.xml", "1.0");
    EXPECT_EQ(RenderFileCommands(hs, h.Component(), HeaderLineFeed::WhenNotEmpty).header, "x\n");
}

// Pages 1, 2 and 3 sort descending to 3, 2, 1. The rows differ only in Page, so all three join one
// group with ",". The sort and the group change the rows during rendering, but RenderFileCommands
// must leave the record's bytes as they were, so the next file renders the same text.
TEST(FileCommands, RecordIsTheSameAfterSortingAndGrouping) {
    TestRecord r(kFields,
                 R"(<M><Format PositionStart="true" SortBy="Rows.Page" SortType="descending"
        GroupBy="Rows.Page" GroupSeparator="," Description="P%loop Rows%[%Rows.Page%]%endloop%"/></M>)");
    for (std::uint16_t i = 0; i < 3; ++i)
        r.Set("Rows.Page", i, Variant::I2(static_cast<std::int16_t>(i + 1)));
    const std::vector<std::uint8_t> before = r.Bytes();
    CJTCommandSet set(r.Document(), "m.xml", "1.0");
    const FileCommands out = RenderFileCommands(set, r.Component(), HeaderLineFeed::Always);
    EXPECT_EQ(out.header, "P[3,2,1]\n");
    EXPECT_EQ(r.Bytes(), before);
    // And again for the next file of the run: the same record gives the same text.
    EXPECT_EQ(RenderFileCommands(set, r.Component(), HeaderLineFeed::Always).header, "P[3,2,1]\n");
}

// A file that cannot be found makes WriteFileFields fail and leaves JTFileName empty. For an
// existing file it stores the name alone, spaces kept, and the size in bytes.
TEST(FileCommands, FileFieldsAndSenderAddress) {
    TestRecord r(kFields);
    TempDir dir;
    EXPECT_FALSE(WriteFileFields(r.Component(), (dir.Path() / "missing.pdf").string()));
    EXPECT_EQ(r.Get("JTFileName").bstrVal, u"");
    EXPECT_TRUE(
        WriteFileFields(r.Component(), dir.Write("a b.tif", std::string(5000, 'x')).string()));
    EXPECT_EQ(r.Get("JTFileName").bstrVal, u"a b.tif");
    EXPECT_EQ(r.Get("JTDataSize").lVal, 5000);
    WriteSenderAddress(r.Component(), "10.1.2.3");
    EXPECT_EQ(r.Get("JTIPAddress").bstrVal, u"10.1.2.3");

    // A record without these fields is left alone, and no file needs to be opened.
    TestRecord bare(R"(<Field name="X" xsi:type="ByteField" length="1"/>)");
    // True for a record without these fields, even though the file is missing.
    EXPECT_TRUE(WriteFileFields(bare.Component(), (dir.Path() / "missing.pdf").string()));
    WriteSenderAddress(bare.Component(), "10.1.2.3");
}

// --- quillon-cli render ------------------------------------------------------------------

const char* kTicket =
    "Name=Duplex stapled\nDescription=for the tests\nModel=Nimbar 9\nVersion=3.0\n"
    "JTCopies=3\nJTDuplex=1\nJTStaple=1\nJTUserName=ops\nJTCollate=0\n"
    "MediaTray.Tray[0]=1\nMediaTray.Tray[1]=2\nMediaTray.Tray[2]=3\nMediaTray.Tray[3]=4\n"
    "MediaTray.Type[1]=Glossy\nMediaTray.Weight[1]=120\nMediaTray.Type[3]=bond\n"
    "PageException.linemark[0]=1\nPageException.FromPage[0]=1\nPageException.ToPage[0]=1\n"
    "PageException.Tray[0]=2\nPageException.Duplex[0]=1\n"
    "PageException.linemark[1]=1\nPageException.FromPage[1]=5\nPageException.ToPage[1]=8\n"
    "PageException.Tray[1]=3\nPageException.Duplex[1]=2\n";

// status stays -1 when the process could not be started or did not exit normally.
struct CliRun {
    int status = -1;
    std::string out;
};

// The binary's path is single-quoted so directories with spaces survive the shell. args is pasted
// in unquoted, so callers quote their own paths and may add redirections such as 2>&1. Only stdout
// is captured.
CliRun RunCli(const std::string& args) {
    CliRun run;
    const std::string cmd = std::string("'") + QUILLON_BIN_DIR + "/quillon-cli' " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        run.out.append(buf, n);
    const int st = pclose(p);
    // pclose returns the wait status, and WEXITSTATUS is meaningful only when WIFEXITED holds.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
}

// What a submission with this ticket renders for the file, through the driver's core calls.
FileCommands RenderAsTheDriverDoes(const fs::path& ticketFile, const fs::path& file,
                                   HeaderLineFeed rule) {
    // The component is registered before the model is attached, and the ticket is loaded into the
    // attached record. The sender address and file fields are written next, so they are in the
    // record when the commands are rendered. If the set fails to load, an empty FileCommands is
    // returned.
    test::RegisterBuiltComponent();
    const fs::path model = fs::path(QUILLON_BIN_DIR) / "Models" / "Nimbar 9.xml";
    ModelBinding binding;
    CJobTicket ticket;
    EXPECT_TRUE(binding.AttachModel(model, "3.0", &ticket, nullptr));
    EXPECT_TRUE(LoadTicket(ticketFile, ticket, binding, {}, nullptr));
    WriteSenderAddress(binding.Component(), OwnIPv4Address());
    auto set = CJTCommandSet::Load(model.string(), "3.0", nullptr);
    EXPECT_TRUE(set);
    EXPECT_TRUE(WriteFileFields(binding.Component(), file.string()));
    return set ? RenderFileCommands(*set, binding.Component(), rule) : FileCommands{};
}

// Renders the header, then the trailer, with the model in the build tree. It then checks that the
// direct call sequence gives identical text and that --folder-style leaves the header unchanged.
// SIZE=1009 is the file's length: the 9 bytes of "%PDF-1.4\n" plus 1000.
TEST(RenderCli, ShippedModelGivesAReadableJobHeader) {
    TempDir dir;
    const fs::path ticket = dir.Write("tickets/Duplex stapled.jt2", kTicket);
    const fs::path file = dir.Write("out/report.pdf", "%PDF-1.4\n" + std::string(1000, 'x'));
    const std::string model = std::string("'") + QUILLON_BIN_DIR + "/Models/Nimbar 9.xml'";
    const std::string common = "render --model-file " + model + " --version 3.0 --ticket-file '" +
                               ticket.string() + "' --file '" + file.string() + "'";

    const CliRun header = RunCli(common);
    ASSERT_EQ(header.status, 0);
    // The header ends in a lone "\n", as under the Always rule, which is why the direct calls use
    // HeaderLineFeed::Always.
    const std::string expected =
        "\x1b%-12345X@PJL JOB NAME=\"report.pdf\"\r\n"
        "@PJL COMMENT SIZE=1009 FROM " +
        OwnIPv4Address() +
        "\r\n"
        "@PJL SET USERNAME=\"ops\"\r\n"
        "@PJL SET COPIES=3\r\n"
        "@PJL SET COLLATE=OFF\r\n"
        "@PJL SET DUPLEX=ON\r\n"
        "@PJL SET BINDING=LONGEDGE\r\n"
        "@PJL SET PAPER=A4\r\n@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET RESOLUTION=600\r\n"
        "@PJL SET RENDERMODE=COLOR\r\n"
        "@PJL SET MEDIASOURCE=AUTO\r\n@PJL SET OUTBIN=UPPER\r\n"
        "@PJL SET STAPLE=TOPLEFT\r\n"
        "@PJL COMMENT MEDIA BY TRAY\r\n"
        "@PJL COMMENT TRAY=4 SIZE=\"A4\" TYPE=\"bond\" WEIGHT=80 COLOR=\"White\"\r\n"
        "@PJL COMMENT TRAY=2 SIZE=\"A4\" TYPE=\"Glossy\" WEIGHT=120 COLOR=\"White\"\r\n"
        // The exchange sort moved tray 3 ahead of tray 1, which holds the same media.
        "@PJL COMMENT TRAY=3+1 SIZE=\"A4\" TYPE=\"Plain\" WEIGHT=80 COLOR=\"White\"\r\n"
        "@PJL SET PAGEEXCEPTIONS=\"P1-1 T2 SIMPLEX;P5-8 T3 DUPLEX\"\r\n"
        "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
    EXPECT_EQ(header.out, expected);

    const CliRun trailer = RunCli(common + " --part trailer");
    ASSERT_EQ(trailer.status, 0);
    // The trailer starts with "\r\n" because its first command was not the first one rendered.
    EXPECT_EQ(trailer.out, "\r\n\x1b%-12345X@PJL EOJ NAME=\"report.pdf\"\r\n\x1b%-12345X");

    const FileCommands core = RenderAsTheDriverDoes(ticket, file, HeaderLineFeed::Always);
    EXPECT_EQ(core.header, header.out);
    EXPECT_EQ(core.trailer, trailer.out);
    EXPECT_EQ(RunCli(common + " --folder-style").out, header.out);
}

// Sets up two folder queues in a user directory made for this test: one with no ticket, and one
// bound to ticket T. T is written under the model's name and sets seven copies.
TEST(RenderCli, QueueTicketAndErrors) {
    TempDir dir;
    const std::string globals = std::string("--install-dir '") + QUILLON_BIN_DIR +
                                "' --user-dir '" + dir.Path().string() + "' ";
    ASSERT_EQ(
        RunCli(globals + "queue add Plain --type folder --folder /tmp --model 'Tessel 2' 2>&1")
            .status,
        0);
    dir.Write("JobTickets/Nimbar 9/T.jt2",
              "Name=T\nDescription=\nModel=Nimbar 9\nVersion=3.0\nJTCopies=7\n");
    ASSERT_EQ(RunCli(globals +
                     "queue add Nimbar --type folder --folder /tmp --model 'Nimbar 9' --ticket T")
                  .status,
              0);

    // A queue without a ticket is refused, as send refuses it; the model's defaults are
    // rendered from the description itself.
    const CliRun plain = RunCli(globals + "render Plain 2>&1");
    // render refuses the ticketless queue with status 1, and send prints exactly the same message.
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.out.find("The queue \"Plain\" has no job ticket"), std::string::npos)
        << plain.out;
    const CliRun send = RunCli(globals + "send Plain /etc/hostname 2>&1");
    EXPECT_EQ(send.status, 1);
    EXPECT_EQ(send.out, plain.out);
    // Rendering straight from a model file with no ticket uses the description's defaults. This
    // model's output is checked by its first 16 bytes and one line of its settings.
    const CliRun defaults = RunCli("render --model-file '" + std::string(QUILLON_BIN_DIR) +
                                   "/Models/Tessel 2.xml' --version 1.0");
    EXPECT_EQ(defaults.status, 0);
    EXPECT_EQ(defaults.out.substr(0, 16), "%!PS-Adobe-3.0\r\n");
    EXPECT_NE(defaults.out.find("/NumCopies 1 /Duplex true /Tumble false"), std::string::npos)
        << defaults.out;

    const CliRun queued = RunCli(globals + "render Nimbar");
    EXPECT_EQ(queued.status, 0);
    EXPECT_NE(queued.out.find("@PJL SET COPIES=7\r\n"), std::string::npos) << queued.out;

    // Each misuse must give a non-zero status: an unknown queue, a missing ticket, a missing file,
    // no queue at all, and an unknown part. stderr is discarded.
    EXPECT_NE(RunCli(globals + "render Nope 2>/dev/null").status, 0);
    EXPECT_NE(RunCli(globals + "render Nimbar --ticket Missing 2>/dev/null").status, 0);
    EXPECT_NE(RunCli(globals + "render Nimbar --file /nonexistent/x.pdf 2>/dev/null").status, 0);
    EXPECT_NE(RunCli(globals + "render 2>/dev/null").status, 0);
    EXPECT_NE(RunCli(globals + "render Nimbar --part middle 2>/dev/null").status, 0);
}

}  // namespace
}  // namespace quillon
