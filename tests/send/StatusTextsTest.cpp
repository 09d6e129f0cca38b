// The words the window shows about a send: the status line after it, and the progress window's
// texts while it runs.
#include <gtest/gtest.h>

#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitDriver.h"
#include "core/submit/TransferMeter.h"

namespace quillon {
namespace {

using End = SubmitOutcome::End;
using namespace std::chrono_literals;

SubmitOutcome Outcome(End end, int chosen, int sent, std::string during = {}, int refused = 0) {
    SubmitOutcome o;
    o.end = end;
    o.chosen = chosen;
    o.sent = sent;
    o.queueName = "Proofs";
    o.stoppedDuring = std::move(during);
    for (int i = 0; i < refused; ++i)
        o.refused.push_back({"/in/" + std::to_string(i) + ".txt", "why"});
    return o;
}

TEST(SendSummary, SaysHowManyFilesWentWhereAndWhatStoppedTheRest) {
    const struct {
        SubmitOutcome outcome;
        const char* text;
    } cases[] = {
        {Outcome(End::Completed, 3, 3), "Sent 3 of 3 files to Proofs"},
        {Outcome(End::Completed, 1, 1), "Sent 1 of 1 file to Proofs"},
        {Outcome(End::Completed, 3, 2, "", 1), "Sent 2 of 3 files to Proofs; 1 file not processed"},
        {Outcome(End::Completed, 2, 0, "", 2),
         "Sent 0 of 2 files to Proofs; 2 files not processed"},
        {Outcome(End::Cancelled, 5, 2, "b.pdf"),
         "Cancelled during b.pdf: sent 2 of 5 files to Proofs"},
        {Outcome(End::Aborted, 2, 0, "big.pdf"),
         "Aborted during big.pdf: sent 0 of 2 files to Proofs"},
        {Outcome(End::Failed, 3, 1, "c.pdf", 1),
         "Failed during c.pdf: sent 1 of 3 files to Proofs; 1 file not processed"},
        // The connection failed before any file was named.
        {Outcome(End::Failed, 2, 0), "Failed: sent 0 of 2 files to Proofs"},
        {Outcome(End::Aborted, 2, 0), "Aborted: sent 0 of 2 files to Proofs"},
        // Nothing chosen, a question answered No, or a check that failed before the chooser.
        {Outcome(End::NotStarted, 0, 0), "Nothing was sent"},
        {Outcome(End::Failed, 0, 0), "Nothing was sent"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendSummary(c.outcome), c.text);
}

TEST(ProgressTexts, ByteCountsKeepThreeFiguresAndNeverShowAThousandOfAUnit) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 KB"},
        {4096, "4.1 KB"},
        {99949, "99.9 KB"},
        {99950, "100 KB"},
        {999499, "999 KB"},
        {999500, "1.0 MB"},
        {12'400'000, "12.4 MB"},
        {400'000'000, "400 MB"},
        {1'500'000'000, "1.5 GB"},
        {UINT64_MAX, "18.4 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteCountText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(RateText(3'100'000, 1s), "3.1 MB/s");
    EXPECT_EQ(RateText(6'200'000, 2s), "3.1 MB/s");
    // Too early to judge: the first blocks only fill the kernel's buffers.
    EXPECT_EQ(RateText(1'000'000, 10ms), "");
    EXPECT_EQ(ProgressTitle("Proofs"), "Sending to Proofs");
}

TEST(ProgressTexts, TheMeterCountsBlocksOfEachFileAndAsksForTextsOnlyNowAndThen) {
    TransferMeter meter;
    const auto t0 = TransferMeter::Clock::now();
    meter.Start(5, t0);
    EXPECT_EQ(meter.Texts(t0).file, "");  // no file named yet
    meter.NextFile();
    meter.NextFile();
    // 10000 bytes: two whole blocks and a last one of 1808 bytes.
    meter.StartData(10000, 4096);
    TransferTexts t = meter.Texts(t0);
    EXPECT_EQ(t.file, "file 2 of 5");
    EXPECT_EQ(t.bytes, "0 B of 10.0 KB");
    EXPECT_EQ(t.rate, "");
    // Blocks within the refresh time ask for nothing; the last block of the file does, once.
    meter.Block();
    EXPECT_FALSE(meter.Due(t0 + 1ms));
    meter.Block();
    EXPECT_TRUE(meter.Due(t0 + TransferMeter::kRefresh));
    EXPECT_EQ(meter.Texts(t0 + TransferMeter::kRefresh).bytes, "8.2 KB of 10.0 KB");
    meter.Block();
    EXPECT_TRUE(meter.Due(t0 + TransferMeter::kRefresh + 1ms));
    t = meter.Texts(t0 + 1s);
    EXPECT_EQ(t.bytes, "10.0 KB of 10.0 KB");
    EXPECT_EQ(t.rate, "10.0 KB/s");
    EXPECT_FALSE(meter.Due(t0 + 1s + 1ms));
    // A printer that holds the data: no block comes, the time still asks for the falling rate.
    EXPECT_TRUE(meter.Due(t0 + 1s + TransferMeter::kRefresh));
    EXPECT_EQ(meter.Texts(t0 + 2s).rate, "5.0 KB/s");

    // The next file starts from nothing; the rate counts every file's bytes.
    meter.NextFile();
    meter.StartData(1'000'000, 4096);
    for (int i = 0; i < 10; ++i)
        meter.Block();
    t = meter.Texts(t0 + 2s);
    EXPECT_EQ(t.file, "file 3 of 5");
    EXPECT_EQ(t.bytes, "41.0 KB of 1.0 MB");
    EXPECT_EQ(t.rate, "25.5 KB/s");  // (10000 + 40960) bytes in 2 s

    // A new submission forgets the last.
    meter.Start(1, t0 + 3s);
    meter.NextFile();
    EXPECT_EQ(meter.Texts(t0 + 3s).file, "file 1 of 1");
    EXPECT_EQ(meter.Texts(t0 + 3s).bytes, "");
}

}  // namespace
}  // namespace quillon
