// Tickets through the component, created by class id from this build.
#include <cerrno>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "armat/Text.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileRead.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::test {
namespace {

const fs::path kNimbar = kShippedModels / "Nimbar 9.xml";

// Each test gets a fresh temporary user folder with a JobTickets root and the shipped models. Once
// attached, ticket_.data points into the record that binding_ holds.
class TicketFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The component is registered first so that AttachModel can create it by class id.
        RegisterBuiltComponent();
        folders_.userFolder = dir_.path();
        folders_.ticketRoot = dir_ / "JobTickets";
        folders_.modelsFolder = kShippedModels;
        // Only the root is made here; the per-model folder under it appears through saving.
        fs::create_directories(folders_.ticketRoot);
    }

    void Attach(const std::string& version = "3.0") {
        // A failing ASSERT in a helper ends only the helper, not the calling test. The first
        // recorded message is printed to show why the attach failed.
        ASSERT_TRUE(binding_.AttachModel(kNimbar, version, &ticket_, rec_.sink()))
            << (rec_.messages.empty() ? "" : rec_.messages[0].second);
    }

    void Set(const char* field, const char* value) {
        // Element index 0, with the UTF-8 value converted to UTF-16 for the component; any result
        // but S_OK fails the test.
        ASSERT_EQ(binding_.Component()->put_FieldValue(
                      armat::Bstr(field), 0, armat::Variant::Str(armat::Utf8ToUtf16(value))),
                  armat::S_OK);
    }

    // Relies on ticketFolder_, which Save sets or a test sets by hand before reading.
    std::string FileText() { return ReadBytes(ticketFolder_ / (ticket_.name + ".jt2")); }

    // Saves ticket_ as a new ticket is saved: to <ticket root>/<model>/<name>.jt2.
    bool Save(const TicketEditorHooks& hooks, const MessageSink& sink) {
        const PathResult file = NewTicketFile(folders_, ticket_.model, ticket_.name);
        EXPECT_TRUE(file) << file.error;
        // Kept so that FileText, LoadTicket and the listing can find the saved file.
        ticketFolder_ = file.path.parent_path();
        // A refused path short-circuits, so SaveTicket is never called with it.
        return file && SaveTicket(ticket_, binding_, file.path, hooks, sink);
    }

    TempDir dir_;
    Folders folders_;
    ModelBinding binding_;
    CJobTicket ticket_;
    RecordingSink rec_;
    fs::path ticketFolder_;
};

TEST_F(TicketFiles, AttachModelLaysOutTheRecordWithDefaults) {
    int attached = 0;
    binding_.onAttached = [&] { ++attached; };
    Attach();
    EXPECT_EQ(attached, 1);
    EXPECT_GT(binding_.RecordSize(), 0);
    // The ticket points at the binding's record buffer rather than holding a copy, so the address
    // and size match.
    EXPECT_EQ(ticket_.data, binding_.RecordBuffer());
    EXPECT_EQ(ticket_.dataSize, binding_.RecordSize());
    EXPECT_EQ(binding_.Sniffers().Entries().size(), 2u);
    const auto text = TicketFileText(ticket_, binding_.Component(), rec_.sink());
    ASSERT_TRUE(text);
    // The header comes first in the fixed order Name, Description, Model, Version, defaulting to
    // noname and an empty description. Field values follow as name=value lines, with indexed
    // fields written as Name[index].
    EXPECT_TRUE(text->starts_with("Name=noname\nDescription=\nModel=Nimbar 9\nVersion=3.0\n"))
        << text->substr(0, 80);
    EXPECT_NE(text->find("\nJTCopies=1\n"), std::string::npos);
    EXPECT_NE(text->find("\nMediaTray.Size[3]=A4\n"), std::string::npos);

    // Detaching clears the ticket's pointer, the component and the sniffer list together.
    binding_.DetachModel(&ticket_);
    EXPECT_EQ(ticket_.data, nullptr);
    EXPECT_EQ(binding_.Component(), nullptr);
    EXPECT_TRUE(binding_.Sniffers().Entries().empty());
    EXPECT_TRUE(rec_.messages.empty());
}

TEST_F(TicketFiles, AttachModelFailures) {
    // A version that the model lacks fails without a message and leaves no record buffer.
    EXPECT_FALSE(binding_.AttachModel(kNimbar, "9.0", &ticket_, rec_.sink()));
    EXPECT_TRUE(rec_.messages.empty());  // a version without a record is silent
    EXPECT_EQ(binding_.RecordBuffer(), nullptr);
    EXPECT_EQ(ticket_.data, nullptr);

    // A missing model file fails with one message that names the file.
    EXPECT_FALSE(binding_.AttachModel(dir_ / "missing.xml", "3.0", &ticket_, rec_.sink()));
    ASSERT_EQ(rec_.messages.size(), 1u);
    EXPECT_NE(rec_.messages[0].second.find("missing.xml"), std::string::npos);
    EXPECT_EQ(binding_.Component(), nullptr);
}

TEST_F(TicketFiles, ActivationFailureShowsItsMessage) {
    const std::string registry = std::getenv("ARMAT_REGISTRY");
    // The registry entry for the armature class id points at a library that does not exist, so
    // instance creation fails while the model file is fine.
    WriteBytes(dir_ / "registry", "[CLSID\\" + armat::GuidToString(armat::CLSID_Armature) +
                                      "\\InprocServer32]\n@=" + (dir_ / "none.so").string() + "\n");
    ::setenv("ARMAT_REGISTRY", (dir_ / "registry").c_str(), 1);
    // The result is kept and the variable restored right after, before any assertion. A failing
    // ASSERT returns early and would otherwise leave the bad registry for later tests.
    const bool attached = binding_.AttachModel(kNimbar, "3.0", &ticket_, rec_.sink());
    ::setenv("ARMAT_REGISTRY", registry.c_str(), 1);
    EXPECT_FALSE(attached);
    ASSERT_EQ(rec_.messages.size(), 1u);
    EXPECT_EQ(rec_.messages[0].second, "Error while creating Armat Instance !");
}

TEST_F(TicketFiles, SaveWritesHeaderThenRecordAndReplacesTheFile) {
    Attach();
    ticket_.name = "A4 duplex";
    // The model name differs from the attached model: the folder and the header follow
    // ticket_.model.
    ticket_.model = "M1";
    Set("JTCopies", "3");
    int commits = 0, cleared = 0;
    // On a successful save the first and third hooks each run once; the second is left null.
    const TicketEditorHooks hooks{[&] { ++commits; }, nullptr, [&] { ++cleared; }};
    ASSERT_TRUE(Save(hooks, rec_.sink()));
    EXPECT_TRUE(fs::exists(folders_.ticketRoot / "M1" / "A4 duplex.jt2"));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(cleared, 1);
    std::string text = FileText();
    EXPECT_TRUE(text.starts_with("Name=A4 duplex\nDescription=\nModel=M1\nVersion=3.0\n"))
        << text.substr(0, 80);
    EXPECT_NE(text.find("\nJTCopies=3\n"), std::string::npos);

    // A second save replaces the file in place: one header, and only one file in the folder, so
    // nothing is left beside it.
    ASSERT_TRUE(Save(hooks, rec_.sink()));
    text = FileText();
    EXPECT_EQ(text.find("Name="), 0u);
    EXPECT_EQ(text.find("\nName="), std::string::npos);  // one header
    EXPECT_EQ(std::distance(fs::directory_iterator(ticketFolder_), fs::directory_iterator()), 1);
    EXPECT_TRUE(rec_.messages.empty());
}

TEST_F(TicketFiles, LoadTicketReadsHeaderAndValuesOverTheRecord) {
    Attach();
    ticket_.name = "Proof";
    ticket_.description = "one copy";
    Set("JTCopies", "7");
    Set("JTJobName", "Annual report");
    ASSERT_TRUE(Save({}, rec_.sink()));
    // Back to the defaults, then the ticket's values again; the header gives the name.
    ASSERT_EQ(binding_.Component()->GetDefaultData(binding_.RecordBuffer()), armat::S_OK);
    fs::rename(ticketFolder_ / "Proof.jt2", ticketFolder_ / "Renamed.jt2");
    CJobTicket loaded;
    int refreshed = 0;
    const TicketEditorHooks hooks{nullptr, [&] { ++refreshed; }, nullptr};
    ASSERT_TRUE(LoadTicket(ticketFolder_ / "Renamed.jt2", loaded, binding_, hooks, rec_.sink()));
    EXPECT_EQ(loaded.name, "Proof");
    EXPECT_EQ(loaded.description, "one copy");
    EXPECT_EQ(loaded.data, binding_.RecordBuffer());
    // The second hook runs once after a successful load.
    EXPECT_EQ(refreshed, 1);
    const auto text = TicketFileText(loaded, binding_.Component(), rec_.sink());
    EXPECT_NE(text->find("\nJTCopies=7\n"), std::string::npos);
    EXPECT_NE(text->find("\nJTJobName=Annual report\n"), std::string::npos);

    CJobTicket untouched;
    // A missing file fails and leaves the ticket as it was, still named noname.
    EXPECT_FALSE(LoadTicket(ticketFolder_ / "Absent.jt2", untouched, binding_, hooks, rec_.sink()));
    EXPECT_EQ(untouched.name, "noname");
    // A file whose header has no name is not a ticket.
    WriteBytes(ticketFolder_ / "NoName.jt2", "Description=x\n");
    CJobTicket nameless{"", "", "", "", 0, nullptr};
    EXPECT_FALSE(LoadTicket(ticketFolder_ / "NoName.jt2", nameless, binding_, hooks, rec_.sink()));
    // Neither failed load ran the hook, and none of the loads produced a message.
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(rec_.messages.empty());
}

TEST_F(TicketFiles, FailedSaveKeepsTheEarlierTicketWhole) {
    Attach();
    ticket_.name = "Keep";
    ASSERT_TRUE(Save({}, rec_.sink()));
    const std::string earlier = FileText();
    ticket_.description = "changed";
    // With the write fault set to 0 and then to 10, the save fails each time. The file keeps its
    // earlier bytes, one message names it, and no second file appears.
    for (std::size_t n : {std::size_t{0}, std::size_t{10}}) {
        RecordingSink rec;
        {
            // The inner block ends the fault before FileText reads the file back.
            ScopedWriteFault fault(n, ENOSPC);
            EXPECT_FALSE(Save({}, rec.sink()));
        }
        EXPECT_EQ(FileText(), earlier);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_NE(rec.messages[0].second.find("Keep.jt2"), std::string::npos);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(ticketFolder_), fs::directory_iterator()), 1);
}

// Tests run as root, where mode 000 still reads: the read error is injected.
TEST_F(TicketFiles, UnreadableTicketIsSaidAndNeverSavedOver) {
    Attach();
    ticket_.name = "Kept";
    Set("JTCopies", "7");
    ASSERT_TRUE(Save({}, rec_.sink()));
    const std::string earlier = FileText();
    const fs::path file = ticketFolder_ / "Kept.jt2";
    // Lasts to the end of the test, covering the load, the listing and the save below.
    const ScopedReadFault fault(file, EACCES);

    RecordingSink load;
    CJobTicket other{"other", "", "", "", 0, nullptr};
    // Fails with one message carrying the strerror text of EACCES, and leaves other unchanged.
    EXPECT_FALSE(LoadTicket(file, other, binding_, {}, load.sink()));
    EXPECT_EQ(other.name, "other");
    ASSERT_EQ(load.messages.size(), 1u);
    EXPECT_EQ(load.messages[0].second,
              "The job ticket " + file.string() + " cannot be read: Permission denied.");
    // Listing says so too, and lists nothing for the file.
    RecordingSink list;
    // The listing skips the unreadable file but still reports it once.
    EXPECT_TRUE(ListTicketRows(ticketFolder_, ticket_.model, ticket_.version, list.sink()).empty());
    EXPECT_EQ(list.messages.size(), 1u);

    RecordingSink save;
    Set("JTCopies", "1");
    // An existing file that cannot be read is not saved over. The message says "not saved" with
    // the reason, and the earlier bytes stay.
    EXPECT_FALSE(Save({}, save.sink()));
    ASSERT_EQ(save.messages.size(), 1u);
    EXPECT_NE(save.messages[0].second.find("not saved"), std::string::npos);
    EXPECT_NE(save.messages[0].second.find("Permission denied"), std::string::npos);
    EXPECT_EQ(FileText(), earlier);
}

// A ticket written on the old platform: single-byte text in the header and in the values.
TEST_F(TicketFiles, SingleByteTicketKeepsItsAccentedTexts) {
    Attach();
    // Set by hand, since no Save runs here to set it.
    ticketFolder_ = folders_.ticketRoot / "Nimbar 9";
    // Bytes above 0x7F here are single-byte text, not valid UTF-8 sequences.
    WriteBytes(ticketFolder_ / "Old.jt2",
               "Name=Re\xE7u \x80\nDescription=Caf\xE9\nModel=Nimbar 9\nVersion=3.0\n"
               "JTJobName=Ann\xE9\x65\n");
    CJobTicket loaded;
    ASSERT_TRUE(LoadTicket(ticketFolder_ / "Old.jt2", loaded, binding_, {}, rec_.sink()));
    // The loaded texts are expected in UTF-8. The field value and the listed name go through the
    // same conversion.
    EXPECT_EQ(loaded.name, "Re\xC3\xA7u \xE2\x82\xAC");
    EXPECT_EQ(loaded.description, "Caf\xC3\xA9");
    const auto text = TicketFileText(loaded, binding_.Component(), rec_.sink());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\nJTJobName=Ann\xC3\xA9\x65\n"), std::string::npos);
    const auto rows = ListTicketRows(ticketFolder_, "Nimbar 9", "3.0", rec_.sink());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Re\xC3\xA7u \xE2\x82\xAC");
    EXPECT_TRUE(rec_.messages.empty());
}

TEST_F(TicketFiles, NamesThatLeaveTheFolderAreRefused) {
    // Each pair would place the file outside <root>/<model>: "..", a slash in either part, an
    // empty model, or a name of "." or "..". Each one fails with a non-empty error.
    const std::pair<const char*, const char*> refused[] = {{"..", "T"}, {"a/b", "T"}, {"", "T"},
                                                           {"M", ".."}, {"M", "."},   {"M", "x/y"}};
    for (const auto& [model, name] : refused) {
        const PathResult file = NewTicketFile(folders_, model, name);
        EXPECT_FALSE(file) << model << " " << name;
        EXPECT_FALSE(file.error.empty()) << model << " " << name;
    }
    // An accepted pair gives <root>/<model>/<name>.jt2.
    EXPECT_EQ(NewTicketFile(folders_, "M", "T").path, folders_.ticketRoot / "M" / "T.jt2");
}

}  // namespace
}  // namespace quillon::test
