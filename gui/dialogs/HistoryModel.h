// The jobs of the job history as a table, newest first, read a page at a time as the view
// scrolls to them (canFetchMore/fetchMore), so that 100,000 jobs open as fast as 100.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <QAbstractTableModel>

#include "core/history/JobHistory.h"

namespace quillon {

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Started, Queue, Ticket, File, Bytes, Result, ColumnCount };
    static constexpr int kPageSize = 100;

    // history may be null (no usable history): the table stays empty.
    explicit HistoryModel(JobHistory* history, QObject* parent = nullptr);

    // The rows that match filter (its limit and ids are the model's own), from the newest.
    void SetFilter(const HistoryFilter& filter);
    const HistoryFilter& Filter() const { return filter_; }
    // Brings the rows up to date after the history changed: new jobs on top, running jobs with
    // how they ended. Under a result filter a job that ends may join the middle: read again.
    void Refresh();
    // Rows shown in bold (the jobs of the main window's last send).
    void Mark(std::set<std::int64_t> ids);
    // The row of job id, reading further pages while it may still come; -1 when it does not.
    int RowOf(std::int64_t id);
    const JobRecord* Job(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<JobRecord> Page(std::int64_t beforeId, std::int64_t afterId, int limit) const;
    void ReadAgain();

    JobHistory* history_;
    HistoryFilter filter_;
    std::vector<JobRecord> rows_;
    bool complete_ = true;  // every matching row is read
    std::set<std::int64_t> marked_;
};

}  // namespace quillon
