// What the main window lends to one submission: its queue list, the shown queue and the model
// attached for it, the ticket list, the ticket editor, and the values that outlive a
// submission (the LPR job number, DontShowErrors and the transfer timeouts).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "core/platform/Socket.h"

namespace quillon {

struct CPrintQueue;
class ModelBinding;

struct SubmitState {
    std::size_t queueCount = 0;            // rows of the queue list
    CPrintQueue* currentQueue = nullptr;   // none: nothing is sent
    ModelBinding* model = nullptr;         // the shown queue's model; none when not attached
    std::size_t ticketRowCount = 0;        // rows of the ticket list
    bool ticketRowSelected = false;        // a row of the ticket list is selected
    std::function<void()> commitToRecord;  // the ticket editor's CommitToRecord, when there is one
    std::filesystem::path sniffersFolder;  // where sniffer plug-ins are loaded from
    int lprJobNumber = 0;                  // 0 .. 999, advanced after every LPR job started
    bool dontShowErrors = false;           // the "Files not processed" window is not shown
    TransferTimeouts timeouts;             // how long a transfer waits on a printer
};

}  // namespace quillon
