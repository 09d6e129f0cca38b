/*
 * Helpers shared by the queue commands, each reporting on stderr: the sink prints every core
 * message on its own line, Refuse prints and returns false so callers can return it directly,
 * FindQueue looks a queue up by name, and LoadTicketFrom reads a ticket into a model's record.
 */
#include "cli/QueueSetup.h"

#include <iostream>

#include "core/tickets/TicketFiles.h"

namespace quillon::cli {

const MessageSink kStderrSink = [](MessageIcon, const std::string& text) {
    std::cerr << text << "\n";
};

bool Refuse(const std::string& text) {
    std::cerr << text << "\n";
    return false;
}

CPrintQueue* FindQueue(std::vector<CPrintQueue>& queues, const std::string& name) {
    CPrintQueue* found = nullptr;
    // With duplicate names the last matching queue wins.
    for (CPrintQueue& q : queues)
        if (q.name == name) found = &q;
    if (!found) Refuse("No queue is named \"" + name + "\".");
    return found;
}

bool LoadTicketFrom(const std::filesystem::path& folder, const std::string& name,
                    ModelBinding& binding, CJobTicket& ticket) {
    if (LoadTicket(name, ticket, binding, folder, TicketEditorHooks{}, kStderrSink)) return true;
    return Refuse("The job ticket " + (folder / (name + kTicketExtension)).string() +
                  " cannot be read.");
}

}  // namespace quillon::cli
