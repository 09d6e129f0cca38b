// What the commands that work on a queue share: messages on stderr, finding a queue by name
// and reading a ticket into the record of the queue's model.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/MessageSink.h"
#include "core/queues/PrintQueue.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"

namespace quillon::cli {

// Every message of the core goes to stderr, one per line.
extern const MessageSink kStderrSink;

// Writes the text to stderr; false.
bool Refuse(const std::string& text);

// The queue of that name, or null after a message.
CPrintQueue* FindQueue(std::vector<CPrintQueue>& queues, const std::string& name);

// Reads <folder>/<name>.jt2 into the ticket and the record, as loading a ticket does; false
// after a message naming the file.
bool LoadTicketFrom(const std::filesystem::path& folder, const std::string& name,
                    ModelBinding& binding, CJobTicket& ticket);

}  // namespace quillon::cli
