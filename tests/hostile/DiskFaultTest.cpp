// A disk that fills up while the program saves: the queue list, the window settings and a job
// ticket each fail after N bytes, for N from nothing to all but the last byte. The earlier file
// stays byte for byte, no temporary file is left behind, and the failure is told exactly once.
// Folders that cannot be created, because a regular file is in the way, give a clear message.
#include <signal.h>
#include <sys/resource.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "armat/Text.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/Folders.h"
#include "core/platform/Settings.h"
#include "core/queues/QueueListFile.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::test {
namespace {

using armat::Bstr;

// Every write of this process, the component's included, fails once a file would grow past
// limit bytes, as on a full disk (EFBIG in place of ENOSPC).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

// The byte counts after which a write of total bytes fails: none, one, a few, the middle, all
// but one.
std::vector<std::size_t> FailurePoints(std::size_t total, std::vector<std::size_t> more = {}) {
    std::set<std::size_t> points = {0, 1, 7, total / 2, total - 1};
    for (std::size_t m : more)
        if (m < total) points.insert(m);
    return {points.begin(), points.end()};
}

std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<CPrintQueue> Queues(const std::string& tag, int n) {
    std::vector<CPrintQueue> queues;
    for (int i = 0; i < n; ++i) {
        CPrintQueue q;
        q.name = tag + " queue " + std::to_string(i);
        q.type = kQueueLpr;
        q.port = 515;
        q.queueOrFolder = "lp" + std::to_string(i);
        q.ipAddress = 0x0A000001u + static_cast<std::uint32_t>(i);
        q.model = "Nimbar 9";
        q.version = "3.0";
        q.description = std::string(300, 'd');  // long enough for the 16-bit length form
        queues.push_back(q);
    }
    return queues;
}

TEST(DiskFault, QueueListKeepsTheEarlierFile) {
    TempDir dir;
    const fs::path file = dir / "Queues" / "Ferrule.que";
    fs::create_directories(file.parent_path());
    RecordingSink first;
    ASSERT_TRUE(SaveQueueList(file, Queues("old", 2), first.sink()));
    const std::string earlier = ReadBytes(file);
    const std::set<std::string> names = FileNames(file.parent_path());

    const std::vector<CPrintQueue> next = Queues("new", 5);
    const std::size_t total = WriteQueueList(next).size();
    for (std::size_t n : FailurePoints(total)) {
        SCOPED_TRACE("fails after " + std::to_string(n) + " of " + std::to_string(total));
        RecordingSink rec;
        {
            ScopedWriteFault fault(n);
            EXPECT_FALSE(SaveQueueList(file, next, rec.sink()));
        }
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
        EXPECT_NE(rec.messages[0].second.find("No space left on device"), std::string::npos)
            << rec.messages[0].second;
        EXPECT_EQ(ReadBytes(file), earlier);
        EXPECT_EQ(FileNames(file.parent_path()), names);
    }
    RecordingSink rec;
    ScopedWriteFault fault(total);  // exactly enough room
    EXPECT_TRUE(SaveQueueList(file, next, rec.sink()));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(ReadBytes(file), WriteQueueList(next));
}

TEST(DiskFault, WindowSettingsKeepTheEarlierFile) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.ini";
    // A file of the user's with other sections that the save must carry over.
    WriteBytes(file, "[Other]\nKey=Value\n\n[Ferrule]\nLeft=10\nTop=20\n");
    WindowSettings s;
    ASSERT_EQ(SaveWindowSettings(file, s), "");
    const std::string earlier = ReadBytes(file);
    const std::set<std::string> names = FileNames(dir.path());

    s.left = 1234;
    s.currentQueue = 99;
    // The size of what would be written: save once to a copy.
    fs::copy_file(file, dir / "probe.ini");
    ASSERT_EQ(SaveWindowSettings(dir / "probe.ini", s), "");
    const std::size_t total = ReadBytes(dir / "probe.ini").size();
    fs::remove(dir / "probe.ini");
    for (std::size_t n : FailurePoints(total)) {
        SCOPED_TRACE("fails after " + std::to_string(n) + " of " + std::to_string(total));
        std::string error;
        {
            ScopedWriteFault fault(n);
            error = SaveWindowSettings(file, s);
        }
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_NE(error.find("Ferrule.ini"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(file), earlier);
        EXPECT_EQ(FileNames(dir.path()), names);
    }
}

class TicketDiskFault : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltComponent();
        WriteBytes(dir_ / "Model.xml",
                   Description("<Field name='Copies' xsi:type='ShortField' length='2' "
                               "defaultValue='1'/><Field name='Note' xsi:type='StringField' "
                               "length='2000'/>" +
                               std::string("<Structure name='Media' count='40'><Field "
                                           "name='Type' xsi:type='StringField' length='24' "
                                           "defaultValue='Plain paper'/></Structure>")));
        fs::create_directories(ticketRoot_);
        ticket_.name = "Weekly";
        ticket_.model = "M";
        ticket_.version = "1.0";
        ASSERT_TRUE(binding_.AttachModel(dir_ / "Model.xml", "1.0", &ticket_, nullptr));
    }

    void Note(const std::string& text) {
        ASSERT_EQ(binding_.Component()->put_FieldValue(
                      Bstr("Note"), 0, armat::Variant::Str(armat::Utf8ToUtf16(text))),
                  armat::S_OK);
    }

    bool Save(RecordingSink& rec) {
        return SaveTicket(ticket_, binding_, ticketFolder_ / "Weekly.jt2", {}, rec.sink());
    }

    TempDir dir_;
    const fs::path ticketRoot_ = dir_ / "JobTickets";
    const fs::path ticketFolder_ = ticketRoot_ / "M";
    ModelBinding binding_;
    CJobTicket ticket_;
};

TEST_F(TicketDiskFault, KeepsTheEarlierFile) {
    Note("the ticket as it was");
    RecordingSink first;
    ASSERT_TRUE(Save(first));
    const fs::path file = ticketFolder_ / "Weekly.jt2";
    const std::string earlier = ReadBytes(file);
    const std::set<std::string> names = FileNames(ticketFolder_);

    Note(std::string(1500, 'n'));
    const std::size_t header = ticket_.HeaderText().size();
    const auto text = TicketFileText(ticket_, binding_.Component(), nullptr);
    ASSERT_TRUE(text);
    const std::size_t total = text->size();
    // The header goes through the program's writer, the values through the component's own
    // writes: the seam fails the first, a file size limit fails both.
    for (bool sizeLimit : {false, true}) {
        for (std::size_t n : FailurePoints(total, {header - 1, header, header + 1})) {
            if (!sizeLimit && n >= header) continue;
            SCOPED_TRACE((sizeLimit ? "file size limit " : "write fault ") + std::to_string(n) +
                         " of " + std::to_string(total));
            RecordingSink rec;
            bool saved;
            if (sizeLimit) {
                ScopedFileSizeLimit limit(n);
                saved = Save(rec);
            } else {
                ScopedWriteFault fault(n);
                saved = Save(rec);
            }
            EXPECT_FALSE(saved);
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
            EXPECT_NE(rec.messages[0].second.find("Weekly.jt2"), std::string::npos)
                << rec.messages[0].second;
            EXPECT_EQ(ReadBytes(file), earlier);
            EXPECT_EQ(FileNames(ticketFolder_), names);
        }
    }
    RecordingSink rec;
    {
        ScopedFileSizeLimit limit(total);  // exactly enough room
        EXPECT_TRUE(Save(rec));
    }
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(ReadBytes(file), *text);
}

TEST_F(TicketDiskFault, TicketFolderBlockedByARegularFile) {
    // A file where the model's ticket folder belongs.
    WriteBytes(ticketFolder_, "not a folder");
    RecordingSink rec;
    EXPECT_FALSE(Save(rec));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
    EXPECT_NE(rec.messages[0].second.find(ticketFolder_.string()), std::string::npos)
        << rec.messages[0].second;
    EXPECT_NE(rec.messages[0].second.find("folder"), std::string::npos) << rec.messages[0].second;
    EXPECT_EQ(ReadBytes(ticketFolder_), "not a folder");
}

TEST(FolderFault, UserFolderBlockedByARegularFile) {
    TempDir dir;
    WriteBytes(dir / "user", "not a folder");
    RecordingSink rec;
    const auto folders =
        ResolveFolders((dir / "install").string(), (dir / "user").string(), rec.sink());
    // The program still starts, told that nothing can be saved.
    ASSERT_TRUE(folders);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].first, MessageIcon::Warning);
    EXPECT_NE(rec.messages[0].second.find((dir / "user").string()), std::string::npos)
        << rec.messages[0].second;
    EXPECT_EQ(ReadBytes(dir / "user"), "not a folder");

    // Saving then tells once why the queue list cannot be written.
    RecordingSink save;
    EXPECT_FALSE(SaveQueueList(folders->QueueListFile(), Queues("q", 1), save.sink()));
    EXPECT_EQ(save.messages.size(), 1u);
    EXPECT_NE(SaveWindowSettings(folders->SettingsFile(), WindowSettings{}), "");
}

TEST(FolderFault, DataHomeBlockedByARegularFile) {
    TempDir dir;
    WriteBytes(dir / "data", "not a folder");
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    RecordingSink rec;
    const auto folders = ResolveFolders((dir / "install").string(), "", rec.sink());
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(folders);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].second.find((dir / "data").string()), std::string::npos)
        << rec.messages[0].second;
}

}  // namespace
}  // namespace quillon::test
