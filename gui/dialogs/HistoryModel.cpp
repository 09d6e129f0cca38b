/*
 * Keeps a newest-first list of job records read from JobHistory a page at a time and serves it to
 * a table view. ReadAgain replaces every row with the first page under the current filter,
 * fetchMore appends the next older page, and Refresh puts newer jobs on top and rereads rows that
 * may still change. complete_ records whether the last read came back short; canFetchMore and
 * RowOf both stop reading on it. Every read goes through Page, which copies filter_ and sets only
 * its ids and limit.
 */
#include "gui/dialogs/HistoryModel.h"

#include <algorithm>

#include <QDateTime>
#include <QFont>

#include "core/platform/VisibleText.h"

namespace quillon {

namespace {

// New jobs read at once by one refresh; more than this many since the last look read the
// table again.
constexpr int kNewRowsAtOnce = 1000;

QString Text(const std::string& s) {
    return QString::fromStdString(VisibleName(s));
}

}  // namespace

HistoryModel::HistoryModel(JobHistory* history, QObject* parent)
    : QAbstractTableModel(parent), history_(history) {
    ReadAgain();
}

std::vector<JobRecord> HistoryModel::Page(std::int64_t beforeId, std::int64_t afterId,
                                          int limit) const {
    // With no history every read is empty, so complete_ turns true and the table stays empty.
    if (!history_) return {};
    HistoryFilter f = filter_;
    f.beforeId = beforeId;
    f.afterId = afterId;
    f.limit = limit;
    return history_->List(f);
}

void HistoryModel::ReadAgain() {
    beginResetModel();
    rows_ = Page(0, 0, kPageSize);
    // A short page means nothing older matches: 37 rows from a page of 100 sets complete_, while
    // exactly 100 leaves it false and costs one more fetch, which may be empty.
    complete_ = rows_.size() < static_cast<std::size_t>(kPageSize);
    endResetModel();
}

void HistoryModel::SetFilter(const HistoryFilter& filter) {
    filter_ = filter;
    ReadAgain();
}

void HistoryModel::Refresh() {
    // With no rows there is no top id to read after, and under a result filter a job that ends can
    // belong among rows already shown, so both cases read the table again.
    if (rows_.empty() || !filter_.result.empty()) {
        // As many rows as were read, so that the view keeps its place.
        const int shown = std::max(static_cast<int>(rows_.size()), kPageSize);
        beginResetModel();
        rows_ = Page(0, 0, shown);
        complete_ = rows_.size() < static_cast<std::size_t>(shown);
        endResetModel();
        return;
    }
    // Asks for one more than kNewRowsAtOnce: getting 1001 back proves more than 1000 arrived, and
    // the table is read again rather than inserted into.
    std::vector<JobRecord> newer = Page(0, rows_.front().id, kNewRowsAtOnce + 1);
    if (newer.size() > static_cast<std::size_t>(kNewRowsAtOnce)) {
        ReadAgain();
        return;
    }
    if (!newer.empty()) {
        // The newer rows come newest first, so they go in as one block above the old top row in
        // the order read.
        beginInsertRows({}, 0, static_cast<int>(newer.size()) - 1);
        rows_.insert(rows_.begin(), std::make_move_iterator(newer.begin()),
                     std::make_move_iterator(newer.end()));
        endInsertRows();
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Running jobs, and jobs an IPP printer still holds, change after they are read.
        if (!rows_[i].result.empty() && !PrinterJobMayChange(rows_[i])) continue;
        auto now = history_->Find(rows_[i].id);
        // A job no longer found, or found with the same result and printer state, keeps its row
        // untouched.
        if (!now ||
            (now->result == rows_[i].result && now->printerJobState == rows_[i].printerJobState))
            continue;
        rows_[i] = std::move(*now);
        const int row = static_cast<int>(i);
        // Only the changed row is signalled, so the view keeps its selection and scroll position.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void HistoryModel::Mark(std::set<std::int64_t> ids) {
    marked_ = std::move(ids);
    // Bold may change on any row, so the whole range is repainted.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int HistoryModel::RowOf(std::int64_t id) {
    for (;;) {
        // Newest first: the ids fall down the rows.
        const auto it =
            std::lower_bound(rows_.begin(), rows_.end(), id,
                             [](const JobRecord& r, std::int64_t v) { return r.id > v; });
        if (it != rows_.end() && it->id == id) return static_cast<int>(it - rows_.begin());
        // Only a search that ran off the end of an incomplete list reads another page and tries
        // again.
        if (it != rows_.end() || complete_) return -1;
        fetchMore({});
    }
}

const JobRecord* HistoryModel::Job(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    const JobRecord* job = Job(index.row());
    if (!job) return {};
    if (role == Qt::FontRole && marked_.count(job->id)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Id || index.column() == Bytes))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Tooltips give the same text as the cell, so a cell elided in the view can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case Id:
            return QString::number(job->id);
        case Started:
            return QDateTime::fromSecsSinceEpoch(job->started)
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Queue:
            return Text(job->queue);
        case Ticket:
            return Text(job->ticket);
        case File:
            return Text(job->file);
        case Bytes:
            return QString::number(job->bytes);
        case Result:
            return job->result.empty() ? QStringLiteral("running") : Text(job->result);
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"Id",   "Started", "Queue", "Ticket",
                                          "File", "Bytes",   "Result"};
    // A section outside 0 to 6 gets an empty value.
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

bool HistoryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void HistoryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Continues below the last row's id; with no rows 0 is passed, as ReadAgain does, which reads
    // from the newest.
    std::vector<JobRecord> more = Page(rows_.empty() ? 0 : rows_.back().id, 0, kPageSize);
    // Set before the empty check, so an empty page also ends further fetching.
    complete_ = more.size() < static_cast<std::size_t>(kPageSize);
    if (more.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
    endInsertRows();
}

}  // namespace quillon
