/*
 * Lists the user's hot folders with their watchers' live state and changes the list file through a
 * modal HotFolderForm. HotFoldersDlg rereads the list file and the watcher status files every two
 * seconds and after each change, rebuilding every row and selecting the same row number again.
 * Add, Edit, Remove and Pause each end in UpdateHotFolders on the list file, whose problems come
 * back as text in the message label. HotFolderChoicesOf gathers the user folder, the queues and a
 * ticket lister from a Workspace.
 */
#include "gui/dialogs/HotFoldersDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/hotfolders/HotFolderList.h"
#include "core/hotfolders/WatcherStatus.h"
#include "core/tickets/TicketFiles.h"
#include "core/workspace/Workspace.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A field with its label: the label's text is the field's accessible name.
template <typename W>
W* Field(QFormLayout* form, W* widget, const char* objectName, const QString& label,
         QWidget* shown = nullptr) {
    Named(widget, objectName, Plain(label));
    // The label's object name is the field's with "Label" added, and both carry the same
    // accessible name.
    auto* l = Named(new QLabel(label), QString(objectName) + "Label", Plain(label));
    l->setBuddy(widget);
    // shown lets a composite row, such as the folder field with its Browse button, be laid out
    // while the buddy and names stay on the field itself.
    form->addRow(l, shown ? shown : widget);
    return widget;
}

QPushButton* Button(const QString& text, const char* objectName) {
    return Named(new QPushButton(text), objectName, Plain(text));
}

// The ticket list starts with these two fixed items, so a queue's ticket names begin at index 2.
constexpr int kQueuesTicket = 0;
constexpr int kNoTicket = 1;
constexpr int kStatusRefreshMs = 2000;

}  // namespace

HotFolderForm::HotFolderForm(const HotFolderChoices& choices, const HotFolder* editing,
                             QWidget* parent)
    : QDialog(parent), choices_(choices) {
    if (editing) {
        // The name being edited goes to PutHotFolder along with the edited entry.
        hot_ = *editing;
        editing_ = editing->name;
    }
    setObjectName("hotFolderForm");
    setWindowTitle(editing ? "Edit Hot Folder" : "Add Hot Folder");
    setAccessibleName(windowTitle());
    auto* form = new QFormLayout;
    name_ = Field(form, new QLineEdit(Q(hot_.name)), "hotFolderName", "&Name:");
    folder_ = new QLineEdit(Q(hot_.folder));
    auto* browse = Button("B&rowse...", "hotFolderBrowse");
    auto* folderRow = new QWidget;
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(folder_);
    folderLayout->addWidget(browse);
    Field(form, folder_, "hotFolderFolder", "&Folder:", folderRow);
    queue_ = Field(form, new QComboBox, "hotFolderQueue", "&Queue:");
    for (const CPrintQueue& q : choices_.queues)
        queue_->addItem(Q(q.name));
    // Matched by text; on a combo that cannot be edited a queue no longer offered is not found and
    // the first queue stays chosen.
    if (editing) queue_->setCurrentText(Q(hot_.queue));
    ticket_ = Field(form, new QComboBox, "hotFolderTicket", "&Ticket:");
    archive_ = Field(form, new QLineEdit(Q(hot_.archive)), "hotFolderArchive", "&Archive folder:");
    archive_->setPlaceholderText(Q(std::string(kDefaultArchiveName) + "/ inside the folder"));
    deleteSent_ =
        Named(new QCheckBox("&Delete sent files"), "hotFolderDelete", "Delete sent files");
    // A new hot folder starts with sent files kept, not deleted.
    deleteSent_->setChecked(editing && hot_.DeletesSent());
    // An archive folder means nothing when sent files are deleted, so its field is off.
    archive_->setEnabled(!deleteSent_->isChecked());
    form->addRow(QString(), deleteSent_);
    errors_ = Field(form, new QLineEdit(Q(hot_.errors)), "hotFolderErrors", "&Errors folder:");
    errors_->setPlaceholderText(Q(std::string(kDefaultErrorsName) + "/ inside the folder"));
    setMinimumWidth(520);
    message_ = Named(new QLabel, "hotFolderFormMessage", "Problem");
    message_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Named(buttons->button(QDialogButtonBox::Ok), "hotFolderOk", "OK");
    Named(buttons->button(QDialogButtonBox::Cancel), "hotFolderCancel", "Cancel");
    // Save needs a chosen queue, so OK is off when there are none.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(queue_->count() > 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    FillTickets();
    // Must follow FillTickets, since the named tickets exist in the list only after it.
    if (editing && hot_.ticketMode == HotFolderTicket::Named)
        ticket_->setCurrentText(Q(hot_.ticket));
    if (editing && hot_.ticketMode == HotFolderTicket::None) ticket_->setCurrentIndex(kNoTicket);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, "Hot Folder", folder_->text());
        if (!dir.isEmpty()) folder_->setText(dir);
    });
    // Tickets depend on the queue, so a queue change refills the list and falls back to the
    // queue's ticket.
    connect(queue_, &QComboBox::currentIndexChanged, this, [this] { FillTickets(); });
    connect(deleteSent_, &QCheckBox::toggled, archive_,
            [this](bool on) { archive_->setEnabled(!on); });
    // Save accepts only on success; otherwise the form stays open with the problem shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void HotFolderForm::FillTickets() {
    ticket_->clear();
    ticket_->addItem("(queue's)");
    ticket_->addItem("(none)");
    const int row = queue_->currentIndex();
    // Without a ticket lister only the two fixed choices are offered.
    if (row >= 0 && choices_.tickets)
        for (const std::string& t : choices_.tickets(choices_.queues[static_cast<size_t>(row)]))
            ticket_->addItem(Q(t));
}

void HotFolderForm::Save() {
    const int row = queue_->currentIndex();
    if (row < 0) return;
    const CPrintQueue& queue = choices_.queues[static_cast<size_t>(row)];
    HotFolder hot = hot_;
    hot.name = name_->text().toStdString();
    // The folder, archive and errors paths are trimmed; the name is kept as typed.
    hot.folder = folder_->text().trimmed().toStdString();
    hot.queue = queue.name;
    const int ticket = ticket_->currentIndex();
    // Index 0 takes the queue's ticket, 1 takes none, and 2 or more names the ticket shown.
    hot.ticketMode = ticket == kQueuesTicket ? HotFolderTicket::Queues
                     : ticket == kNoTicket   ? HotFolderTicket::None
                                             : HotFolderTicket::Named;
    hot.ticket = hot.ticketMode == HotFolderTicket::Named ? ticket_->currentText().toStdString()
                                                          : std::string();
    hot.archive = archive_->text().trimmed().toStdString();
    hot.errors = errors_->text().trimmed().toStdString();
    CompleteHotFolder(hot, deleteSent_->isChecked());
    // Checked against the chosen queue before the list file is touched; the first problem is shown
    // and nothing is written.
    if (const auto problem = CheckHotFolder(hot, &queue)) {
        message_->setText(Q(*problem));
        return;
    }
    std::string told;
    // The edit returns false on a problem so the list is left unsaved, and any message from either
    // the edit or UpdateHotFolders lands in told.
    const bool saved = UpdateHotFolders(
        choices_.userFolder / kHotFolderListName,
        [&](std::vector<HotFolder>& list) {
            const auto problem = PutHotFolder(list, hot, editing_);
            if (problem) told = *problem;
            return !problem;
        },
        [&told](MessageIcon, const std::string& text) { told = text; });
    if (saved)
        accept();
    else
        message_->setText(Q(told));
}

HotFoldersDlg::HotFoldersDlg(HotFolderChoices choices, QWidget* parent)
    : QDialog(parent), choices_(std::move(choices)) {
    setObjectName("hotFoldersDialog");
    setWindowTitle("Hot Folders");
    setAccessibleName("Hot Folders");
    // The nine columns match, in order, the nine texts each row gets in Reload.
    table_ = Named(new QTableWidget(0, 9), "hotFolderTable", "Hot folders");
    table_->setHorizontalHeaderLabels(
        {"Name", "State", "Sent", "Refused", "Folder", "Queue", "Ticket", "Archive", "Errors"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    message_ = Named(new QLabel, "hotFoldersMessage", "Problem");
    message_->setWordWrap(true);
    auto* add = Button("&Add...", "hotFolderAdd");
    edit_ = Button("&Edit...", "hotFolderEdit");
    remove_ = Button("&Remove", "hotFolderRemove");
    pause_ = Button("&Pause", "hotFolderPause");
    auto* close = Button("&Close", "hotFoldersClose");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit_, remove_, pause_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(message_);
    layout->addLayout(buttons);
    resize(900, 320);

    connect(add, &QPushButton::clicked, this, [this] { Open(false); });
    connect(edit_, &QPushButton::clicked, this, [this] { Open(true); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { Open(true); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        ChangeChosen([](std::vector<HotFolder>& list, const std::string& name) {
            return RemoveHotFolder(list, name);
        });
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        // Pause and Resume share the button: it flips the chosen folder's paused flag.
        const bool pause = !Chosen()->paused;
        ChangeChosen([pause](std::vector<HotFolder>& list, const std::string& name) {
            return PauseHotFolder(list, name, pause);
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &HotFoldersDlg::UpdateButtons);
    // The watchers write their status files while the dialog is open.
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &HotFoldersDlg::Reload);
    refresh->start(kStatusRefreshMs);
    Reload();
}

std::filesystem::path HotFoldersDlg::ListFile() const {
    return choices_.userFolder / kHotFolderListName;
}

void HotFoldersDlg::Reload() {
    // A row is remembered only when something is selected, since currentRow can outlive a cleared
    // selection.
    const int current = table_->selectedItems().isEmpty() ? -1 : table_->currentRow();
    HotFolderListLoad load = LoadHotFolders(ListFile());
    list_ = std::move(load.hotFolders);
    // A load error is shown while whatever list came back is still listed.
    if (!load.error.empty()) message_->setText(Q(load.error));
    const std::vector<HotFolderStatus> statuses = ReadWatcherStatuses(choices_.userFolder);
    table_->setRowCount(static_cast<int>(list_.size()));
    for (int r = 0; r < table_->rowCount(); ++r) {
        const HotFolder& h = list_[static_cast<size_t>(r)];
        // ShownState picks this folder's state and counts out of all the watchers' statuses.
        const HotFolderShownState shown = ShownState(statuses, h);
        // The state first: the paths are long and would push it out of sight.
        const std::string texts[] = {h.name,
                                     shown.state,
                                     std::to_string(shown.sent),
                                     std::to_string(shown.errors),
                                     h.folder,
                                     h.queue,
                                     TicketText(h),
                                     h.DeletesSent() ? std::string("delete") : h.archive,
                                     h.errors};
        for (int c = 0; c < table_->columnCount(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(Q(texts[c])));
    }
    table_->resizeColumnsToContents();
    // The old selection is cleared and the same row number picked again, so after a removal the
    // folder now in that row, if any, is selected.
    table_->clearSelection();
    if (current >= 0 && current < table_->rowCount()) table_->selectRow(current);
    UpdateButtons();
}

const HotFolder* HotFoldersDlg::Chosen() const {
    const int row = table_->currentRow();
    // currentRow alone is not enough: it stays set after clearSelection, so a selected item is
    // required too.
    if (table_->selectedItems().isEmpty() || row < 0 || row >= static_cast<int>(list_.size()))
        return nullptr;
    return &list_[static_cast<size_t>(row)];
}

void HotFoldersDlg::UpdateButtons() {
    const HotFolder* chosen = Chosen();
    for (QPushButton* b : {edit_, remove_, pause_})
        b->setEnabled(chosen);
    const QString pause = chosen && chosen->paused ? "Res&ume" : "&Pause";
    pause_->setText(pause);
    pause_->setAccessibleName(Plain(pause));
}

void HotFoldersDlg::Open(bool edit) {
    const int row = table_->currentRow();
    if (edit && row < 0) return;
    // The form copies the entry at once, so the Reload that follows cannot disturb it.
    HotFolderForm form(choices_, edit ? &list_[static_cast<size_t>(row)] : nullptr, this);
    // A saved form clears the old problem; the list is reread either way.
    if (form.exec() == QDialog::Accepted) message_->clear();
    Reload();
}

void HotFoldersDlg::ChangeChosen(const ListChange& change) {
    const HotFolder* chosen = Chosen();
    if (!chosen) return;
    // The name is copied before the list changes, and the change finds the folder by name rather
    // than by row.
    const std::string name = chosen->name;
    std::string told;
    const bool changed = UpdateHotFolders(
        ListFile(),
        [&](std::vector<HotFolder>& list) {
            const auto problem = change(list, name);
            if (problem) told = *problem;
            return !problem;
        },
        [&told](MessageIcon, const std::string& text) { told = text; });
    // A change that went through clears any old problem text.
    message_->setText(changed ? QString() : Q(told));
    Reload();
}

HotFolderChoices HotFolderChoicesOf(const Workspace& ws) {
    HotFolderChoices choices;
    choices.userFolder = ws.folders().userFolder;
    choices.queues = ws.Queues();
    // The init capture holds its own copy of the folders, so the lister does not depend on the
    // Workspace staying alive.
    choices.tickets = [folders = ws.folders()](const CPrintQueue& q) {
        std::vector<std::string> names;
        // A model with no ticket folder lists no named tickets, leaving the two fixed choices.
        if (const PathResult folder = folders.ModelTicketFolder(q.model))
            for (const TicketRow& row : ListTicketRows(folder.path, q.model, q.version, {}))
                names.push_back(row.name);
        return names;
    };
    return choices;
}

void RunHotFoldersDialog(QWidget* parent, HotFolderChoices choices) {
    HotFoldersDlg dialog(std::move(choices), parent);
    // Returns only once the person closes the dialog.
    dialog.exec();
}

}  // namespace quillon
