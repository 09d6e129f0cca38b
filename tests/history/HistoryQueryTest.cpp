// What the history window asks of the store: pages by id, the text filter, the queue names and
// the stamp that tells it something changed.
#include "HistorySupport.h"

namespace quillon::test {
namespace {

// Each test opens a new history file in its own temporary folder, and the sink records any message
// the store raises.
class HistoryQuery : public ::testing::Test {
protected:
    void SetUp() override {
        history = JobHistory::Open(dir / kHistoryFileName, sink.sink());
        ASSERT_TRUE(history);
    }

    // Every job is completed with 10 bytes, and the test gets back the id that Start assigned.
    std::int64_t Add(const std::string& queue, const std::string& file, JobResult result,
                     const std::string& message = {}) {
        const std::int64_t id = history->Start(SampleJob(queue, file));
        EXPECT_TRUE(history->Complete(id, result, message, 10));
        return id;
    }

    static std::vector<std::int64_t> Ids(const std::vector<JobRecord>& rows) {
        std::vector<std::int64_t> ids;
        for (const JobRecord& r : rows)
            ids.push_back(r.id);
        return ids;
    }

    TempDir dir;
    RecordingSink sink;
    std::unique_ptr<JobHistory> history;
};

TEST_F(HistoryQuery, PagesByIdKeepTheFiltersAndMeetWithoutGapOrOverlap) {
    std::vector<std::int64_t> proofs;
    // Odd i go to Plates and even i to Proofs, with i == 4 failed; inserting at the front keeps
    // proofs newest first, the order List returns: ids of i = 6, 4, 2, 0.
    for (int i = 0; i < 7; ++i) {
        const std::int64_t id = Add(i % 2 ? "Plates" : "Proofs", "/in/f" + std::to_string(i),
                                    i == 4 ? JobResult::Failed : JobResult::Sent);
        if (i % 2 == 0) proofs.insert(proofs.begin(), id);
    }
    HistoryFilter f = Where("Proofs", {}, 0, 3);
    std::vector<std::int64_t> seen;
    // With a limit of 3, the first page is i = 6, 4, 2, then beforeId is set to i = 2's id and the
    // next page holds only i = 0; a page shorter than the limit ends the loop.
    for (;;) {
        const auto page = history->List(f);
        for (std::int64_t id : Ids(page))
            seen.push_back(id);
        if (page.size() < 3) break;
        f.beforeId = page.back().id;
    }
    EXPECT_EQ(seen, proofs);

    // afterId = proofs[2] leaves i = 6 and i = 4 as newer Proofs rows, and the "sent" filter drops
    // i = 4, which failed, so only proofs[0] remains.
    f = Where("Proofs", "sent");
    f.afterId = proofs[2];
    EXPECT_EQ(Ids(history->List(f)), (std::vector<std::int64_t>{proofs[0]}));
}

TEST_F(HistoryQuery, TextMatchesFileQueueTicketOrMessageLiterallyAndInEitherCase) {
    const std::int64_t percent = Add("Proofs", "/in/50%_off.PDF", JobResult::Sent);
    const std::int64_t plain = Add("Proofs", "/in/500 off.pdf", JobResult::Sent);
    const std::int64_t message = Add("Plates", "/in/x.ps", JobResult::Failed, "Connection refused");
    const std::int64_t queue = Add("Offset", "/in/y.ps", JobResult::Sent);
    // "500 off.pdf" must not match "50%_", which shows that % and _ are taken as plain characters;
    // "proofs" matches every row because SampleJob sets the ticket to "Proofs" whatever the queue.
    const struct {
        const char* text;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"50%_", {percent}},  // wildcards are characters
        {"off.pdf", {plain, percent}},
        {"REFUSED", {message}},
        {"offset", {queue}},
        {"proofs", {queue, message, plain, percent}},  // every sample's ticket
        {"\\", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HistoryFilter f;
        f.text = c.text;
        EXPECT_EQ(Ids(history->List(f)), c.ids);
    }
}

// A new store has no queue names; five adds over three queues give each name once, in sorted
// order.
TEST_F(HistoryQuery, QueueNamesAreEachNameOnceSorted) {
    EXPECT_TRUE(history->QueueNames().empty());
    for (const char* q : {"Proofs", "Anzeigen", "Proofs", "Zeitung", "Anzeigen"})
        Add(q, "/in/a", JobResult::Sent);
    EXPECT_EQ(history->QueueNames(), (std::vector<std::string>{"Anzeigen", "Proofs", "Zeitung"}));
}

// Reading does not change the stamp; Start, Complete, and an update through another connection
// made by Poke each change it.
TEST_F(HistoryQuery, StampChangesWithEveryWriteFromHereOrElsewhereOnly) {
    const HistoryStamp first = history->Stamp();
    history->List(HistoryFilter{});
    EXPECT_EQ(history->Stamp(), first);

    const std::int64_t id = history->Start(SampleJob("Proofs", "/in/a"));
    const HistoryStamp started = history->Stamp();
    EXPECT_NE(started, first);
    history->Complete(id, JobResult::Sent, "", 1);
    const HistoryStamp ended = history->Stamp();
    EXPECT_NE(ended, started);

    Poke(history->File(), "UPDATE jobs SET message = 'elsewhere'");
    EXPECT_NE(history->Stamp(), ended);
}

}  // namespace
}  // namespace quillon::test
