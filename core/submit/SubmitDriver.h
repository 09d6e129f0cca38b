// The submission driver: the two commands of the Print menu, which send the chosen files to
// the current queue with the current ticket's printer commands around each file, or unchanged.
#pragma once

#include <string>
#include <vector>

#include "armat/Armature.h"
#include "core/history/JobRecord.h"
#include "core/submit/SubmitState.h"
#include "core/submit/SubmitUI.h"

namespace quillon {

// A file whose job started or that the sniffer refused, in the order handled.
struct FileJob {
    // The recorder's number for the job; the workspace's send makes it the job's id in the job
    // history. 0 when not recorded.
    std::int64_t id = 0;
    JobResult result = JobResult::Sent;
    std::string path;
};

// How a submission ended, for callers that report it (the command line's exit status).
struct SubmitOutcome {
    enum class End {
        Completed,   // every chosen file was handled: sent, or refused by the sniffer
        NotStarted,  // nothing was chosen, a question was not answered Yes, or nothing to send to
        Cancelled,   // Cancel stopped it before a file
        Aborted,     // Abort stopped a file's data
        Failed,      // it ended on an error, after its message
    };
    End end = End::NotStarted;
    int chosen = 0;                    // files chosen
    int sent = 0;                      // files sent whole
    std::vector<RefusedFile> refused;  // the files the sniffer refused, in order
    std::string queueName;             // the queue the files went to
    // The name of the file in progress when Cancel, Abort or an error stopped the submission;
    // empty when it stopped between files or before the first.
    std::string stoppedDuring;
    std::vector<FileJob> jobs;
};

// What happened, for the window's status line: how many of the chosen files went to which
// queue, and whether Cancel, Abort or an error stopped it during which file.
std::string SendSummary(const SubmitOutcome& outcome);

// "Send Files With Ticket...": one connection per file for raw TCP when the low 8 bits of
// JTEmulation are 2.
SubmitOutcome SendFilesWithTicket(SubmitState& state, ISubmitUI& ui);
// "Send Files Without Ticket...".
SubmitOutcome SendFilesWithoutTicket(SubmitState& state, ISubmitUI& ui);

// One submission.
SubmitOutcome SendFiles(SubmitState& state, ISubmitUI& ui, bool withTicket, bool connectionPerFile);

// JTEmulation of the record, when the component exists and the record has the field.
bool ReadEmulation(armat::IArmature* component, std::int32_t* emulation);

}  // namespace quillon
