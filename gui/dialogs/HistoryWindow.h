// The Job History window: the recorded jobs newest first, filtered by queue, result and text,
// the selected job's every field, Send Again and Open Containing Folder. It looks for changes of
// the history once a second while it is shown, so jobs of other programs appear as they end, and
// meanwhile asks the IPP printers about the jobs they still hold.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include <QDialog>
#include <QUrl>

#include "core/history/JobHistory.h"
#include "core/platform/Prompt.h"
#include "core/submit/IppJobFollower.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace quillon {

class HistoryModel;

// What the window asks of the program.
struct HistoryActions {
    std::function<void(std::int64_t id)> sendAgain;  // the main window's send of a recorded job
    std::function<bool()> busy;                      // a send runs: Send Again waits
    std::function<void(const QUrl&)> openUrl;        // the desktop opens a folder
};

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    // history may be null: the window says the history cannot be used.
    HistoryWindow(JobHistory* history, IPrompt& prompt, HistoryActions actions,
                  QWidget* parent = nullptr);

    // Shows the jobs with those of ids marked and the newest of them selected (the filters give
    // way when they hide it); without ids the newest job is selected unless one is.
    void ShowJobs(const std::set<std::int64_t>& ids);
    // Looks for changes now (the timer's work).
    void Poll();

    HistoryModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QComboBox* queueFilter() const { return queue_; }
    QComboBox* resultFilter() const { return result_; }
    QLineEdit* textFilter() const { return text_; }
    QPlainTextEdit* details() const { return details_; }
    QPushButton* sendAgainButton() const { return sendAgain_; }
    QPushButton* openFolderButton() const { return openFolder_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildWidgets();
    void FillQueueNames();
    void ApplyFilter();
    void ShowSelected();
    void SyncButtons();
    const JobRecord* Selected() const;
    void SendAgain();
    void OpenFolder();

    JobHistory* history_;
    IPrompt& prompt_;
    HistoryActions actions_;
    HistoryStamp stamp_;
    HistoryModel* model_ = nullptr;
    QComboBox* queue_ = nullptr;
    QComboBox* result_ = nullptr;
    QLineEdit* text_ = nullptr;
    QTableView* table_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* sendAgain_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QTimer* poll_ = nullptr;
    QTimer* typing_ = nullptr;  // the text filter applies once typing pauses
    IppJobFollower follower_;   // while shown: the poll then shows the states it writes
};

}  // namespace quillon
