// What the progress window says beside its bars: the window's title, which file of how many is
// going, how much of it has gone and how fast the submission moves. Fed once per block, it asks
// for new texts only a few times a second, so the block loop does not format text; asked while
// a printer holds the data, it lets the rate fall.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quillon {

// "Sending to " + queueName.
std::string ProgressTitle(const std::string& queueName);
// A count of bytes in decimal units with three figures: "512 B", "4.1 KB", "12.4 MB", "400 MB".
std::string ByteCountText(std::uint64_t bytes);
// bytes over elapsed as "3.1 MB/s"; empty before there is anything to judge by.
std::string RateText(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed);

struct TransferTexts {
    std::string file;   // "file 2 of 5"
    std::string bytes;  // "12.4 MB of 400 MB"
    std::string rate;   // "3.1 MB/s"
};

class TransferMeter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kRefresh = std::chrono::milliseconds(100);

    // A submission of fileCount files starts.
    void Start(int fileCount, Clock::time_point now);
    // The next file is named; its data has not started.
    void NextFile();
    // The current file's data starts: length bytes in blocks of blockSize.
    void StartData(std::uint64_t length, std::uint64_t blockSize);
    // One block has gone.
    void Block();
    // True when the texts should be shown again: the file's last block has gone since they were
    // last taken, or kRefresh has passed.
    bool Due(Clock::time_point now) const;
    // The texts as of now; takes them as shown.
    TransferTexts Texts(Clock::time_point now);

private:
    int fileCount_ = 0;
    int fileIndex_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t blockSize_ = 1;
    std::uint64_t fileDone_ = 0;
    std::uint64_t totalDone_ = 0;  // every file's bytes, for the rate
    bool wholeUnshown_ = false;    // the file's last block went after the texts were taken
    Clock::time_point started_{};
    Clock::time_point shown_{};
};

}  // namespace quillon
