/*
 * Formats the progress window's texts and keeps the counts behind them. Start resets the meter,
 * NextFile and StartData begin each file, and Block adds one block's bytes to both the file and
 * the submission totals. Due and Texts decide when the texts are rebuilt and record when they were
 * last shown, so they are built at most once per kRefresh, except right after a file's last block.
 */
#include "core/submit/TransferMeter.h"

#include <algorithm>
#include <cstdio>

namespace quillon {

namespace {

// The rate is not shown for less than this: a burst into the kernel's buffers says little.
constexpr auto kRateAfter = std::chrono::milliseconds(250);

}  // namespace

std::string ProgressTitle(const std::string& queueName) {
    return "Sending to " + queueName;
}

std::string ByteCountText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Past the point where the figure would round to 1000, the next unit is used.
    while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // One decimal below 99.95: 99.94 prints "99.9", while 99.96 prints "100" with none.
    std::snprintf(text, sizeof text, value < 99.95 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

std::string RateText(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
    if (elapsed < kRateAfter) return {};
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // Divides the bytes of every file by the time since Start, waits included, so the rate falls
    // while a printer holds the data.
    return ByteCountText(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
}

void TransferMeter::Start(int fileCount, Clock::time_point now) {
    *this = TransferMeter();
    fileCount_ = fileCount;
    started_ = now;
}

void TransferMeter::NextFile() {
    ++fileIndex_;
    length_ = 0;
    fileDone_ = 0;
}

void TransferMeter::StartData(std::uint64_t length, std::uint64_t blockSize) {
    length_ = length;
    // Kept at 1 or more.
    blockSize_ = std::max<std::uint64_t>(blockSize, 1);
    fileDone_ = 0;
}

void TransferMeter::Block() {
    // Moves by at most a block and never past the file's length. With 10,000 bytes in blocks of
    // 4096, the steps are 4096, 4096 and 1808, and any further blocks add 0.
    const std::uint64_t step = std::min(blockSize_, length_ - std::min(fileDone_, length_));
    fileDone_ += step;
    totalDone_ += step;
    // Set only by the block that reaches the end, so zero-byte steps after it cannot mark the file
    // as unshown again.
    if (step > 0 && fileDone_ == length_) wholeUnshown_ = true;
}

bool TransferMeter::Due(Clock::time_point now) const {
    return wholeUnshown_ || now - shown_ >= kRefresh;
}

TransferTexts TransferMeter::Texts(Clock::time_point now) {
    shown_ = now;
    wholeUnshown_ = false;
    TransferTexts t;
    if (fileIndex_ > 0)
        t.file = "file " + std::to_string(fileIndex_) + " of " + std::to_string(fileCount_);
    if (length_ > 0) t.bytes = ByteCountText(fileDone_) + " of " + ByteCountText(length_);
    t.rate = RateText(totalDone_, now - started_);
    return t;
}

}  // namespace quillon
