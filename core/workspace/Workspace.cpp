#include "core/workspace/Workspace.h"

#include "core/workspace/WorkspaceTexts.h"

namespace quillon {

Workspace::Workspace(Folders folders, IPrompt& prompt, TicketEditorFactory editorFactory)
    : folders_(std::move(folders)),
      prompt_(prompt),
      editorFactory_(std::move(editorFactory)),
      queueDialog_(folders_.modelsFolder),
      ticketFolder_(folders_.ticketRoot) {}

Workspace::~Workspace() {
    Detach();
}

// --- start -------------------------------------------------------------------------------

void Workspace::LoadSettings(const ScreenGeometry& screen) {
    settings_ = LoadWindowSettings(folders_.SettingsFile(), screen);
    pageIndex_ = settings_.currentTab;
}

bool Workspace::HoldQueueListLock() {
    lock_.emplace(folders_.QueueListFile());
    if (lock_->Held()) return true;
    prompt_.Tell(lock_->Error(), MessageIcon::Error);
    lock_.reset();
    return false;
}

QueueListState Workspace::LoadQueues() {
    QueueListLoad load = LoadQueueList(folders_.QueueListFile(), prompt_.Sink());
    queues_ = std::move(load.queues);
    listState_ = load.state;
    stamp_ = load.stamp;
    return listState_;
}

void Workspace::Initialise() {
    for (Command c : {Command::TicketsSetDefault, Command::QueuesEdit, Command::QueuesDelete,
                      Command::TicketsDelete, Command::TicketsLoad, Command::TicketsSave,
                      Command::TicketsAdd, Command::TicketsClone, Command::TicketsHelp})
        flags_.Set(c, false);
    if (!queues_.empty()) {
        for (Command c : {Command::QueuesDelete, Command::QueuesEdit, Command::TicketsAdd,
                          Command::TicketsHelp})
            flags_.Set(c, true);
        const std::size_t row = SelectedQueueRow(settings_.currentQueue, queues_.size());
        settings_.currentQueue = static_cast<int>(row);
        SelectQueue(static_cast<int>(row));
    }
    queueListModified_ = false;
    flags_.Set(Command::QueuesSave, false);
}

// --- state -------------------------------------------------------------------------------

CPrintQueue* Workspace::CurrentQueue() {
    return currentRow_ >= 0 ? &queues_[static_cast<std::size_t>(currentRow_)] : nullptr;
}

int Workspace::FindQueue(const std::string& name) const {
    for (std::size_t i = 0; i < queues_.size(); ++i)
        if (queues_[i].name == name) return static_cast<int>(i);
    return -1;
}

CommandStates Workspace::Commands() const {
    CommandStates c = flags_;
    // While files are sent nothing else runs, whether asked by a menu or by a shortcut.
    if (busy_) {
        for (Command command : kAllCommands)
            c.Set(command, false);
        return c;
    }
    // Without a record there is nothing to copy into a new ticket or to reset.
    const bool record = binding_.RecordSize() > 0;
    if (!record) {
        c.Set(Command::TicketsAdd, false);
        c.Set(Command::TicketsClone, false);
        c.Set(Command::TicketsSetDefault, false);
    }
    if (QueueListReadOnly()) {
        for (Command q :
             {Command::QueuesAdd, Command::QueuesEdit, Command::QueuesDelete, Command::QueuesSave})
            c.Set(q, false);
    }
    return c;
}

// --- queues ------------------------------------------------------------------------------

bool Workspace::RefuseReadOnly() {
    if (!QueueListReadOnly()) return false;
    prompt_.Tell(text::kQueueListReadOnly, MessageIcon::Error);
    return true;
}

void Workspace::MarkQueueListChanged() {
    queueListModified_ = true;
    flags_.Set(Command::QueuesSave, true);
}

void Workspace::SelectQueue(int row) {
    if (row < 0 || row >= static_cast<int>(queues_.size()) || row == currentRow_) return;
    if (!TicketChangedPrompt()) return;
    const bool modifiedBefore = queueListModified_;
    const CPrintQueue& queue = queues_[static_cast<std::size_t>(row)];
    if (const PathResult folder = folders_.ModelTicketFolder(queue.model)) {
        ticketFolder_ = folder.path;
        std::error_code ec;
        std::filesystem::create_directories(ticketFolder_, ec);
    }
    currentRow_ = row;
    settings_.currentQueue = row;
    ShowQueueTickets(row);
    // The ticket selection that showing the queue makes is no change of the list.
    queueListModified_ = modifiedBefore;
}

bool Workspace::AddQueue(const QueueDialogRunner& dialog) {
    // Showing the new queue replaces the editor: its changes are settled before the dialog, so
    // that Cancel keeps them without losing what the dialog was given.
    if (RefuseReadOnly() || !TicketChangedPrompt()) return false;
    CPrintQueue record;
    queueDialog_.Open(record);
    const bool confirmed =
        dialog(queueDialog_, [&]() { return queueDialog_.Ok(record, queues_, nullptr); });
    if (!confirmed) return false;
    queues_.push_back(std::move(record));
    currentRow_ = static_cast<int>(queues_.size()) - 1;
    settings_.currentQueue = currentRow_;
    for (Command c :
         {Command::QueuesEdit, Command::QueuesDelete, Command::TicketsAdd, Command::TicketsHelp})
        flags_.Set(c, true);
    ShowQueueTickets(currentRow_);
    MarkQueueListChanged();
    return true;
}

bool Workspace::EditQueue(const QueueDialogRunner& dialog) {
    if (RefuseReadOnly()) return false;
    CPrintQueue* queue = CurrentQueue();
    if (!queue) {
        prompt_.Tell(text::kNoQueueSelected, MessageIcon::Error);
        return false;
    }
    // Showing the edited queue again replaces the editor, as in AddQueue.
    if (!TicketChangedPrompt()) return false;
    queueDialog_.Open(*queue);
    const int row = currentRow_;
    settings_.currentQueue = row;
    const bool confirmed = dialog(queueDialog_, [&]() {
        return queueDialog_.Ok(queues_[static_cast<std::size_t>(row)], queues_,
                               &queues_[static_cast<std::size_t>(row)]);
    });
    if (!confirmed) return false;
    ShowQueueTickets(row);
    MarkQueueListChanged();
    return true;
}

bool Workspace::DeleteQueue() {
    if (RefuseReadOnly() || queues_.empty()) return false;
    if (prompt_.Ask(text::kDeleteQueue, QuestionIcon::Question, PromptButtons::YesNo) !=
        PromptAnswer::Yes)
        return false;
    if (currentRow_ < 0) {
        prompt_.Tell(text::kNoQueueSelected, MessageIcon::Error);
        return false;
    }
    // The deleted queue's ticket goes from the editor with it.
    if (!TicketChangedPrompt()) return false;
    queues_.erase(queues_.begin() + currentRow_);
    currentRow_ = -1;
    MarkQueueListChanged();
    if (queues_.empty()) {
        settings_.currentQueue = -1;
        for (Command c : {Command::QueuesDelete, Command::QueuesEdit, Command::TicketsSave,
                          Command::TicketsAdd, Command::TicketsHelp})
            flags_.Set(c, false);
        ShowQueueTickets(-1);
    } else {
        SelectQueue(0);
    }
    return true;
}

bool Workspace::SaveQueues() {
    if (RefuseReadOnly()) return false;
    const std::filesystem::path file = folders_.QueueListFile();
    bool saved = false;
    if (lock_) {
        // Held since the load: no program that locks can have changed the file.
        saved = SaveQueueList(file, queues_, prompt_.Sink(), &stamp_);
        lock_.reset();
    } else {
        PromptAnswer answer = PromptAnswer::Yes;
        const auto replace = [&] {
            answer = prompt_.Ask(text::kQueueListReplaced, QuestionIcon::Warning,
                                 PromptButtons::YesNoCancel);
            return answer == PromptAnswer::Yes;
        };
        const HeldSaveResult result =
            SaveHeldQueueList(file, queues_, stamp_, replace, prompt_.Sink());
        if (result == HeldSaveResult::Declined && answer == PromptAnswer::No) return ReloadQueues();
        saved = result == HeldSaveResult::Saved;
    }
    if (!saved) return false;
    queueListModified_ = false;
    flags_.Set(Command::QueuesSave, false);
    return true;
}

bool Workspace::ReloadQueues() {
    // The queue is shown again from the file, which replaces the editor.
    if (!TicketChangedPrompt()) return false;
    const std::string shown = CurrentQueue() ? CurrentQueue()->name : std::string();
    LoadQueues();
    // The same queue stays shown when the file still has it.
    if (const int row = FindQueue(shown); row >= 0) settings_.currentQueue = row;
    ShowQueueTickets(-1);
    currentRow_ = -1;
    Initialise();
    return true;
}

// --- close -------------------------------------------------------------------------------

void Workspace::SaveSettingsNow() {
    settings_.currentTab = editor_ ? editor_->PageIndex() : 0;
    const std::string error = SaveWindowSettings(folders_.SettingsFile(), settings_);
    if (!error.empty()) prompt_.Tell(error, MessageIcon::Error);
}

CloseResult Workspace::CloseSteps() {
    SaveSettingsNow();
    if (!TicketChangedPrompt()) return CloseResult::Stay;
    if (queueListModified_) {
        switch (prompt_.Ask(text::kQueueListChanged, QuestionIcon::Question,
                            PromptButtons::YesNoCancel)) {
            case PromptAnswer::Cancel:
                return CloseResult::Stay;
            case PromptAnswer::Yes:
                // A list that could not be saved is not given up silently.
                if (!SaveQueues()) return CloseResult::Stay;
                break;
            case PromptAnswer::No:
                break;
        }
    }
    return CloseResult::Close;
}

bool Workspace::SaveOptions() {
    const std::string error = SaveOptionSettings(folders_.SettingsFile(), settings_);
    if (error.empty()) return true;
    prompt_.Tell(error, MessageIcon::Error);
    return false;
}

CloseResult Workspace::Close(bool automationHeld) {
    if (busy_) return CloseResult::Ignored;
    const CloseResult r = CloseSteps();
    if (r == CloseResult::Close && automationHeld) return CloseResult::Hide;
    return r;
}

CloseResult Workspace::Exit() {
    return CloseSteps();
}

}  // namespace quillon
