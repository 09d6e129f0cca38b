// The ticket side of the workspace: showing a queue's tickets, the ticket selection and the
// commands of the Tickets menu.
#include <algorithm>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

#include "armat/Text.h"
#include "core/lint/ModelLint.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WorkspaceTexts.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

bool HasTicketFiles(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.ends_with(kTicketExtension)) return true;
    }
    return false;
}

// A folder's ticket headers, read on a second thread while the editor is built. What the reading
// reports is held until Rows() and told there, after the editor's own messages, as before. When
// no thread can be started, the reading waits for Rows() instead of failing.
class TicketListing {
public:
    TicketListing(fs::path folder, std::string model, std::string version)
        : rows_(std::async(std::launch::async | std::launch::deferred,
                           [this, folder = std::move(folder), model = std::move(model),
                            version = std::move(version)] {
                               return ListTicketRows(
                                   folder, model, version,
                                   [this](MessageIcon icon, const std::string& text) {
                                       messages_.emplace_back(icon, text);
                                   });
                           })) {}
    TicketListing(TicketListing&&) = delete;  // the thread holds this

    std::vector<TicketRow> Rows(const MessageSink& sink) {
        std::vector<TicketRow> rows = rows_.get();
        for (const auto& [icon, text] : messages_)
            if (sink) sink(icon, text);
        return rows;
    }

private:
    std::vector<std::pair<MessageIcon, std::string>> messages_;  // outlives the thread
    std::future<std::vector<TicketRow>> rows_;                   // joins when destroyed
};

// The first maxChars characters of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

void Workspace::SetTicketCommands(bool enabled) {
    for (Command c : {Command::TicketsDelete, Command::TicketsClone, Command::TicketsLoad,
                      Command::TicketsSave})
        flags_.Set(c, enabled);
}

TicketEditorHooks Workspace::EditorHooks() {
    TicketEditorHooks hooks;
    if (!editor_) return hooks;
    hooks.commitToRecord = [this] { editor_->CommitToRecord(); };
    hooks.refreshAfterLoad = [this] { BuildEditorView(); };
    hooks.clearModified = [this] { editor_->SetModified(false); };
    return hooks;
}

void Workspace::BuildEditorView() {
    if (editor_) FillEditor(*editor_);
}

bool Workspace::LoadTicketFile(const fs::path& file) {
    if (!LoadTicket(file, ticket_, binding_, EditorHooks(), prompt_.Sink())) return false;
    ticketFile_ = file;
    return true;
}

void Workspace::Detach() {
    if (editor_) {
        pageIndex_ = editor_->PageIndex();
        editor_.reset();
    }
    binding_.DetachModel(&ticket_);
}

bool Workspace::TicketChangedPrompt() {
    if (!editor_ || !editor_->IsModified()) return true;
    editor_->CommitToRecord();
    if (selectedRow_ >= 0) {
        switch (prompt_.Ask(text::kTicketChanged, QuestionIcon::None, PromptButtons::YesNoCancel)) {
            case PromptAnswer::Cancel:
                return false;
            case PromptAnswer::Yes:
                // Changes that could not be saved are not given up: the save said why.
                if (!SaveTicket()) return false;
                break;
            case PromptAnswer::No:
                break;
        }
    }
    editor_->SetModified(false);
    return true;
}

void Workspace::SelectTicket(int row) {
    if (row >= static_cast<int>(rows_.size())) return;
    if (row >= 0 && !TicketChangedPrompt()) return;
    selectedRow_ = row;
    SetTicketCommands(row >= 0);
    if (row < 0) return;
    const TicketRow& selected = rows_[static_cast<std::size_t>(row)];
    if (CPrintQueue* queue = CurrentQueue()) queue->ticketName = selected.name;
    MarkQueueListChanged();
    // The row's own file: two files may hold tickets of one name.
    if (selected.file != ticketFile_) LoadTicketFile(selected.file);
}

void Workspace::LintOnce(const std::filesystem::path& model) {
    if (!lintedModels_.insert(model).second) return;
    LintOptions options;
    options.sniffersFolder = folders_.sniffersFolder;
    // Only errors: warnings may be deliberate, and the model loads either way.
    if (const int errors = CountErrors(LintModelFile(model.string(), options)))
        Report(prompt_.Sink(), MessageIcon::Warning, text::ModelLintProblems(errors));
}

void Workspace::ShowQueueTickets(int row) {
    Detach();
    ticketFile_.clear();
    rows_.clear();
    selectedRow_ = -1;
    shown_ = ShownModel::NoQueue;
    if (row >= 0 && row < static_cast<int>(queues_.size())) {
        currentRow_ = row;
        SetTicketCommands(false);
        const CPrintQueue queue = queues_[static_cast<std::size_t>(row)];
        const PathResult modelPath = folders_.ModelFile(queue.model);
        std::error_code ec;
        shown_ = ShownModel::NoModelFile;
        if (!modelPath || !fs::is_regular_file(modelPath.path, ec)) return;
        shown_ = ShownModel::NoRecord;
        if (!binding_.AttachModel(modelPath.path, queue.version, &ticket_, prompt_.Sink())) return;
        shown_ = ShownModel::Attached;
        LintOnce(modelPath.path);
        flags_.Set(Command::TicketsSetDefault, true);
        // The fresh record holds the defaults, not the ticket of the queue shown before.
        ticket_.name.clear();
        if (const PathResult folder = folders_.ModelTicketFolder(queue.model))
            ticketFolder_ = folder.path;
        std::optional<TicketListing> listing;
        if (HasTicketFiles(ticketFolder_))
            listing.emplace(ticketFolder_, queue.model, queue.version);
        if (editorFactory_)
            editor_ =
                editorFactory_(TicketEditorSource{binding_.Component(), modelPath.path,
                                                  kEditorDialogName, queue.version, pageIndex_});
        if (listing) {
            rows_ = listing->Rows(prompt_.Sink());
            const int own = FindTicketRow(rows_, queue.ticketName);
            if (own >= 0 && LoadTicketFile(rows_[static_cast<std::size_t>(own)].file)) {
                SelectTicket(own);
            } else {
                queues_[static_cast<std::size_t>(row)].ticketName.clear();
                SetTicketCommands(false);
            }
            if (selectedRow_ < 0 && !rows_.empty()) SelectTicket(0);
            SetTicketCommands(selectedRow_ >= 0);
        }
        BuildEditorView();
    }
    if (rows_.empty()) SetTicketCommands(false);
}

AddTicketResult Workspace::AddTicket(const TicketDialogRunner& dialog) {
    AddTicketResult result;
    CPrintQueue* queue = CurrentQueue();
    if (!queue || !binding_.RecordBuffer() || !TicketChangedPrompt()) return result;
    std::vector<std::string> existing;
    for (const TicketRow& r : rows_)
        existing.push_back(r.name);
    const std::size_t c = rows_.size();
    const std::optional<TicketEntry> entry =
        dialog([&](const std::string& name) { return CheckNewTicketName(name, existing); });
    if (!entry) return result;

    result.name = CutTicketName(entry->name);
    result.nameCut = result.name != entry->name;
    result.description = FirstChars(entry->description, kMaxTicketDescriptionChars);
    result.descriptionCut = result.description != entry->description;
    const PathResult file = NewTicketFile(folders_, queue->model, result.name);
    if (!file) {
        prompt_.Tell(file.error, MessageIcon::Error);
        return result;
    }
    // The cut name may meet a listed ticket, or a file of another version that is not listed:
    // neither is replaced.
    std::error_code ec;
    if (std::find(existing.begin(), existing.end(), result.name) != existing.end() ||
        fs::exists(file.path, ec)) {
        prompt_.Tell(text::kTicketExists, MessageIcon::Error);
        return result;
    }

    // The new ticket takes the values shown now (SaveTicket commits the editor).
    ticket_.name = result.name;
    ticket_.description = result.description;
    ticket_.model = queue->model;
    ticket_.version = queue->version;
    ticket_.dataSize = binding_.RecordSize();
    ticket_.data = binding_.RecordBuffer();
    ticketFile_ = file.path;
    rows_.push_back({result.name, result.description, file.path});
    SelectTicket(static_cast<int>(c));
    SetTicketCommands(true);
    if (c == 0) queue->ticketName = result.name;
    result.added = SaveTicket();
    if (!result.added) {
        // Nothing was written: the row would name a ticket that does not exist.
        rows_.pop_back();
        selectedRow_ = -1;
        queue->ticketName.clear();
        SetTicketCommands(false);
    }
    return result;
}

bool Workspace::SaveTicket() {
    return !ticketFile_.empty() &&
           quillon::SaveTicket(ticket_, binding_, ticketFile_, EditorHooks(), prompt_.Sink());
}

bool Workspace::DeleteTicket() {
    if (rows_.empty()) return false;
    if (selectedRow_ < 0) {
        prompt_.Tell(text::kNoTicketRowSelected, MessageIcon::Error);
        return false;
    }
    if (prompt_.Ask(text::kDeleteTicket, QuestionIcon::Question, PromptButtons::YesNo) !=
        PromptAnswer::Yes)
        return false;
    // The selected row's own file: a header may name another ticket than its file name.
    const TicketRow& row = rows_[static_cast<std::size_t>(selectedRow_)];
    std::error_code ec;
    if (!fs::remove(row.file, ec) || ec) {
        prompt_.Tell("The job ticket " + row.file.string() + " cannot be deleted" +
                         (ec ? ": " + ec.message() : std::string()) + ".",
                     MessageIcon::Error);
        return false;
    }
    if (CPrintQueue* queue = CurrentQueue()) queue->ticketName.clear();
    MarkQueueListChanged();
    rows_.erase(rows_.begin() + selectedRow_);
    selectedRow_ = -1;
    if (rows_.empty()) SetTicketCommands(false);
    return true;
}

bool Workspace::ReloadTicket() {
    return selectedRow_ >= 0 && LoadTicketFile(rows_[static_cast<std::size_t>(selectedRow_)].file);
}

void Workspace::ResetTicketToDefaults() {
    std::uint8_t* record = binding_.RecordBuffer();
    if (!record || !binding_.Component()) return;
    binding_.Component()->GetDefaultData(record);
    BuildEditorView();
    if (editor_) editor_->SetModified(true);
}

}  // namespace quillon
