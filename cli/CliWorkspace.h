// What the commands that work on queues share: the workspace of the main window, driven from
// the command line. Messages go to stderr, one per line; questions are printed and answered
// No unless the command itself is the person's answer.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "cli/CliContext.h"
#include "core/workspace/Workspace.h"

namespace quillon::cli {

class StderrPrompt : public IPrompt {
public:
    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override;
    void Tell(const std::string& text, MessageIcon icon, const std::string& caption) override;
    // The command line is the answer to this question: Yes, without printing it.
    void Agree(const std::string& question) { agreed_.insert(question); }

private:
    std::set<std::string> agreed_;
};

// Writes the text to stderr; false.
bool Refuse(const std::string& text);
// Writes the text to stderr; 1, the exit status of a failed command.
int Fail(const std::string& text);

enum class Access {
    Read,    // the list is only read
    Change,  // the list is read, changed and saved: the lock is held from load to save
};

// The workspace with the queue list loaded; null after a message. A list that cannot be read
// is refused for Access::Change.
std::unique_ptr<Workspace> OpenWorkspace(const CliContext& ctx, StderrPrompt& prompt,
                                         Access access);

// Shows the first queue of that name, as selecting its row does; false after a message.
bool ShowQueue(Workspace& ws, const std::string& name);

// The shown queue's model is attached; false after a message saying why not.
bool RequireModel(Workspace& ws);

// Selects the listed ticket of that name (FindTicketRow), which loads its file; false after a
// message.
bool PickTicket(Workspace& ws, const std::string& name);

// A ticket row is selected (the queue's ticket, or the first listed one when the queue's
// cannot be loaded); false after a message saying how to attach one.
bool RequireTicket(Workspace& ws);

// FIELD=VALUE or FIELD[index]=VALUE (--set): the value is checked against the field before it
// is written, so nothing but what was typed is stored; false after a message.
bool SetField(armat::IArmature* component, const std::string& assignment);

}  // namespace quillon::cli
