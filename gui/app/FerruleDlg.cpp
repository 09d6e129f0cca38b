/*
 * Runs the main window as a view over the Workspace. Menu actions, list selections, keys, drops
 * and the F1 shortcut become Workspace calls through RunCommand or the selection handlers. Sync()
 * then refills both lists and the menu states from what the workspace holds, and syncing_ keeps
 * Sync's own list changes from coming back as selections. Sending, the job history, hot folders
 * and closing go through the seams and the helpers this window owns. The destructor tears these
 * down in dependency order.
 */
#include "gui/app/FerruleDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

#include "core/hotfolders/HotFolderRunner.h"
#include "gui/adapters/EditorAdapter.h"
#include "gui/dialogs/HistoryWindow.h"
#include "gui/dialogs/HotFolderStopDlg.h"
#include "gui/editor/UIEditor.h"

namespace quillon::app {

namespace {

// Gives the top-level index of the first selected item, or -1 when nothing is selected. The lists
// use single selection, so that is the one selected row.
int SelectedRow(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.first());
}

// Fills list with rows (name, description) unless it shows them already, and selects row.
template <typename Rows, typename Name, typename Description>
void FillRows(QTreeWidget* list, const Rows& rows, Name name, Description description, int row) {
    // Compares row by row before rebuilding, so a Sync that changes nothing keeps the existing
    // items. Example: three rows where only row 2's description differs still clears the list and
    // rebuilds all three.
    bool same = list->topLevelItemCount() == static_cast<int>(rows.size());
    for (int i = 0; same && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        same =
            item->text(0) == QString::fromStdString(name(rows[static_cast<std::size_t>(i)])) &&
            item->text(1) == QString::fromStdString(description(rows[static_cast<std::size_t>(i)]));
    }
    if (!same) {
        list->clear();
        for (const auto& r : rows)
            new QTreeWidgetItem(
                list, {QString::fromStdString(name(r)), QString::fromStdString(description(r))});
    }
    // A row out of range, such as -1 for no selection, clears the selection instead of selecting
    // anything.
    if (row >= 0 && row < list->topLevelItemCount()) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->setCurrentItem(item);
        list->scrollToItem(item);
    } else {
        list->clearSelection();
    }
}

}  // namespace

// The widgets are built first because the editor factory captures formHost_. The workspace is made
// after that with the factory, and seams.prompt must be set because it is dereferenced here.
CFerruleDlg::CFerruleDlg(Folders folders, WindowSeams seams, QWidget* parent)
    : QMainWindow(parent), seams_(std::move(seams)) {
    BuildWidgets();
    TicketEditorFactory factory;
    if (seams_.buildEditor)
        factory = MakeEditorFactory(formHost_, formHost_, [this](editor::CUIEditor& e) {
            editor_ = &e;
            modelHelpFile_ = e.HelpFilePath();
            e.setMinimumSize(e.FormSize());
            formHost_->layout()->addWidget(&e);
        });
    ws_ = std::make_unique<Workspace>(std::move(folders), *seams_.prompt, std::move(factory));
    Connect();
}

CFerruleDlg::~CFerruleDlg() {
    // Closed without the close steps (tests): the file being sent is aborted.
    hotFolders_.reset();
    // The history window reads the workspace's history: it goes before the workspace.
    delete history_.data();
    // The editor's widget is a child of this window: the workspace deletes it first.
    ws_.reset();
}

void CFerruleDlg::Connect() {
    // The id is copied into c because a structured binding cannot be captured by a lambda before
    // C++20. RunCommand itself checks whether the command is enabled.
    for (const auto& [id, action] : menu_.actions)
        connect(action, &QAction::triggered, this, [this, c = id] { RunCommand(c); });
    connect(queueList_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = SelectedRow(queueList_);
        // A queue row cannot be unselected in the workspace: the current queue stays.
        if (syncing_ || row < 0) return;
        ws_->SelectQueue(row);
        Sync();
    });
    // Unlike the queue list, an empty ticket selection (-1) is passed on to the workspace.
    connect(ticketList_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        ws_->SelectTicket(SelectedRow(ticketList_));
        Sync();
    });
    connect(queueList_, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(Command::QueuesEdit); });
    // Tooltip events arrive at the viewport, so eventFilter watches it; the lists themselves are
    // watched for the Delete key.
    queueList_->viewport()->installEventFilter(this);
    for (QTreeWidget* list : {queueList_, ticketList_}) {
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { ShowContextMenu(list, pos); });
        list->installEventFilter(this);
    }
    connect(expandButton_, &QPushButton::clicked, this, &CFerruleDlg::ToggleExpanded);
    // Pressed and released only redraw the button's icon as down or up; clicked is what toggles
    // the editor.
    connect(expandButton_, &QPushButton::pressed, this, &CFerruleDlg::ShowExpandState);
    connect(expandButton_, &QPushButton::released, this, &CFerruleDlg::ShowExpandState);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // WindowShortcut makes F1 work from any widget in this window. ContextHelpFile chooses the
    // file by the focus widget, and an empty path opens nothing.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        const std::filesystem::path file = ContextHelpFile();
        if (!file.empty()) OpenHelp(file);
    });
}

bool CFerruleDlg::eventFilter(QObject* watched, QEvent* event) {
    // A queue row's tooltip holds what a narrow column cuts and where the queue sends; made when
    // asked for, so that filling a long list costs nothing more.
    if (event->type() == QEvent::ToolTip && watched == queueList_->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QTreeWidgetItem* item = queueList_->itemAt(help->pos());
        const int row = item ? queueList_->indexOfTopLevelItem(item) : -1;
        // A point off every row, or a row the workspace no longer has, hides any shown tip. The
        // event is consumed either way.
        if (row < 0 || row >= static_cast<int>(ws_->Queues().size())) {
            QToolTip::hideText();
            return true;
        }
        const QString tip =
            QString::fromStdString(DescribeQueue(ws_->Queues()[static_cast<std::size_t>(row)]));
        // Passing the item's rectangle makes the tip go away once the pointer leaves that row.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip), queueList_,
                           queueList_->visualItemRect(item));
        return true;
    }
    // Delete in either list runs the matching delete command, which RunCommand ignores when it is
    // disabled. The key is consumed so the list does not also handle it.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        (watched == queueList_ || watched == ticketList_)) {
        RunCommand(watched == queueList_ ? Command::QueuesDelete : Command::TicketsDelete);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// PlaceWindow comes first because it loads the window settings, and runHotFolders is read from
// them further down.
void CFerruleDlg::Initialise() {
    PlaceWindow();
    ws_->LoadQueues();
    ws_->Initialise();
    ws_->PruneHistory();
    RunHotFolders(ws_->Settings().runHotFolders != 0);
    Sync();
}

// Null while the workspace holds no editor, even if editor_ still points at a widget. editor_
// becomes null by itself once its widget is deleted.
QWidget* CFerruleDlg::editorWidget() const {
    return ws_->Editor() ? editor_.data() : nullptr;
}

// --- showing the workspace -----------------------------------------------------------------

void CFerruleDlg::Sync() {
    // syncing_ is true only while the rows are refilled, so selection signals raised by FillRows
    // are ignored by the handlers in Connect. The menu states are applied afterwards.
    syncing_ = true;
    SyncQueueRows();
    SyncTicketRows();
    syncing_ = false;
    ApplyCommandStates(menu_, ws_->Commands());
}

void CFerruleDlg::SyncQueueRows() {
    FillRows(
        queueList_, ws_->Queues(), [](const CPrintQueue& q) { return q.name; },
        [](const CPrintQueue& q) { return q.description; }, ws_->CurrentQueueRow());
}

void CFerruleDlg::SyncTicketRows() {
    FillRows(
        ticketList_, ws_->TicketRows(), [](const TicketRow& r) { return r.name; },
        [](const TicketRow& r) { return r.description; }, ws_->SelectedTicketRow());
}

void CFerruleDlg::SetContentsEnabled(bool enabled) {
    // Not the window itself: a disabled window disables the progress window and message boxes.
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

QList<QAction*> CFerruleDlg::QueueContextActions() const {
    QList<QAction*> actions;
    for (QAction* a : menu_.queues->actions())
        if (a != menu_.exitSeparator && a != menu_[Command::Exit]) actions.push_back(a);
    return actions;
}

// pos is in viewport coordinates, as a scroll area's customContextMenuRequested gives it, so it is
// mapped from the viewport to global coordinates.
void CFerruleDlg::ShowContextMenu(QTreeWidget* list, const QPoint& pos) {
    const QPoint global = list->viewport()->mapToGlobal(pos);
    if (list == ticketList_) {
        // The ticket list shows the menu bar's Tickets menu unchanged.
        menu_.tickets->exec(global);
        return;
    }
    // A menu of its own: the menu bar's Queues menu is never changed.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("queueContextMenu"));
    menu.setAccessibleName(QStringLiteral("Queues"));
    menu.addActions(QueueContextActions());
    menu.exec(global);
}

// --- commands -------------------------------------------------------------------------------

void CFerruleDlg::RunCommand(Command c) {
    // A disabled command does nothing, not even Sync. Every other command ends in Sync, except
    // Exit, whose Finish syncs and may close the window.
    if (!ws_->Commands().Enabled(c)) return;
    switch (c) {
        case Command::QueuesAdd:
            ws_->AddQueue(seams_.queueDialog);
            break;
        case Command::QueuesEdit:
            ws_->EditQueue(seams_.queueDialog);
            break;
        case Command::QueuesDelete:
            ws_->DeleteQueue();
            break;
        case Command::QueuesSave:
            ws_->SaveQueues();
            break;
        case Command::Exit:
            // Taken first so the workspace holds the current column widths and geometry when it
            // exits.
            TakeViewSettings();
            Finish(ws_->Exit());
            return;
        case Command::TicketsAdd:
        case Command::TicketsClone:
            ws_->AddTicket(seams_.ticketDialog);
            break;
        case Command::TicketsDelete:
            ws_->DeleteTicket();
            break;
        case Command::TicketsSave:
            ws_->SaveTicket();
            break;
        case Command::TicketsLoad:
            ws_->ReloadTicket();
            break;
        case Command::TicketsSetDefault:
            ws_->ResetTicketToDefaults();
            break;
        case Command::SendWithTicket:
            SendFiles(true);
            break;
        case Command::SendWithoutTicket:
            SendFiles(false);
            break;
        case Command::Options:
            // A missing seam or a cancelled dialog saves nothing. When the dialog is confirmed,
            // hot folders start or stop to match the new runHotFolders.
            if (seams_.options && seams_.options(ws_->Settings())) {
                ws_->SaveOptions();
                RunHotFolders(ws_->Settings().runHotFolders != 0);
            }
            break;
        case Command::HotFolders:
            if (seams_.hotFolders) seams_.hotFolders(*ws_);
            break;
        case Command::MainHelp:
            OpenHelp(ws_->folders().helpFolder / "mainHelp.html");
            break;
        case Command::TicketsHelp:
            // modelHelpFile_ is empty until an editor has been built, so this command does nothing
            // before then.
            if (!modelHelpFile_.empty()) OpenHelp(ws_->folders().helpFolder / modelHelpFile_);
            break;
        case Command::About:
            if (seams_.about) seams_.about(ws_->folders().InstallSettingsFile());
            break;
        case Command::JobHistory:
            ShowHistory();
            break;
    }
    Sync();
}

void CFerruleDlg::SendFiles(bool withTicket, std::vector<std::string> files) {
    SendRequest request;
    request.withTicket = withTicket;
    request.files = std::move(files);
    Send(request);
}

void CFerruleDlg::Send(const SendRequest& request) {
    // Without a submitUI seam nothing is sent and the status line keeps its text.
    if (!seams_.submitUI) return;
    const std::unique_ptr<ISubmitUI> ui = seams_.submitUI(this);
    SendFrontEnd frontEnd{*ui, seams_.queueDialog, seams_.ticketDialog};
    // Only the contents are disabled, and only for the synchronous ws_->Send. Jobs are then kept
    // for the status link only when their id is positive.
    SetContentsEnabled(false);
    const SubmitOutcome outcome = ws_->Send(request, frontEnd);
    SetContentsEnabled(true);
    lastSendJobs_.clear();
    for (const FileJob& job : outcome.jobs)
        if (job.id > 0) lastSendJobs_.insert(job.id);
    const QString summary = QString::fromStdString(SendSummary(outcome));
    // The summary is escaped before the link is appended, so markup in it shows as text. The
    // link's target is never read: activating it opens the history with lastSendJobs_.
    QString shown = summary.toHtmlEscaped();
    if (!lastSendJobs_.empty())
        shown += QStringLiteral("&nbsp;&nbsp;<a href=\"history\">Show in Job History</a>");
    sendStatus_->setText(shown);
    // A named label's text is not on the accessibility bus; its description is.
    sendStatus_->setAccessibleDescription(summary);
    // An open history window marks the new jobs at once; a closed one is not opened.
    if (history_) history_->ShowJobs(lastSendJobs_);
}

void CFerruleDlg::SendAgain(std::int64_t id) {
    // Ignored while the workspace is busy. When PrepareResend gives nothing, only Sync runs.
    if (ws_->Busy()) return;
    const std::optional<SendRequest> request = ws_->PrepareResend(id, {}, false);
    if (request) Send(*request);
    Sync();
}

HistoryWindow* CFerruleDlg::historyWindow() const {
    return history_;
}

HistoryWindow* CFerruleDlg::ShowHistory(const std::set<std::int64_t>& ids) {
    // Made on the first call and parented to this window. history_ reads null once that window is
    // deleted, and the next call then makes a new one.
    if (!history_) {
        HistoryActions actions;
        actions.sendAgain = [this](std::int64_t id) { SendAgain(id); };
        actions.busy = [this] { return ws_->Busy(); };
        actions.openUrl = [this](const QUrl& url) {
            if (seams_.openUrl) seams_.openUrl(url);
        };
        history_ = new HistoryWindow(ws_->History(), *seams_.prompt, std::move(actions), this);
    }
    history_->show();
    history_->raise();
    history_->activateWindow();
    // ids defaults to an empty set, which marks no jobs.
    history_->ShowJobs(ids);
    return history_;
}

namespace {

// The local files of a drag, in order; none when anything else comes with them.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        // A single non-local URL discards the whole list. Example: two local files and one web
        // link give no files at all.
        if (!url.isLocalFile()) return {};
        files.push_back(url.toLocalFile().toStdString());
    }
    return files;
}

}  // namespace

void CFerruleDlg::dragEnterEvent(QDragEnterEvent* event) {
    // An unaccepted drag-enter means Qt never delivers the drop. Both conditions are checked again
    // in dropEvent.
    if (ws_->Commands().Enabled(Command::SendWithTicket) &&
        !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

// Files dropped on the window are sent as Send Files With Ticket sends chosen ones.
void CFerruleDlg::dropEvent(QDropEvent* event) {
    std::vector<std::string> files = DroppedFiles(event->mimeData());
    // Nothing is sent when the data holds no local files or sending with a ticket is disabled, and
    // the drop is not accepted.
    if (files.empty() || !ws_->Commands().Enabled(Command::SendWithTicket)) return;
    event->acceptProposedAction();
    SendFiles(true, std::move(files));
    Sync();
}

void CFerruleDlg::OpenHelp(const std::filesystem::path& file) {
    if (seams_.openHelp) seams_.openHelp(file);
}

// Empty when the focus is outside this window. Inside the editor it is the model's help file, or
// empty when none is known; anywhere else it is the main help.
std::filesystem::path CFerruleDlg::ContextHelpFile() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return {};
    const QWidget* e = editorWidget();
    if (e && e->isAncestorOf(focus)) {
        if (modelHelpFile_.empty()) return {};
        return ws_->folders().helpFolder / modelHelpFile_;
    }
    return ws_->folders().helpFolder / "mainHelp.html";
}

// --- closing --------------------------------------------------------------------------------

void CFerruleDlg::RunHotFolders(bool run) {
    // Starting makes a runner only when none exists, and stopping with none does nothing. Example:
    // run false with a runner calls StopHotFolders on it, with this window as parent, then
    // destroys it.
    if (run && !hotFolders_) hotFolders_ = std::make_unique<HotFolderRunner>(ws_->folders());
    if (run || !hotFolders_) return;
    StopHotFolders(this, *hotFolders_);
    hotFolders_.reset();
}

// Closes only on CloseResult::Close. closing_ makes closeEvent accept without asking the workspace
// again.
void CFerruleDlg::Finish(CloseResult result) {
    Sync();
    if (result != CloseResult::Close) return;
    closing_ = true;
    close();
}

void CFerruleDlg::closeEvent(QCloseEvent* event) {
    // A close already settled by Exit only stops the hot folders.
    if (closing_) {
        RunHotFolders(false);
        event->accept();
        return;
    }
    // Any other close is refused while the workspace is busy. Otherwise the workspace decides, and
    // it may keep the window open.
    if (ws_->Busy()) {
        event->ignore();
        return;
    }
    TakeViewSettings();
    // Nothing can hold the program over the bus: the service exposes nothing.
    const CloseResult result = ws_->Close(false);
    Sync();
    if (result == CloseResult::Close) {
        closing_ = true;
        RunHotFolders(false);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace quillon::app
