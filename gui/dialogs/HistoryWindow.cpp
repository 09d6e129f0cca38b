/*
 * Builds the Job History dialog around a HistoryModel and keeps it in step with the history while
 * shown. The filter widgets feed ApplyFilter, which gives the model a new filter; selection and
 * model signals feed ShowSelected, which fills the details pane and sets the buttons. A timer runs
 * Poll, which compares the history's stamp with the last one seen and only on a change refreshes
 * the queue names and rows, then finds the selected job again by id. showEvent starts the timer
 * and the IPP follower and hideEvent stops both; Send Again and Open Containing Folder act only
 * through the HistoryActions callbacks.
 */
#include "gui/dialogs/HistoryWindow.h"

#include <filesystem>

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include "core/history/JobText.h"
#include "gui/dialogs/HistoryModel.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

// The text filter waits this long after the last keystroke, so a word typed rereads the history
// once rather than once per letter.
constexpr int kTypingPauseMs = 250;
// Each result is also the item's data; "All results" has none, so its data reads as an empty
// string and filters nothing.
constexpr const char* kResults[] = {"sent",      "failed",  "refused",
                                    "cancelled", "aborted", "interrupted"};

QLabel* BuddyLabel(const QString& text, const char* name, QWidget* buddy) {
    auto* label =
        Named(new QLabel(text), QLatin1String(name), Plain(text).remove(QLatin1Char(':')));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

HistoryWindow::HistoryWindow(JobHistory* history, IPrompt& prompt, HistoryActions actions,
                             QWidget* parent)
    : QDialog(parent), history_(history), prompt_(prompt), actions_(std::move(actions)) {
    model_ = new HistoryModel(history_, this);
    // The model has just read the rows, so this stamp makes the first Poll skip a refresh unless
    // the history changed since.
    if (history_) stamp_ = history_->Stamp();
    BuildWidgets();
    FillQueueNames();

    connect(queue_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
    connect(result_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
    // Each keystroke restarts the single-shot timer, and ApplyFilter runs only when it runs out.
    connect(text_, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(typing_, &QTimer::timeout, this, &HistoryWindow::ApplyFilter);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryWindow::ShowSelected);
    // A reset drops the selection, so the details and buttons must follow it.
    connect(model_, &QAbstractItemModel::modelReset, this, &HistoryWindow::ShowSelected);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                // Changed rows redraw the details only when they take in the current row, as when
                // the selected running job ends.
                const int row = table_->currentIndex().row();
                if (row >= top.row() && row <= bottom.row()) ShowSelected();
            });
    connect(poll_, &QTimer::timeout, this, &HistoryWindow::Poll);
    connect(sendAgain_, &QPushButton::clicked, this, &HistoryWindow::SendAgain);
    connect(openFolder_, &QPushButton::clicked, this, &HistoryWindow::OpenFolder);
    // Starts with an empty details pane and the buttons disabled, since nothing is selected yet.
    ShowSelected();
}

void HistoryWindow::BuildWidgets() {
    Named(this, "historyWindow", "Job History");
    setWindowTitle(QStringLiteral("Job History"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    queue_ = Named(new QComboBox, "historyQueue", "Queue");
    result_ = Named(new QComboBox, "historyResult", "Result");
    result_->addItem(QStringLiteral("All results"));
    for (const char* r : kResults)
        result_->addItem(QLatin1String(r), QLatin1String(r));
    text_ = Named(new QLineEdit, "historySearch", "Search");
    text_->setPlaceholderText(QStringLiteral("File, queue, ticket or message"));
    text_->setClearButtonEnabled(true);
    auto* filters = new QHBoxLayout;
    filters->addWidget(BuddyLabel(QStringLiteral("&Queue:"), "label.historyQueue", queue_));
    filters->addWidget(queue_);
    filters->addSpacing(8);
    filters->addWidget(BuddyLabel(QStringLiteral("&Result:"), "label.historyResult", result_));
    filters->addWidget(result_);
    filters->addSpacing(8);
    filters->addWidget(BuddyLabel(QStringLiteral("&Search:"), "label.historySearch", text_));
    filters->addWidget(text_, 1);

    table_ = Named(new QTableView, "historyTable", "Jobs");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next widget instead of walking its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);  // a path's file name stays in sight
    table_->setAlternatingRowColors(true);
    // Fixed row heights: the view never measures the rows it is given.
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's height plus 6 pixels of padding.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    // File has no width of its own: it stretches over what the other columns leave.
    const int widths[] = {56, 150, 110, 110, 0, 80, 80};
    for (int c = 0; c < HistoryModel::ColumnCount; ++c)
        if (widths[c] > 0) table_->setColumnWidth(c, widths[c]);
    columns->setSectionResizeMode(HistoryModel::File, QHeaderView::Stretch);

    details_ = Named(new QPlainTextEdit, "historyDetails", "Job details");
    details_->setReadOnly(true);
    details_->setLineWrapMode(QPlainTextEdit::NoWrap);
    details_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    details_->setTabChangesFocus(true);
    auto* split = Named(new QSplitter(Qt::Vertical), "historySplitter", "Jobs and details");
    split->addWidget(table_);
    split->addWidget(details_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    state_ = Named(new QLabel, "historyState", "History state");
    sendAgain_ =
        Named(new QPushButton(QStringLiteral("Send &Again")), "historySendAgain", "Send Again");
    openFolder_ = Named(new QPushButton(QStringLiteral("Open Containing &Folder")),
                        "historyOpenFolder", "Open Containing Folder");
    auto* close = Named(new QPushButton(QStringLiteral("&Close")), "historyClose", "Close");
    // Enter in the table or a filter must not send anything again.
    for (QPushButton* b : {sendAgain_, openFolder_, close})
        b->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(state_, 1);
    buttons->addWidget(sendAgain_);
    buttons->addWidget(openFolder_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    table_->setFocus();  // where the window opens
    if (!history_) state_->setText(QStringLiteral("The job history cannot be used."));
    state_->setAccessibleDescription(state_->text());

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(kTypingPauseMs);
    resize(860, 560);
}

void HistoryWindow::FillQueueNames() {
    if (!history_) {
        queue_->addItem(QStringLiteral("All queues"));
        return;
    }
    const QString chosen = queue_->currentData().toString();
    // Without the blocker, clearing and refilling would emit currentIndexChanged and run
    // ApplyFilter, rereading the table on every change of the history.
    const QSignalBlocker quiet(queue_);
    queue_->clear();
    queue_->addItem(QStringLiteral("All queues"));
    for (const std::string& name : history_->QueueNames())
        queue_->addItem(QString::fromStdString(name), QString::fromStdString(name));
    const int at = queue_->findData(chosen);
    // The chosen queue is found again by its data; "All queues" has none, and a queue no longer
    // listed is not found, so both land on the first item.
    queue_->setCurrentIndex(chosen.isEmpty() || at < 0 ? 0 : at);
}

void HistoryWindow::ApplyFilter() {
    // Stopped here so that a combo change during typing applies the text too, and the pending
    // timeout does not apply it a second time.
    typing_->stop();
    HistoryFilter f;
    f.queue = queue_->currentData().toString().toStdString();
    f.result = result_->currentData().toString().toStdString();
    f.text = text_->text().toStdString();
    model_->SetFilter(f);
}

const JobRecord* HistoryWindow::Selected() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // The selection mode is single, so the first selected row is the only one.
    return rows.isEmpty() ? nullptr : model_->Job(rows.first().row());
}

void HistoryWindow::ShowSelected() {
    const JobRecord* job = Selected();
    details_->setPlainText(job ? QString::fromStdString(JobDetailsText(*job)) : QString());
    SyncButtons();
}

void HistoryWindow::SyncButtons() {
    const bool selected = Selected() != nullptr;
    // Send Again waits while busy reports a send; with no busy callback it follows the selection
    // alone.
    sendAgain_->setEnabled(selected && !(actions_.busy && actions_.busy()));
    openFolder_->setEnabled(selected);
}

void HistoryWindow::Poll() {
    // Runs before the stamp check, so the buttons follow busy within one tick even when the
    // history is unchanged.
    SyncButtons();
    if (!history_) return;
    const HistoryStamp now = history_->Stamp();
    if (now == stamp_) return;
    stamp_ = now;
    const JobRecord* job = Selected();
    // 0 stands for nothing selected.
    const std::int64_t selected = job ? job->id : 0;
    // New jobs can bring new queue names.
    FillQueueNames();
    model_->Refresh();
    // A read of the whole table forgets the selection.
    if (selected && !Selected()) {
        // RowOf may read further pages to find the job again.
        const int row = model_->RowOf(selected);
        if (row >= 0) table_->selectRow(row);
    }
}

void HistoryWindow::ShowJobs(const std::set<std::int64_t>& ids) {
    // Polls first, so jobs just recorded by a send are among the rows before they are marked and
    // looked up.
    Poll();
    model_->Mark(ids);
    if (ids.empty()) {
        // The arrow keys start from the newest job, whose fields show at once.
        if (!Selected() && model_->rowCount() > 0) table_->selectRow(0);
        return;
    }
    // std::set keeps its ids ascending, so the last one is the highest id.
    const std::int64_t newest = *ids.rbegin();
    int row = model_->RowOf(newest);
    if (row < 0) {
        // The filters hide the jobs: show every job.
        const QSignalBlocker q(queue_), r(result_), t(text_);
        queue_->setCurrentIndex(0);
        result_->setCurrentIndex(0);
        text_->clear();
        ApplyFilter();
        row = model_->RowOf(newest);
    }
    if (row < 0) return;
    table_->selectRow(row);
    // The selected job shows at the top of the view, with the rest of the send's jobs below it.
    table_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

void HistoryWindow::SendAgain() {
    const JobRecord* job = Selected();
    if (!job || (actions_.busy && actions_.busy()) || !actions_.sendAgain) return;
    actions_.sendAgain(job->id);
    // The progress window hands the activation back to the main window as it goes: take it back
    // once that is done.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void HistoryWindow::OpenFolder() {
    const JobRecord* job = Selected();
    if (!job) return;
    // The folder is the parent of the recorded file's path.
    const std::filesystem::path folder = std::filesystem::path(job->file).parent_path();
    std::error_code ec;
    // The error_code form turns a folder that cannot be checked into a missing one instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        prompt_.Tell("The folder " + folder.string() + " does not exist any more.",
                     MessageIcon::Warning);
        return;
    }
    // Without an openUrl callback the button does nothing more.
    if (actions_.openUrl) actions_.openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Catches changes made while hidden without waiting for the timer's first tick.
    Poll();
    poll_->start();
    // The follower runs only when there is a history for its states.
    if (history_) follower_.Start(*history_);
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    // While hidden nothing polls the history or follows the printers.
    poll_->stop();
    follower_.Stop();
    QDialog::hideEvent(event);
}

}  // namespace quillon
