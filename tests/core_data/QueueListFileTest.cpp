/*
 * Tests for the binary queue-list format and for loading and saving it on disk. Reading and
 * writing are checked in both directions against fixed byte listings: the count and string-length
 * forms, UTF-16 and Windows-1252 strings, and every kind of damage. Edited lists must keep the
 * bytes of texts that did not change. `LoadQueueList` and `SaveQueueList` are then run against
 * temporary folders with injected write faults, to check the missing, damaged and failed-save
 * outcomes and the messages sent to the sink.
 */
#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/queues/QueueListFile.h"

namespace quillon::test {
namespace {

// Gives the reader a byte view of a `std::string`, so test data can be built as ordinary strings
// and compared with what the writer returns.
QueueListReadResult Read(const std::string& bytes) {
    return ReadQueueList(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// One queue with a name, address, model, version and ticket name, and an empty description. Its
// encoding is pinned in `kWorkedExampleBytes`, and several tests below reuse it as a known-good
// record.
CPrintQueue WorkedExample() {
    CPrintQueue q;
    q.name = "Q1";
    q.ipAddress = 0xC0A8000A;
    q.model = "M";
    q.version = "1.0";
    q.ticketName = "T";
    return q;
}

const std::string kWorkedExampleBytes =
    Bytes({0x01, 0x00, 0x02, 0x51, 0x31, 0x01, 0x00, 0x8C, 0x23, 0x00, 0x0A, 0x00,
           0xA8, 0xC0, 0x01, 0x4D, 0x03, 0x31, 0x2E, 0x30, 0x00, 0x01, 0x54});

// The worked example's byte listing: count, name, type, port, queue, address, model, version,
// description (empty, before the ticket name) and ticket name; 23 bytes in all.
TEST(QueueListFile, WorkedExampleBothWays) {
    // Checks both directions: the writer must produce these exact bytes, and the reader must give
    // back a queue equal field by field, with no damage text.
    const std::string expected = kWorkedExampleBytes;
    const std::string written = WriteQueueList({WorkedExample()});
    EXPECT_EQ(written, expected);
    const auto r = Read(expected);
    EXPECT_TRUE(r.damage.empty()) << r.damage;
    ASSERT_EQ(r.queues.size(), 1u);
    EXPECT_EQ(r.queues[0], WorkedExample());
}

// The count is two bytes, so a list with no queues is exactly those two bytes. Reading them must
// give no queues and no damage, unlike the zero-byte file in the damage cases.
TEST(QueueListFile, EmptyListIsTwoZeroBytes) {
    EXPECT_EQ(WriteQueueList({}), Bytes({0, 0}));
    const auto r = Read(Bytes({0, 0}));
    EXPECT_TRUE(r.queues.empty());
    EXPECT_TRUE(r.damage.empty());
}

// A length below 255 takes one byte. From 255, 0xFF is followed by a two-byte little-endian
// length. From 65534, a second escape of 0xFFFF is followed by four bytes. For example, 70000 is
// 0x00011170, which is written after three 0xFF bytes as 70 11 01 00.
TEST(QueueListFile, StringLengthPrefixForms) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        CPrintQueue q;
        q.name = std::string(c.length, 'n');
        const std::string bytes = WriteQueueList({q});
        // Offset 2 skips the two-byte queue count; the name's prefix is the first thing in the
        // record.
        EXPECT_EQ(bytes.substr(2, c.prefix.size()), c.prefix) << c.length;
        const auto r = Read(bytes);
        ASSERT_EQ(r.queues.size(), 1u) << c.length;
        EXPECT_EQ(r.queues[0].name.size(), c.length);
        EXPECT_TRUE(r.damage.empty()) << r.damage;
    }
}

// Fills every field with values away from the defaults: a non-ASCII name, a high port, a set type
// and a non-empty description. A field the writer or reader dropped would then show up.
TEST(QueueListFile, FieldsRoundTripIncludingHighPortAndReservedType) {
    CPrintQueue q;
    q.name = "Büro 3";
    q.type = kQueueIpp;
    q.port = 49151;
    q.queueOrFolder = "/srv/out";
    q.ipAddress = 0xDFFFFFFE;
    q.model = "Nimbar 9";
    q.version = "3.0";
    q.ticketName = "A4 duplex";
    q.description = "second floor";
    const std::string bytes = WriteQueueList({q, WorkedExample()});
    const auto r = Read(bytes);
    ASSERT_EQ(r.queues.size(), 2u);
    EXPECT_EQ(r.queues[0], q);
    // Writing the read list again must reproduce the input bytes, so the round trip is lossless
    // for UTF-8 strings as well as for field values.
    EXPECT_EQ(WriteQueueList(r.queues), bytes);
}

// A count of 0xFFFF collides with the escape, so it takes the long form: FF FF, then the four-byte
// count 0x0000FFFF in little-endian order. Default-constructed queues keep the records small.
TEST(QueueListFile, CountOf65535UsesTheLongForm) {
    std::vector<CPrintQueue> many(0xFFFF);
    const std::string bytes = WriteQueueList(many);
    EXPECT_EQ(bytes.substr(0, 6), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    const auto r = Read(bytes);
    EXPECT_EQ(r.queues.size(), 0xFFFFu);
    EXPECT_TRUE(r.damage.empty());
}

// Name "Zü€𝄞" as UTF-16LE after the wide marker; the other strings are plain.
const std::string kWideName =
    Bytes({0xFF, 0xFE, 0xFF, 0x05, 0x5A, 0x00, 0xFC, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD});
// Everything after the name, encoded in the one-byte forms and read back as the type and port the
// test checks; the single 'M' is the model.
const std::string kAfterWideName =
    Bytes({0x03, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 'M', 0x00, 0x00, 0x00});

// The wide marker switches to a UTF-16LE body whose length counts 16-bit units (five here). A
// surrogate pair in it must be joined into a single four-byte UTF-8 character.
TEST(QueueListFile, WideStringIsReadAsUtf8) {
    const auto r = Read(Bytes({0x01, 0x00}) + kWideName + kAfterWideName);
    ASSERT_TRUE(r.damage.empty()) << r.damage;
    ASSERT_EQ(r.queues.size(), 1u);
    EXPECT_EQ(r.queues[0].name, "Zü€𝄞");
    EXPECT_EQ(r.queues[0].type, kQueueLpr);
    EXPECT_EQ(r.queues[0].port, 515);
}

// Cuts the two-queue file at every length short of whole, including zero. Every cut must be
// reported as damage. The first queue survives once all its bytes are present.
TEST(QueueListFile, EveryTruncationKeepsTheQueuesBeforeIt) {
    CPrintQueue second = WorkedExample();
    second.name = "Q2";
    const std::string whole = WriteQueueList({WorkedExample(), second});
    // Both files start with the same two-byte count and a 21-byte first record, so the worked
    // example's 23 bytes mark where the first queue ends in the longer file.
    const std::size_t firstEnd = kWorkedExampleBytes.size();  // count and first record
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const auto r = Read(whole.substr(0, n));
        EXPECT_FALSE(r.damage.empty()) << n;
        EXPECT_EQ(r.queues.size(), n >= firstEnd ? 1u : 0u) << n;
    }
}

// Each case holds corrupt bytes and the number of leading queues still expected. Trailing bytes
// after a complete list are damage, yet the queue before them is kept.
TEST(QueueListFile, DamagedContentIsReported) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t queues;
    };
    // A string or count whose length runs past the data must fail cleanly, not read out of bounds.
    // A second wide marker where a length should follow is refused as well.
    const Case cases[] = {
        {"count far beyond the data", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0},
        {"string length beyond the end",
         Bytes({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0},
        {"wide marker twice", Bytes({0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}), 0},
        {"wide length beyond the end", Bytes({0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00}), 0},
        {"data after the last queue", kWorkedExampleBytes + "xyz", 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        const auto r = Read(c.bytes);
        EXPECT_FALSE(r.damage.empty()) << c.what;
        EXPECT_EQ(r.queues.size(), c.queues) << c.what;
    }
}

// A list written on the old platform holds single-byte names; ours are UTF-8.
CPrintQueue SingleByteQueue() {
    // Starts from the worked example and puts single bytes above 0x7F into every string field,
    // bytes that are not valid UTF-8 on their own.
    CPrintQueue old = WorkedExample();
    old.name = "Caf\xE9";
    old.queueOrFolder = "/srv/\xE9t\xE9";
    old.model = "M\xFC";
    old.description = "\x93quoted\x94 \x80";
    old.ticketName = "R\xE9sum\xE9";
    return old;
}

// The second queue already holds UTF-8. It must come back unchanged, so the reader converts a
// string only when its bytes are not valid UTF-8.
TEST(QueueListFile, SingleByteNamesAreReadAsWindows1252) {
    CPrintQueue ours = WorkedExample();
    ours.name = "Caf\xC3\xA9";
    const auto r = Read(WriteQueueList({SingleByteQueue(), ours}));
    ASSERT_TRUE(r.damage.empty()) << r.damage;
    ASSERT_EQ(r.queues.size(), 2u);
    EXPECT_EQ(r.queues[0].name, "Caf\xC3\xA9");
    EXPECT_EQ(r.queues[0].queueOrFolder, "/srv/\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(r.queues[0].model, "M\xC3\xBC");
    // Windows-1252, unlike Latin-1, maps 0x93, 0x94 and 0x80 to the curly quotes and the euro
    // sign, each of three UTF-8 bytes.
    EXPECT_EQ(r.queues[0].description, "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC");
    EXPECT_EQ(r.queues[0].ticketName, "R\xC3\xA9sum\xC3\xA9");
    EXPECT_EQ(r.queues[1].name, "Caf\xC3\xA9");
}

// Another program's list keeps its bytes while its texts are unchanged, so that program reads
// what it wrote; a field changed here is written as UTF-8 and the others keep their bytes.
TEST(QueueListFile, UnchangedTextsKeepTheirBytesAndChangedOnesAreWrittenAsUtf8) {
    // Builds the single-byte queue, applies an edit to it and writes it, so an expected file can
    // be made the same way as the input.
    const auto singleByte = [](const std::function<void(CPrintQueue&)>& edit) {
        CPrintQueue q = SingleByteQueue();
        edit(q);
        return WriteQueueList({q});
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(CPrintQueue&)> edit;
        std::string expected;
    };
    const auto unchanged = [](CPrintQueue&) {};
    // Each case reads bytes, applies an edit and writes the list again. The expected bytes show
    // which strings kept their stored form and which were re-encoded.
    const Case cases[] = {
        {"Windows-1252 in every string", singleByte(unchanged), unchanged, singleByte(unchanged)},
        {"a renamed queue", singleByte(unchanged), [](CPrintQueue& q) { q.name = "Caf\xC3\xA9 2"; },
         singleByte([](CPrintQueue& q) { q.name = "Caf\xC3\xA9 2"; })},
        {"another ticket attached", singleByte(unchanged),
         [](CPrintQueue& q) { q.ticketName = "T\xC3\xA9"; },
         singleByte([](CPrintQueue& q) { q.ticketName = "T\xC3\xA9"; })},
        {"UTF-16", Bytes({0x01, 0x00}) + kWideName + kAfterWideName, unchanged,
         Bytes({0x01, 0x00}) + kWideName + kAfterWideName},
        {"UTF-16 renamed", Bytes({0x01, 0x00}) + kWideName + kAfterWideName,
         [](CPrintQueue& q) { q.name = "Z\xC3\xBC"; },
         Bytes({0x01, 0x00, 0x03, 'Z', 0xC3, 0xBC}) + kAfterWideName},
        {"a long length prefix on a short name",
         Bytes({0x01, 0x00, 0xFF, 0x02, 0x00, 'Q', '1'}) + kWorkedExampleBytes.substr(5), unchanged,
         Bytes({0x01, 0x00, 0xFF, 0x02, 0x00, 'Q', '1'}) + kWorkedExampleBytes.substr(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader must keep, for each string, its original bytes alongside the UTF-8 text. The
        // writer compares the text against those kept bytes to decide which form to write.
        auto r = Read(c.bytes);
        ASSERT_TRUE(r.damage.empty()) << r.damage;
        ASSERT_EQ(r.queues.size(), 1u);
        c.edit(r.queues[0]);
        EXPECT_EQ(WriteQueueList(r.queues), c.expected);
    }
}

// A missing list is the normal first-run state: it gives no queues, no stamp and no message.
TEST(QueueListFile, LoadOfMissingFileIsEmptyAndSilent) {
    TempDir dir;
    RecordingSink rec;
    const QueueListLoad load = LoadQueueList(dir / "Ferrule.que", rec.sink());
    EXPECT_EQ(load.state, QueueListState::Missing);
    EXPECT_TRUE(load.queues.empty());
    EXPECT_FALSE(load.stamp.present);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(QueueListFile, DamagedFileKeepsLeadingQueuesAndACopy) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    CPrintQueue second = WorkedExample();
    second.name = "Q2";
    const std::string whole = WriteQueueList({WorkedExample(), second});
    // Dropping the last three bytes leaves the first queue whole and cuts into the second.
    const std::string damaged = whole.substr(0, whole.size() - 3);
    WriteBytes(file, damaged);

    RecordingSink rec;
    const QueueListLoad load = LoadQueueList(file, rec.sink());
    EXPECT_EQ(load.state, QueueListState::Damaged);
    const auto& queues = load.queues;
    ASSERT_EQ(queues.size(), 1u);
    EXPECT_EQ(queues[0], WorkedExample());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].second.find(file.string()), std::string::npos);
    // The load keeps the damaged bytes in a copy next to the list, so the next save cannot destroy
    // them.
    EXPECT_EQ(ReadBytes(dir / "Ferrule.que.damaged"), damaged);

    // Saving what was recovered replaces the file with a clean list of the one surviving queue.
    ASSERT_TRUE(SaveQueueList(file, queues, rec.sink()));
    EXPECT_EQ(ReadBytes(file), WriteQueueList({WorkedExample()}));
}

TEST(QueueListFile, UnchangedFileIsReproducedByLoadAndSave) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    CPrintQueue lpr;
    lpr.name = "Press";
    lpr.type = kQueueLpr;
    lpr.port = 515;
    lpr.queueOrFolder = "lp0";
    lpr.ipAddress = 0x0A000001;
    lpr.description = std::string(300, 'd');
    const std::string original = WriteQueueList({WorkedExample(), lpr, SingleByteQueue()});
    WriteBytes(file, original);
    RecordingSink rec;
    const QueueListLoad load = LoadQueueList(file, rec.sink());
    EXPECT_EQ(load.state, QueueListState::Read);
    ASSERT_TRUE(SaveQueueList(file, load.queues, rec.sink()));
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_TRUE(rec.messages.empty());
}

// The new list of three queues is longer than the earlier one of one, so a partly written file
// would differ from the earlier bytes.
TEST(QueueListFile, FailedSaveLeavesTheEarlierFileWholeAndReportsOnce) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    const std::string earlier = WriteQueueList({WorkedExample()});
    WriteBytes(file, earlier);
    std::vector<CPrintQueue> bigger(3, WorkedExample());
    for (std::size_t failAfter : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
        RecordingSink rec;
        {
            // The fault lasts only for this block, so the checks below read the file without it.
            ScopedWriteFault fault(failAfter, ENOSPC);
            EXPECT_FALSE(SaveQueueList(file, bigger, rec.sink()));
        }
        EXPECT_EQ(ReadBytes(file), earlier) << failAfter;
        // Exactly one message for each failed save, carrying the `ENOSPC` text. The directory
        // count below then proves that no temporary file is left, because only the list file
        // remains.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_NE(rec.messages[0].second.find("No space left"), std::string::npos)
            << rec.messages[0].second;
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

// The missing folder is not created by the save: it fails and reports a single error.
TEST(QueueListFile, SaveIntoMissingFolderFailsWithOneMessage) {
    TempDir dir;
    RecordingSink rec;
    EXPECT_FALSE(SaveQueueList(dir / "no" / "Ferrule.que", {WorkedExample()}, rec.sink()));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
}

}  // namespace
}  // namespace quillon::test
