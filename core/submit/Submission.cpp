/*
 * Runs one submission from start to end. Run first calls Prepare, which gets the queue, the
 * model's record, the sniffer plug-in, the ticket's command set, the transfer buffer and the file
 * list. It then hands off to the loop for the queue's transport, and always ends with Finish,
 * which releases what was acquired and may list refused files. The transports share the per-file
 * helpers here (MayStartFile, BeginFile, OpenToSend, BlocksSucceeded) and the failure helpers,
 * which show a message through Say and then call EndTransfer. Each file's job runs from OpenJob to
 * CloseJob, and lastMessage_ carries the last text shown into that job's record.
 */
#include "core/submit/Submission.h"

#include <new>

#include "core/platform/HostIdentity.h"
#include "core/queues/PrintQueue.h"
#include "core/submit/JobRecorder.h"
#include "core/submit/NotProcessed.h"
#include "core/submit/SubmitMessages.h"
#include "core/tickets/ModelBinding.h"

namespace quillon {

namespace text = submit_text;

namespace {

// The fixed text, then the transport's own words on a line of their own when it has any.
std::string WithReason(std::string message, const NetResult& result) {
    // For example, "Cannot connect" with the transport's "timed out" becomes "Cannot
    // connect\ntimed out". An empty transport message leaves the text unchanged.
    if (!result.message.empty()) message += "\n" + result.message;
    return message;
}

}  // namespace

Submission::Submission(SubmitState& state, ISubmitUI& ui, bool withTicket, bool connectionPerFile)
    : state_(state), ui_(ui), withTicket_(withTicket), connectionPerFile_(connectionPerFile) {
    // Every wait on the printer keeps the screen alive, and Abort ends the wait.
    socket_.SetPump([this] {
        ui_.PumpMessages();
        return ui_.AbortRequested() ? PumpVerdict::Abort : PumpVerdict::Continue;
    });
    socket_.SetTimeouts(state_.timeouts);
}

SubmitOutcome Submission::Run() {
    // Clears pending Cancel or Abort requests before the run, since MayStartFile and both pumps
    // read them.
    ui_.ClearRequests();
    // Taken before Prepare so the summary can name the queue even when preparation fails.
    if (state_.currentQueue) outcome_.queueName = state_.currentQueue->name;
    // Finish runs whether or not Prepare succeeded, so anything Prepare acquired is released on
    // every path.
    if (Prepare()) {
        const CPrintQueue& queue = *state_.currentQueue;
        switch (queue.type) {
            case kQueueRaw:
                SendRaw(queue);
                break;
            case kQueueLpr:
                SendLpr(queue);
                break;
            case kQueueFolder:
                SendToFolder(queue);
                break;
            case kQueueIpp:
                SendIpp(queue);
                break;
            default:
                break;  // nothing is sent to a queue of another type
        }
    }
    Finish();
    return outcome_;
}

bool Submission::Prepare() {
    // Read first because PrepareTicket writes it into the record as the sender address.
    ownAddress_ = OwnIPv4Address();
    if (!state_.currentQueue) return false;
    // Without a model, component_ stays null, and every later field write checks for that.
    component_ = state_.model ? state_.model->Component() : nullptr;
    if (withTicket_ && !component_) {
        // Without a record there is nothing to render the printer commands from.
        ui_.Tell(text::kNoModelForTicket, MessageIcon::Error);
        outcome_.end = SubmitOutcome::End::Failed;
        return false;
    }
    // The sniffer needs component_ to read the emulation, so it is chosen after the record is
    // known and before the ticket is prepared.
    if (!SelectSniffer()) return false;
    if (withTicket_ && !PrepareTicket()) return false;

    // A failed allocation stops the run quietly, without a message and without changing the end.
    buffer_.reset(new (std::nothrow) TransferBuffer);
    if (!buffer_) return false;

    // Preset files skip the picker. A dismissed picker or an empty choice stops the run without
    // marking it Failed.
    if (!state_.files.empty())
        files_ = state_.files;
    else if (!ui_.ChooseFiles(files_) || files_.empty())
        return false;
    // chosen is set only once the list is final, so a run that stops earlier reports that nothing
    // was sent.
    outcome_.chosen = static_cast<int>(files_.size());
    return true;
}

bool Submission::SelectSniffer() {
    // Each early true means that no sniffer is used and no file is checked: no list, no readable
    // emulation, or no entry for that emulation.
    if (!state_.model || state_.model->Sniffers().Entries().empty()) return true;
    std::int32_t emulation = 0;
    if (!ReadEmulation(component_, &emulation)) return true;
    snifferEntry_ = state_.model->Sniffers().Find(emulation);
    if (!snifferEntry_) return true;

    const std::string& dll = snifferEntry_->dllName;
    // Load unloads any earlier library first, and the name must be a plain file name inside the
    // Sniffers folder.
    switch (sniffer_.Load(state_.sniffersFolder.string(), dll)) {
        case SnifferPlugin::LoadResult::Loaded:
            // The signatures are flattened once per run and reused for every file.
            signatures_ = SnifferPlugin::Flatten(snifferEntry_->signatures);
            return true;
        case SnifferPlugin::LoadResult::NotLoadable:
            ui_.Tell(dll, MessageIcon::Error, text::kLibraryNotLoadedCaption);
            break;
        case SnifferPlugin::LoadResult::NoEntryPoint:
            ui_.Tell(SnifferPlugin::EntryPointMissingMessage(dll), MessageIcon::Error);
            break;
    }
    outcome_.end = SubmitOutcome::End::Failed;
    return false;
}

bool Submission::PrepareTicket() {
    // Committed before the sender address is written into the record.
    if (state_.commitToRecord) state_.commitToRecord();
    WriteSenderAddress(component_, ownAddress_);

    commands_ = CJTCommandSet::Load(state_.model->ModelPath().string(),
                                    state_.currentQueue->version, ui_.Sink());
    if (!commands_) {
        outcome_.end = SubmitOutcome::End::Failed;
        return false;
    }
    return true;
}

void Submission::Finish() {
    // Only a job that no path has closed reaches this point, and it is recorded as Failed with the
    // last message.
    if (job_) CloseJob(JobResult::Failed, lastMessage_);
    commands_.reset();
    buffer_.reset();
    sniffer_.Unload();
    socket_.Close();
    ui_.HideProgress();
    // A Failed run shows the not-processed list only while showNotProcessed_ is true. Other ends
    // always reach the list.
    if (outcome_.end == SubmitOutcome::End::Failed && !showNotProcessed_) return;
    if (!state_.dontShowErrors && !outcome_.refused.empty())
        state_.dontShowErrors = ui_.ShowNotProcessed(outcome_.refused, false);
}

bool Submission::MayStartFile() {
    // Abort is checked before Cancel, so when both are requested the run ends as Aborted.
    if (ui_.AbortRequested()) {
        StoppedBy(SubmitOutcome::End::Aborted);
        return false;
    }
    if (ui_.CancelRequested()) {
        StoppedBy(SubmitOutcome::End::Cancelled);
        return false;
    }
    return true;
}

void Submission::StoppedBy(SubmitOutcome::End end) {
    outcome_.end = end;
    outcome_.stoppedDuring = currentFile_;
}

Submission::FileStep Submission::BeginFile(const std::string& path, FileCommands& commands) {
    // Saved before WriteFileFields overwrites the fields, so a refused file can restore them.
    const SavedFileFields lastSent = component_ ? SaveFileFields(component_) : SavedFileFields{};
    // Set before the field write so that a failure message and stoppedDuring name this file.
    currentFile_ = FileNameOfPath(path);  // in progress from here, though not yet shown
    if (component_ && !WriteFileFields(component_, path)) {
        FileFailed(path);
        return FileStep::Stop;
    }
    ShowNextFile(path);
    // The refused file's job is already closed and the transfer goes on. The caller moves to the
    // next file.
    if (SnifferRefuses(path)) {
        // The ticket goes on describing the last file sent, which its form shows.
        if (component_) RestoreFileFields(component_, lastSent);
        return FileStep::Refused;
    }
    if (withTicket_ && !Render(HeaderLineFeed::Always, commands)) {
        EndTransfer(SubmitOutcome::End::Failed);
        return FileStep::Stop;
    }
    return FileStep::Send;
}

void Submission::ShowNextFile(const std::string& path) {
    currentFile_ = FileNameOfPath(path);
    ui_.NextFile(currentFile_);
    ui_.PumpMessages();
}

bool Submission::SnifferRefuses(const std::string& path) {
    // The plug-in is consulted only with a ticket. Without one, IPP matches content itself in
    // DocumentFormat.
    if (!withTicket_ || !sniffer_.IsLoaded()) return false;
    // Any nonzero answer accepts the file, and Sniff answers 1 when no function is loaded.
    if (sniffer_.Sniff(path, signatures_) != 0) return false;
    outcome_.refused.push_back({path, RefusalReason(path, snifferEntry_->name)});
    // Only this file's job ends, as Refused with the same reason the list will show.
    CloseJob(JobResult::Refused, outcome_.refused.back().reason);
    return true;
}

bool Submission::Render(HeaderLineFeed rule, FileCommands& commands) {
    // The commands are rendered again for each file because the file fields in the record change
    // per file.
    commands = RenderFileCommands(*commands_, component_, rule);
    if (commands.Ok()) return true;
    Say(commands.error, MessageIcon::Error);
    return false;
}

bool Submission::OpenToSend(InputFile& in, const std::string& path) {
    if (!in.Open(path)) {
        FileFailed(path);
        return false;
    }
    // The recorder hears only of jobs it gave a nonzero id.
    if (job_ && job_->id != 0 && state_.recorder) state_.recorder->Opened(job_->id, in.Status());
    // A printer cannot tell an empty job from a broken one, and an LPR daemon reads one
    // announced as 0 bytes up to the end of the connection.
    if (in.Length() == 0) {
        // An empty file ends the whole transfer, not just that file.
        FileFailed(path, text::kFileEmpty);
        return false;
    }
    return true;
}

bool Submission::BlocksSucceeded(const BlockResult& result, const std::string& path) {
    switch (result.outcome) {
        case BlockResult::Outcome::Done:
            return true;
        case BlockResult::Outcome::Aborted:
            if (result.error.ok) return true;  // Abort between blocks: the caller decides
            // Abort ended a wait on a printer that stopped taking data: the file is not whole.
            CommunicationFailed(result.error);
            return false;
        case BlockResult::Outcome::ReadFailed:
            FileFailed(path, result.error.message);
            return false;
        case BlockResult::Outcome::WriteFailed:
            CommunicationFailed(result.error);
            return false;
    }
    // Reached only for a value outside the listed outcomes.
    return false;
}

std::string Submission::SentSoFar() const {
    if (currentFile_.empty()) return {};
    // For example, a.ps with 1 sent of 3 chosen gives "Stopped during a.ps; 1 of 3 files had been
    // sent."
    return "Stopped during " + currentFile_ + "; " + std::to_string(outcome_.sent) + " of " +
           std::to_string(outcome_.chosen) + " files had been sent.";
}

std::string Submission::CommunicationText(const NetResult& result) const {
    // The numeric code is appended directly after the fixed text, before the transport's reason.
    std::string text = WithReason(text::kCommunicationError + std::to_string(result.code), result);
    if (const std::string sent = SentSoFar(); !sent.empty()) text += "\n" + sent;
    return text;
}

// The person's own Abort is no fault of the printer: it is told as information.
void Submission::ConnectionFailed(const NetResult& result) {
    std::string text = WithReason(text::kConnectFailed, result);
    if (const std::string sent = SentSoFar(); !sent.empty()) text += "\n" + sent;
    // A failed connection is a Warning, while a failure during transfer (below) is an Error. An
    // Abort is Information in both.
    Say(text, result.aborted ? MessageIcon::Information : MessageIcon::Warning);
    EndTransfer(result.aborted ? SubmitOutcome::End::Aborted : SubmitOutcome::End::Failed);
}

void Submission::CommunicationFailed(const NetResult& result) {
    Say(CommunicationText(result), result.aborted ? MessageIcon::Information : MessageIcon::Error);
    EndTransfer(result.aborted ? SubmitOutcome::End::Aborted : SubmitOutcome::End::Failed);
}

void Submission::FileFailed(const std::string& name, const std::string& reason) {
    std::string text = text::kUnableToOpenFile + name;
    // The reason goes on a line of its own after the file name.
    if (!reason.empty()) text += "\n" + reason;
    Say(text, MessageIcon::Error);
    EndTransfer(SubmitOutcome::End::Failed);
}

void Submission::EndTransfer(SubmitOutcome::End end) {
    socket_.Close();
    ui_.HideProgress();
    // An earlier StoppedBy keeps its file, so only the first stop's file is recorded.
    if (end != SubmitOutcome::End::Completed && outcome_.stoppedDuring.empty())
        outcome_.stoppedDuring = currentFile_;
    outcome_.end = end;
    // Without an open job, only the outcome changes.
    if (!job_) return;
    switch (end) {
        case SubmitOutcome::End::Completed:
            return CloseJob(JobResult::Sent, {});
        case SubmitOutcome::End::Cancelled:
            return CloseJob(JobResult::Cancelled, lastMessage_);
        case SubmitOutcome::End::Aborted:
            return CloseJob(JobResult::Aborted, lastMessage_);
        case SubmitOutcome::End::NotStarted:
        case SubmitOutcome::End::Failed:
            return CloseJob(JobResult::Failed, lastMessage_);
    }
}

void Submission::Say(const std::string& text, MessageIcon icon) {
    // Kept so that EndTransfer, Finish and the IPP wait can hand the last text to the job's
    // record.
    lastMessage_ = text;
    ui_.Tell(text, icon);
}

void Submission::OpenJob(const std::string& path) {
    // Without a recorder the id is 0. Such a job still goes into outcome_.jobs but is never
    // reported to the recorder.
    const std::int64_t id = state_.recorder ? state_.recorder->Started(path) : 0;
    // Sent is only a placeholder, because CloseJob always sets the real result.
    job_ = FileJob{id, JobResult::Sent, path};
    jobBytes_ = 0;
    lastMessage_.clear();
}

void Submission::CloseJob(JobResult result, const std::string& message) {
    // Closing with no open job does nothing, so the later close in EndTransfer or Finish is
    // harmless.
    if (!job_) return;
    if (job_->id != 0 && state_.recorder)
        state_.recorder->Ended(job_->id, result, message, jobBytes_);
    job_->result = result;
    outcome_.jobs.push_back(std::move(*job_));
    job_.reset();
    // jobEnded receives the stored copy at the back of outcome_.jobs, not the moved-from optional.
    if (state_.jobEnded) state_.jobEnded(outcome_.jobs.back());
}

}  // namespace quillon
