// The send side of the workspace: the checks before a submission, in an order in which every
// offer can be reached, and what a submission borrows from the workspace.
#include <ctime>

#include "core/history/RecordedFile.h"
#include "core/submit/LprJobNumbers.h"
#include "core/submit/SubmitMessages.h"
#include "core/tickets/TicketFiles.h"
#include "core/workspace/JobRecording.h"
#include "core/workspace/Workspace.h"

namespace quillon {

namespace {

bool Offered(IPrompt& prompt, const char* question) {
    return prompt.Ask(question, QuestionIcon::Question, PromptButtons::YesNoCancel) ==
           PromptAnswer::Yes;
}

// Clears the flag however the send ends.
class BusyWhileAlive {
public:
    explicit BusyWhileAlive(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyWhileAlive() { busy_ = false; }
    BusyWhileAlive(const BusyWhileAlive&) = delete;
    BusyWhileAlive& operator=(const BusyWhileAlive&) = delete;

private:
    bool& busy_;
};

}  // namespace

bool Workspace::ReadyToSend(bool withTicket, SendFrontEnd& frontEnd, SubmitOutcome& outcome) {
    if (queues_.empty()) {
        if (!Offered(frontEnd.ui, submit_text::kQueueListEmpty) || !frontEnd.queueDialog ||
            !AddQueue(frontEnd.queueDialog))
            return false;
    }
    const CPrintQueue* queue = CurrentQueue();
    if (!queue) return false;
    // Without a record the submission says there is no model to render the commands from.
    if (!withTicket || binding_.RecordSize() == 0) return true;
    // Offered before the selection is required: an empty list has no selection, so the other
    // order would never make the offer.
    if (rows_.empty() || queue->ticketName.empty()) {
        if (!Offered(frontEnd.ui, submit_text::kTicketListEmpty) || !frontEnd.ticketDialog ||
            !AddTicket(frontEnd.ticketDialog).added)
            return false;
    }
    if (selectedRow_ >= 0) return true;
    frontEnd.ui.Tell(submit_text::kNoTicketSelected, MessageIcon::Warning);
    outcome.end = SubmitOutcome::End::Failed;
    return false;
}

SubmitState Workspace::ForSubmission(const SendRequest& request, IPrompt& prompt) {
    SubmitState s;
    s.currentQueue = CurrentQueue();
    s.model = binding_.RecordSize() > 0 ? &binding_ : nullptr;
    if (editor_) s.commitToRecord = [this] { editor_->CommitToRecord(); };
    s.sniffersFolder = folders_.sniffersFolder;
    s.takeLprJobNumber = [file = folders_.LprJobNumberFile(), sink = prompt.Sink()] {
        return TakeLprJobNumber(file, sink);
    };
    s.dontShowErrors = !request.alwaysListRefused && settings_.dontShowErrors != 0;
    s.timeouts = TransferTimeouts::FromSeconds(settings_.connectTimeout, settings_.idleTimeout);
    if (request.connectTimeout) s.timeouts.connect = *request.connectTimeout;
    if (request.idleTimeout) s.timeouts.idle = *request.idleTimeout;
    s.waitForJobs = request.waitForJobs.value_or(settings_.ippWaitForJobs != 0);
    if (settings_.ippWaitTimeout >= 1 && settings_.ippWaitTimeout <= TransferTimeouts::kMaxSeconds)
        s.waitTimeout = std::chrono::seconds(settings_.ippWaitTimeout);
    s.ippTrustFolder = folders_.userFolder / "IppCertificates";
    if (request.waitTimeout) s.waitTimeout = *request.waitTimeout;
    s.files = request.files;
    s.jobEnded = request.jobEnded;
    return s;
}

SubmitOutcome Workspace::Send(const SendRequest& request, SendFrontEnd& frontEnd) {
    SubmitOutcome outcome;
    if (busy_) return outcome;
    const BusyWhileAlive busy(busy_);
    if (!ReadyToSend(request.withTicket, frontEnd, outcome)) return outcome;
    SubmitState state = ForSubmission(request, frontEnd.ui);
    std::optional<HistoryRecorder> recorder;
    if (JobHistory* history = History(); history && state.currentQueue) {
        const bool ticketed = request.withTicket && binding_.Component() && selectedRow_ >= 0;
        std::function<std::string()> values;
        if (ticketed)
            values = [this, sink = frontEnd.ui.Sink()] {
                return TicketFileText(ticket_, binding_.Component(), sink).value_or("");
            };
        recorder.emplace(*history, *state.currentQueue, ticketed ? ticket_.name : std::string(),
                         std::move(values), request.origin, request.hotFolder);
        state.recorder = &*recorder;
    }
    outcome = request.withTicket ? SendFilesWithTicket(state, frontEnd.ui)
                                 : SendFilesWithoutTicket(state, frontEnd.ui);
    if (recorder) recorder->Finish(outcome.jobs);
    // The send wrote each file's name and size into the record; the form shows the last.
    if (editor_) editor_->RefreshFromRecord();
    if (!request.alwaysListRefused) settings_.dontShowErrors = state.dontShowErrors ? 1 : 0;
    return outcome;
}

JobHistory* Workspace::History() {
    if (!historyTried_) {
        historyTried_ = true;
        history_ = JobHistory::Open(folders_.userFolder / kHistoryFileName, prompt_.Sink());
        if (history_) history_->MarkInterrupted();
    }
    return history_.get();
}

std::optional<SendRequest> Workspace::PrepareResend(std::int64_t id, const std::string& queueName,
                                                    bool force) {
    JobHistory* history = History();
    if (!history) return std::nullopt;
    std::optional<JobRecord> job = history->Find(id);
    // A hot folder's file is sent again from where it went after its job.
    if (job && !job->movedTo.empty()) job->file = job->movedTo;
    const std::string what = "job " + std::to_string(id);
    const auto refuse = [this](const std::string& text) {
        prompt_.Tell(text, MessageIcon::Error);
        return std::nullopt;
    };
    if (!job) return refuse("There is no " + what + " in the job history.");
    const std::string name = queueName.empty() ? job->queue : queueName;
    const int row = FindQueue(name);
    if (row < 0) return refuse("No queue is named \"" + name + "\".");
    const CPrintQueue& queue = queues_[static_cast<std::size_t>(row)];
    if (queue.model != job->model || queue.version != job->version)
        return refuse("The queue " + queue.name + " is for " + queue.model + " " + queue.version +
                      "; " + what + " was sent for " + job->model + " " + job->version + ".");
    const RecordedFileCheck file = CheckRecordedFile(*job);
    if (file.state == RecordedFileCheck::State::Refused) return refuse(file.problem);
    if (file.state == RecordedFileCheck::State::Changed && !force &&
        prompt_.Ask(file.problem + " Send it anyway?", QuestionIcon::Question,
                    PromptButtons::YesNo) != PromptAnswer::Yes)
        return std::nullopt;
    if (currentRow_ != row) SelectQueue(row);
    if (currentRow_ != row) return std::nullopt;  // the person kept the shown queue

    SendRequest request;
    request.withTicket = !job->ticket.empty();
    request.files = {job->file};
    if (request.withTicket) {
        if (shown_ != ShownModel::Attached)
            return refuse("The model " + queue.model + " " + queue.version +
                          " cannot be attached; " + what + " is not sent again.");
        // The recorded values go over the ticket of that name, or over the selected one when
        // that ticket is gone.
        if (const int t = FindTicketRow(rows_, job->ticket); t >= 0 && t != selectedRow_)
            SelectTicket(t);
        if (!LoadTicketValues(job->ticketValues, binding_.Component(), prompt_.Sink()))
            return std::nullopt;
        // The editor shows the values it will commit at the send.
        if (editor_) editor_->RefreshFromRecord();
    }
    return request;
}

void Workspace::PruneHistory() {
    if (JobHistory* history = History())
        history->Prune({settings_.historyDays, settings_.historyMaxJobs}, std::time(nullptr));
}

}  // namespace quillon
