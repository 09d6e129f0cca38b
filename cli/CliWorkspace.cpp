/*
 * Lets command-line commands drive the main window's Workspace: a prompt that writes to stderr and
 * answers No except to questions the command agreed to beforehand, opening the workspace with the
 * queue list loaded, and steps that select a queue, check its model, select a ticket and write one
 * field. Each step writes its own message and then returns false, 1 or null, so a command chains
 * them with || and exits 1 on the first failure. Callers run OpenWorkspace, then ShowQueue, then
 * RequireModel, then PickTicket or RequireTicket, because the later steps dereference CurrentQueue
 * without a check.
 */
#include "cli/CliWorkspace.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "armat/Text.h"
#include "core/tickets/FieldText.h"

namespace quillon::cli {

// An agreed question is answered Yes without printing it. Any other question is echoed with " No."
// appended, so the log shows what was declined. The icon and buttons are ignored.
PromptAnswer StderrPrompt::Ask(const std::string& text, QuestionIcon, PromptButtons) {
    if (agreed_.count(text)) return PromptAnswer::Yes;
    std::cerr << text << " No.\n";
    return PromptAnswer::No;
}

// A caption, when given, gets its own line above the text.
void StderrPrompt::Tell(const std::string& text, MessageIcon, const std::string& caption) {
    if (!caption.empty()) std::cerr << caption << "\n";
    std::cerr << text << "\n";
}

bool Refuse(const std::string& text) {
    std::cerr << text << "\n";
    return false;
}

int Fail(const std::string& text) {
    std::cerr << text << "\n";
    return 1;
}

std::unique_ptr<Workspace> OpenWorkspace(const CliContext& ctx, StderrPrompt& prompt,
                                         Access access) {
    // Folder resolution reports its own errors through the prompt's sink, so a null result needs
    // no further message.
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, prompt.Sink());
    if (!folders) return nullptr;
    auto ws = std::make_unique<Workspace>(*folders, prompt);
    // The lock is taken before LoadQueues, so the list that is read is the one later saved.
    if (access == Access::Change && !ws->HoldQueueListLock()) return nullptr;
    // An unreadable list has said which file and why; changing it would lose its queues.
    if (ws->LoadQueues() == QueueListState::Unreadable && access == Access::Change) return nullptr;
    // With Access::Read, a list in the Unreadable state still yields a workspace.
    return ws;
}

bool ShowQueue(Workspace& ws, const std::string& name) {
    // FindQueue gives a negative row when no name matches. Selecting the row is what makes it the
    // CurrentQueue for the later steps.
    const int row = ws.FindQueue(name);
    if (row < 0) return Refuse("No queue is named \"" + name + "\".");
    ws.SelectQueue(row);
    return true;
}

bool RequireModel(Workspace& ws) {
    // Precondition: ShowQueue has succeeded, since CurrentQueue is dereferenced unchecked.
    const CPrintQueue& q = *ws.CurrentQueue();
    switch (ws.Shown()) {
        case ShownModel::Attached:
            return true;
        case ShownModel::NoModelFile: {
            // ModelFile can fail to make a path from the model name; its error then replaces the
            // missing-file message.
            const PathResult model = ws.folders().ModelFile(q.model);
            return Refuse(model
                              ? "The model description " + model.path.string() + " does not exist."
                              : model.error);
        }
        case ShownModel::NoRecord:
            // A component that could not be made has said so already.
            if (ws.Model().Component())
                Refuse("The model \"" + q.model + "\" has no job ticket record for version \"" +
                       q.version + "\".");
            // False whether or not a message was written here.
            return false;
        // NoQueue falls out of the switch to false without a message of its own.
        case ShownModel::NoQueue:
            break;
    }
    return false;
}

bool PickTicket(Workspace& ws, const std::string& name) {
    const int row = FindTicketRow(ws.TicketRows(), name);
    const CPrintQueue& q = *ws.CurrentQueue();
    if (row < 0)
        return Refuse("No job ticket \"" + name + "\" of " + q.model + " " + q.version + " is in " +
                      ws.TicketFolder().string() + ".");
    ws.SelectTicket(row);
    // SelectTicket loads the row's file. If the current ticket file differs from the row's file
    // afterwards, the load failed, and that is how an unreadable file is detected.
    const std::filesystem::path& file = ws.TicketRows()[static_cast<std::size_t>(row)].file;
    if (ws.CurrentTicketFile() != file)
        return Refuse("The job ticket " + file.string() + " cannot be read.");
    return true;
}

bool RequireTicket(Workspace& ws) {
    if (ws.SelectedTicketRow() >= 0) return true;
    const CPrintQueue& q = *ws.CurrentQueue();
    return Refuse("The queue \"" + q.name + "\" has no job ticket: no ticket of " + q.model + " " +
                  q.version + " is in " + ws.TicketFolder().string() +
                  ". Add one with: quillon-cli ticket add \"" + q.name + "\" NAME --attach");
}

// For example, "Speed[2]=fast" gives field "Speed", index 2 and text "fast", while "Speed" or
// "=fast" is refused. An empty value, as in "Speed=", is passed on to the check.
bool SetField(armat::IArmature* component, const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        return Refuse("--set takes FIELD=VALUE, not \"" + assignment + "\".");
    std::string field = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    std::uint16_t index = 0;
    // Brackets count only when the field ends in ']'. "Speed[" is taken whole as the field name.
    if (const auto open = field.find('['); open != std::string::npos && field.back() == ']') {
        const std::string digits = field.substr(open + 1, field.size() - open - 2);
        // At most five digits go to stoul, so it cannot overflow. The 65535 test then refuses
        // values such as "70000".
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) > 65535)
            return Refuse("The element index of \"" + field +
                          "\" is not a number from 0 to 65535.");
        index = static_cast<std::uint16_t>(std::stoul(digits));
        // Cuts "[2]" off, leaving the bare field name.
        field.resize(open);
    }
    // The checked value, not the raw text, is what put_FieldValue stores.
    const FieldTextCheck check = CheckFieldText(component, field, index, value);
    if (!check.Ok()) return Refuse(check.message);
    const armat::HRESULT hr = component->put_FieldValue(armat::Bstr(field), index, check.value);
    if (armat::FAILED(hr)) {
        char code[16];
        // Writes the result code as 0x and eight uppercase hex digits.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return Refuse("Cannot set " + field + " to \"" + value + "\" (" + code + ").");
    }
    return true;
}

}  // namespace quillon::cli
