#include "core/history/HistoryWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/history/RecordedFile.h"

namespace quillon {

namespace {

constexpr std::int64_t kPending = -1;
// At most this many rows to a commit.
constexpr std::size_t kBatch = 1000;
constexpr std::size_t kRoom = 512;

}  // namespace

HistoryWriter::HistoryWriter(JobHistory& history) : history_(history), thread_([this] { Run(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::int64_t HistoryWriter::Start(std::shared_ptr<const JobRecord> shared, std::string path,
                                  std::int64_t started) {
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    const bool afterPause = ids_.empty() || now - lastStart_ >= kGather;
    lastStart_ = now;
    ids_.push_back(kPending);
    const auto job = static_cast<std::int64_t>(ids_.size());
    Queued q;
    q.job = job;
    q.shared = std::move(shared);
    q.file = std::move(path);
    q.started = started;
    if (afterPause) {
        // Written here, through the history's own connection: one commit is little beside a
        // slow job, and the writing thread may not even run yet. The rows of the jobs before
        // go first, so that ids follow the starts.
        if (job > 1) WaitForRow(lock, job - 1);
        lock.unlock();
        Describe(q);
        std::vector<JobRecord> row{RowOf(q, 0)};
        history_.Write(row);
        lock.lock();
        ids_[static_cast<std::size_t>(job - 1)] = row[0].id;
        return job;
    }
    queue_.push_back(std::move(q));
    // The writing thread waits for a first row, or gathers more until the batch is full.
    const bool wake = queue_.size() == 1 || queue_.size() == kBatch;
    lock.unlock();
    if (wake) wake_.notify_one();
    return job;
}

void HistoryWriter::WaitForRow(std::unique_lock<std::mutex>& lock, std::int64_t job) {
    const auto index = static_cast<std::size_t>(job - 1);
    if (ids_[index] != kPending) return;
    hurry_ = true;
    wake_.notify_one();
    written_.wait(lock, [&] { return ids_[index] != kPending; });
}

HistoryWriter::Queued* HistoryWriter::Waiting(std::int64_t job) {
    // Starts are queued in the order of their numbers, and the job asked for is mostly the
    // last one started.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->shared && it->job <= job) return it->job == job ? &*it : nullptr;
    return nullptr;
}

void HistoryWriter::Opened(std::int64_t job, const struct stat& file) {
    const std::lock_guard lock(mutex_);
    if (Queued* q = Waiting(job)) {
        q->status = file;
        q->described = true;
    }
}

void HistoryWriter::End(std::int64_t job, JobResult result, std::string message, std::int64_t bytes,
                        std::int64_t ended) {
    std::unique_lock lock(mutex_);
    // A row not taken yet is written with its end.
    Queued* q = Waiting(job);
    if (!q) {
        q = &queue_.emplace_back();
        q->job = job;
    }
    q->ended = true;
    q->result = result;
    q->message = std::move(message);
    q->bytes = bytes;
    q->endedAt = ended;
    const bool wake = queue_.size() == 1 || queue_.size() == kBatch;
    lock.unlock();
    if (wake) wake_.notify_one();
}

std::int64_t HistoryWriter::Id(std::int64_t job) {
    std::unique_lock lock(mutex_);
    if (job < 1 || static_cast<std::size_t>(job) > ids_.size()) return 0;
    WaitForRow(lock, job);
    return ids_[static_cast<std::size_t>(job - 1)];
}

void HistoryWriter::Describe(Queued& q) {
    if (!q.described) q.described = ::stat(q.file.c_str(), &q.status) == 0;
}

JobRecord HistoryWriter::RowOf(Queued& q, std::int64_t id) {
    JobRecord row;
    if (q.shared) {
        row = *q.shared;
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(q.file, ec);
        row.file = ec ? std::move(q.file) : absolute.lexically_normal().string();
        row.started = q.started;
        if (q.described) DescribeFile(row, q.status);
    }
    row.id = id;
    if (q.ended) {
        row.result = ResultName(q.result);
        row.message = std::move(q.message);
        row.bytes = q.bytes;
        row.ended = q.endedAt;
    }
    return row;
}

void HistoryWriter::Run() {
    const std::unique_ptr<JobHistory> connection = history_.Connect();
    std::vector<Queued> batch;
    std::vector<std::int64_t> ids;       // by queued entry: 0 for a start, the row's for an end
    std::vector<JobRecord> rows;         // what is written
    std::vector<std::int64_t> rowStart;  // by row: the job whose row it is; 0 for an end
    // Room for what a send of small files gathers: growing would move the jobs again and
    // again, each time into fresh memory.
    for (auto* v : {&ids, &rowStart})
        v->reserve(kRoom);
    batch.reserve(kRoom);
    rows.reserve(kRoom);
    std::unique_lock lock(mutex_);
    queue_.reserve(kRoom);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // Jobs that start in a burst share a commit.
        wake_.wait_for(lock, kGather,
                       [&] { return stopping_ || hurry_ || queue_.size() >= kBatch; });
        hurry_ = false;
        batch.clear();
        batch.swap(queue_);  // the queue gets the room of the last batch
        ids.clear();
        for (Queued& q : batch) {
            // Still under the lock: a file whose job ends (and that a hot folder then moves
            // away) is described before End returns.
            if (q.shared) Describe(q);
            ids.push_back(q.shared ? 0 : ids_[static_cast<std::size_t>(q.job - 1)]);
        }
        lock.unlock();
        rows.clear();
        rowStart.clear();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // An end whose row could not be written is dropped.
            if (!batch[i].shared && ids[i] <= 0) continue;
            rows.push_back(RowOf(batch[i], ids[i]));
            rowStart.push_back(batch[i].shared ? batch[i].job : 0);
        }
        if (connection) connection->Write(rows);
        lock.lock();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rowStart[i] != 0) ids_[static_cast<std::size_t>(rowStart[i] - 1)] = rows[i].id;
        written_.notify_all();
    }
}

}  // namespace quillon
