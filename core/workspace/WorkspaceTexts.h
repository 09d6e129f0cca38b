// The main window's own texts.
#pragma once

#include <string>

namespace quillon::text {

// Asked by TicketChangedPrompt only while a ticket row is selected; Cancel or a failed save after
// Yes keeps the editor's changes and its mark.
inline constexpr char kTicketChanged[] =
    "The current job ticket has changed. Do you want to save it ?";
inline constexpr char kQueueListChanged[] = "The Queue list has changed ! Do you want to save it ?";
inline constexpr char kDeleteQueue[] = "Do you really want to delete the selected queue ?";
inline constexpr char kNoQueueSelected[] =
    "No job ticket is currently selected ! Please select a valid queue before completing this "
    "operation.";
// DeleteTicket tells this when rows exist but none is selected.
inline constexpr char kNoTicketRowSelected[] =
    "No job ticket is currently selected. Please select a valid job ticket before completing "
    "this operation.";
// Asked by DeleteTicket with Yes and No only; any answer but Yes removes nothing.
inline constexpr char kDeleteTicket[] =
    "The operation is permanent. Do you really want to delete the selected job ticket ?";
// AddTicket tells this when the cut name meets a listed ticket or its file already exists, so
// neither is replaced.
inline constexpr char kTicketExists[] = "A job ticket with this name already exists !";
inline constexpr char kQueueListReadOnly[] =
    "The queue list cannot be read, so it cannot be changed or saved until it can be read.";
inline constexpr char kQueueListReplaced[] =
    "The queue list was changed by another program since it was loaded. Do you want to save this "
    "list over it ?\n\n"
    "Yes: save this list; the other program's changes are lost.\n"
    "No: load the other program's list; the queue changes made here are lost.\n"
    "Cancel: save nothing and keep this list.";

// Once per model and run, when the linter finds errors in a model a queue shows.
inline std::string ModelLintProblems(int errors) {
    // LintOnce counts only errors, not warnings, and shows this once per model path; three errors
    // read "the model description has 3 problems; run quillon-cli lint".
    return "the model description has " + std::to_string(errors) +
           " problems; run quillon-cli lint";
}

}  // namespace quillon::text
