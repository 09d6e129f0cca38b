// The LPR job numbers shared by every program of the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "core/submit/LprJobNumbers.h"
#include "send/Peers.h"

namespace quillon {
namespace {

using test::PlainTempDir;
using test::ReadBytes;
using test::WriteBytes;

// Two takes from a file that does not exist yet return 0 and then 1. The file then holds the next
// number to hand out, "2\n". The sink stays empty in this test because every write succeeds.
TEST(LprJobNumbers, StartAtZeroCarryOnAndWrapAfter999) {
    PlainTempDir dir;
    const std::string file = dir / "LprJobNumber";
    std::vector<std::string> told;
    const MessageSink sink = [&](MessageIcon, const std::string& t) { told.push_back(t); };
    EXPECT_EQ(TakeLprJobNumber(file, sink), 0);
    EXPECT_EQ(TakeLprJobNumber(file, sink), 1);
    EXPECT_EQ(ReadBytes(file), "2\n");
    // A number out of range, or no number at all, starts again at 0.
    for (const char* stored : {"999\n", "1000\n", "-3\n", "x\n"}) {
        WriteBytes(file, stored);
        EXPECT_EQ(TakeLprJobNumber(file, sink), stored[0] == '9' ? 999 : 0) << stored;
    }
    // The last value stored was "x\n", which gave 0, so the file now holds the next number, 1.
    EXPECT_EQ(ReadBytes(file), "1\n");
    EXPECT_TRUE(told.empty());
}

// Four threads take fifty numbers each from one file, with an empty sink. There must be 200
// distinct numbers, and the file must end at "200\n". That shows each take reads and rewrites the
// file with no other sender in between.
TEST(LprJobNumbers, SendersAtTheSameTimeNeverShareANumber) {
    PlainTempDir dir;
    const std::string file = dir / "LprJobNumber";
    constexpr int kSenders = 4, kJobs = 50;
    std::vector<std::vector<int>> taken(kSenders);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (int j = 0; j < kJobs; ++j)
                taken[static_cast<std::size_t>(s)].push_back(TakeLprJobNumber(file, {}));
        });
    for (std::thread& t : senders)
        t.join();
    std::set<int> all;
    for (const auto& numbers : taken)
        all.insert(numbers.begin(), numbers.end());
    EXPECT_EQ(all.size(), std::size_t{kSenders * kJobs});
    EXPECT_EQ(ReadBytes(file), std::to_string(kSenders * kJobs) + "\n");
}

TEST(LprJobNumbers, AFileThatCannotBeWrittenStillGivesANumberAfterAMessage) {
    PlainTempDir dir;
    // The folder "missing" is never created, so the file cannot be written; the call still returns
    // 0 and tells the sink.
    const std::string file = dir / "missing/LprJobNumber";
    std::vector<std::string> told;
    EXPECT_EQ(TakeLprJobNumber(file, [&](MessageIcon, const std::string& t) { told.push_back(t); }),
              0);
    EXPECT_FALSE(told.empty());
}

}  // namespace
}  // namespace quillon
