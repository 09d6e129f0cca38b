// The IPP transport's per-file loop: one Print-Job per file on one connection.
#include <unistd.h>

#include <algorithm>

#include "core/queues/IppUri.h"
#include "core/queues/PrintQueue.h"
#include "core/submit/IppJobState.h"
#include "core/submit/IppJobValues.h"
#include "core/submit/IppPrinter.h"
#include "core/submit/JobRecorder.h"
#include "core/submit/Submission.h"
#include "core/tickets/IppAttributes.h"
#include "core/tickets/ModelBinding.h"

namespace quillon {

namespace {

constexpr char kOctetStream[] = "application/octet-stream";

// Only the exact names "PDF" and "TIFF" have their own type; any other name, including empty, is
// an octet stream.
const char* FormatOfEmulation(const std::string& name) {
    if (name == "PDF") return "application/pdf";
    if (name == "TIFF") return "image/tiff";
    return kOctetStream;
}

// The first emulation of the model whose signature begins the file.
std::string EmulationOfContent(const CSnifferList& sniffers, const std::string& path) {
    // An unopenable file yields an empty name, which FormatOfEmulation turns into an octet stream.
    InputFile in;
    if (!in.Open(path)) return {};
    std::string start(64, '\0');
    // At most the first 64 bytes are read, so a signature longer than the bytes read can never
    // match.
    const ssize_t n = ::pread(in.Fd(), start.data(), start.size(), 0);
    // A failed read (negative n) leaves nothing to compare.
    start.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    // Entries are tried in list order, and the first signature that matches wins. For example, a
    // 6-byte signature is a 2-byte length followed by 4 bytes, which are compared with the file's
    // first 4.
    for (const CSnifferEntry& e : sniffers.Entries())
        for (const auto& signature : e.signatures)  // each after its 2-byte length
            if (signature.size() > 2 && signature.size() - 2 <= start.size() &&
                std::equal(
                    signature.begin() + 2, signature.end(), start.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
                return e.name;
    return {};
}

}  // namespace

std::chrono::seconds IppPollInterval(int attempt) {
    // attempt 0 gives 1 s, 1 gives 1, 2 gives 2, 3 gives 3, 4 gives 5, and 5 or more gives 8
    // (attempt 7 also gives 8).
    static constexpr int kSeconds[] = {1, 1, 2, 3, 5, 8};
    return std::chrono::seconds(kSeconds[std::min<std::size_t>(attempt, std::size(kSeconds) - 1)]);
}

std::string Submission::DocumentFormat(const std::string& path) const {
    // With a ticket, the format comes from the entry SelectSniffer found for the ticket's
    // emulation, not from the file's bytes.
    if (withTicket_) return snifferEntry_ ? FormatOfEmulation(snifferEntry_->name) : kOctetStream;
    if (!state_.model) return kOctetStream;
    // Without a ticket, each file's first bytes are matched against the model's signatures.
    return FormatOfEmulation(EmulationOfContent(state_.model->Sniffers(), path));
}

struct IppSession {
    IppPrinter printer;
    IppAttributeSet rules;     // from the model, with a ticket
    IppMessage printerValues;  // Get-Printer-Attributes, asked once per run when needed
};

void Submission::SendIpp(const CPrintQueue& queue) {
    const IppUriParse uri = ParseIppUri(queue.queueOrFolder);
    // The failure is recorded against the first file's job. Prepare guarantees that the list is
    // not empty.
    if (!uri.uri) {
        OpenJob(files_.front());
        Say("Nothing can be sent to the queue " + queue.name +
                ": it holds no valid printer URI.\n" + uri.problem,
            MessageIcon::Error);
        return EndTransfer(SubmitOutcome::End::Failed);
    }
    // The printer's waits use the same pump as the socket: they keep the screen alive and end on
    // Abort.
    IppSession session{IppPrinter(queue.queueOrFolder, *uri.uri, state_.timeouts,
                                  [this] {
                                      ui_.PumpMessages();
                                      return ui_.AbortRequested() ? PumpVerdict::Abort
                                                                  : PumpVerdict::Continue;
                                  }),
                       withTicket_ ? ReadIppAttributes(state_.model->ModelPath(), queue.version)
                                   : IppAttributeSet{},
                       nullptr};
    session.printer.SetTrustFolder(state_.ippTrustFolder);
    ui_.ShowProgress(static_cast<int>(files_.size()), queue.name);
    // One connection serves every file, and a failed connect is recorded against the first file.
    if (NetResult r = session.printer.Connect(); !r) {
        OpenJob(files_.front());
        return ConnectionFailed(r);
    }
    for (const std::string& path : files_) {
        // A Cancel or Abort leaves the loop with the outcome already set, and EndTransfer below
        // keeps that end.
        if (!MayStartFile()) break;
        OpenJob(path);
        FileCommands commands;
        const FileStep step = BeginFile(path, commands);
        // Stop means the message is shown and the transfer has ended, so there is nothing left to
        // do.
        if (step == FileStep::Stop) return;
        // The refused file's job was closed in SnifferRefuses.
        if (step == FileStep::Refused) continue;
        InputFile in;
        if (!OpenToSend(in, path)) return;
        if (!SendIppFile(session, path, in, commands)) return;
        in.Close();
        ++outcome_.sent;
        CloseJob(JobResult::Sent, {});
    }
    // Cleared so that no file counts as in progress after the loop.
    currentFile_.clear();
    // A loop that ran to its end turns NotStarted into Completed. An end set by MayStartFile is
    // kept.
    EndTransfer(outcome_.end == SubmitOutcome::End::NotStarted ? SubmitOutcome::End::Completed
                                                               : outcome_.end);
}

void Submission::IppRefused(const std::string& why) {
    Say("The printer did not take " + currentFile_ + ".\n" + why, MessageIcon::Error);
    EndTransfer(SubmitOutcome::End::Failed);
}

bool Submission::SendIppFile(IppSession& session, const std::string& path, InputFile& in,
                             const FileCommands& commands) {
    IppPrinter& printer = session.printer;
    // Resolved per file because the record's file fields differ for each file.
    const IppJobValues job = ResolveIppAttributes(session.rules, component_);
    if (!job.error.empty()) {
        IppRefused(job.error);
        return false;
    }
    // Answers that end the file: the transport's failure, or the printer's refusal.
    const auto failed = [&](const IppAnswer& a, const std::string& detail = {}) {
        if (a.Ok()) return false;
        if (a.net.aborted)
            EndTransfer(SubmitOutcome::End::Aborted);
        else if (!a.net.ok)
            CommunicationFailed(a.net);
        else
            IppRefused(a.Describe() + detail);
        return true;
    };
    if (!job.values.empty()) {
        // Get-Printer-Attributes is asked at most once per session, and only when the job carries
        // values.
        if (!session.printerValues) {
            IppAnswer a = printer.Send(printer.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
            if (failed(a)) return false;
            session.printerValues = std::move(a.response);
        }
        if (const std::string why = UnsupportedValue(session.printerValues.get(), job.values);
            !why.empty()) {
            IppRefused(why);
            return false;
        }
    }
    // The printer commands go only inside a wrapped document, whose format the model names.
    const bool wrap = session.rules.wrapCommands;
    // When wrapping, the model's format covers the whole document. Otherwise each file's own
    // format is used.
    const std::string format = wrap ? session.rules.documentFormat : DocumentFormat(path);
    // A fresh request is built for each send, since Print-Job may be sent several times.
    const auto request = [&](ipp_op_t operation) {
        IppMessage r = printer.NewRequest(operation);
        ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     FileNameOfPath(path).c_str());
        ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                     format.c_str());
        AddJobValues(r.get(), job.values);
        return r;
    };
    // A printer may answer Validate-Job with success for values it does not support, hence
    // the check above.
    if (IppAnswer a = printer.Send(request(IPP_OP_VALIDATE_JOB));
        failed(a, a.response && !UnsupportedInAnswer(a.response.get()).empty()
                      ? "\nNot supported: " + UnsupportedInAnswer(a.response.get())
                      : ""))
        return false;

    // A printer that takes one job at a time is busy until the one before ends.
    const auto deadline = std::chrono::steady_clock::now() + state_.waitTimeout;
    IppAnswer answer;
    BlockResult blocks;
    // The loop retries while the printer is busy and the next pause still fits before the
    // deadline. For example, with a 10 s wait and no time spent sending, the pauses are 1, 1, 2
    // and 3 s; the next 5 s would overshoot, so the busy answer is kept and reported as a refusal.
    for (int attempt = 0;; ++attempt) {
        answer = printer.SendWithDocument(
            request(IPP_OP_PRINT_JOB), wrap ? commands.header : std::string(), in,
            wrap ? commands.trailer : std::string(), *buffer_, ui_, &blocks);
        if (answer.status != IPP_STATUS_ERROR_BUSY ||
            std::chrono::steady_clock::now() + IppPollInterval(attempt) > deadline)
            break;
        // A failed pause becomes the answer's transport result, which failed() then judges.
        if (NetResult r = printer.Pause(IppPollInterval(attempt)); !r) {
            answer.net = r;
            break;
        }
    }
    // The count comes from the last attempt's block transfer.
    jobBytes_ = static_cast<std::int64_t>(blocks.moved);
    // A read failure is checked before the answer, so the file's own error is reported rather than
    // the printer's.
    if (blocks.outcome == BlockResult::Outcome::ReadFailed) {
        FileFailed(path, blocks.error.message);
        return false;
    }
    if (failed(answer)) return false;
    // The header and trailer are counted only after the printer took the job.
    if (wrap)
        jobBytes_ += static_cast<std::int64_t>(commands.header.size() + commands.trailer.size());
    const int jobId =
        ippGetInteger(ippFindAttribute(answer.response.get(), "job-id", IPP_TAG_INTEGER), 0);
    ipp_attribute_t* state = ippFindAttribute(answer.response.get(), "job-state", IPP_TAG_ENUM);
    // The recorder gets the state name, or empty when the answer gave no state.
    RecordPrinterJob(jobId, state ? ippEnumString("job-state", ippGetInteger(state, 0)) : "");
    // Without waitForJobs, an accepted Print-Job counts as sent.
    return !state_.waitForJobs || WaitForIppJob(session, jobId);
}

void Submission::RecordPrinterJob(int ippJobId, const std::string& state) {
    if (job_ && job_->id != 0 && state_.recorder)
        state_.recorder->PrinterJob(job_->id, ippJobId, state);
}

bool Submission::WaitForIppJob(IppSession& session, int ippJobId) {
    IppPrinter& printer = session.printer;
    const auto request = [&](ipp_op_t operation) {
        IppMessage r = printer.NewRequest(operation);
        ippAddInteger(r.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", ippJobId);
        return r;
    };
    const auto aborted = [&] {
        // The printer holds the job: Abort reaches it.
        printer.Send(request(IPP_OP_CANCEL_JOB), false);
        RecordPrinterJob(ippJobId, "canceled");
        EndTransfer(SubmitOutcome::End::Aborted);
        return false;
    };
    // The poll uses the same deadline scheme as the busy retry above.
    const auto deadline = std::chrono::steady_clock::now() + state_.waitTimeout;
    for (int attempt = 0;; ++attempt) {
        IppJobState job;
        IppAnswer a = AskIppJobState(printer, ippJobId, &job);
        if (a.net.aborted) return aborted();
        if (!a.net.ok) {
            CommunicationFailed(a.net);
            return false;
        }
        if (!a.Ok()) {
            IppRefused(a.Describe());
            return false;
        }
        RecordPrinterJob(ippJobId, job.name);
        // Only completion returns true, and the caller then closes the job as Sent.
        if (job.state == IPP_JSTATE_COMPLETED) return true;
        if (job.state == IPP_JSTATE_ABORTED || job.state == IPP_JSTATE_CANCELED) {
            Say("The printer ended the job of " + currentFile_ + " " + job.name +
                    (job.why.empty() ? "." : ": " + job.why),
                MessageIcon::Error);
            // A job the printer cancelled fails the run; its file's result is "cancelled", as
            // for the other transports.
            if (job.state == IPP_JSTATE_CANCELED) CloseJob(JobResult::Cancelled, lastMessage_);
            EndTransfer(SubmitOutcome::End::Failed);
            return false;
        }
        // The deadline is checked before pausing. For example, with 10 s left after the pauses of
        // 1, 1, 2 and 3 s, the next 5 s would pass the deadline, so the wait ends Failed.
        if (std::chrono::steady_clock::now() + IppPollInterval(attempt) > deadline) {
            Say("The job of " + currentFile_ + " was still " + job.name +
                    (job.why.empty() ? "" : " (" + job.why + ")") + " when the wait of " +
                    DurationText(state_.waitTimeout) + " ended.",
                MessageIcon::Error);
            EndTransfer(SubmitOutcome::End::Failed);
            return false;
        }
        // Any failed pause takes the abort path, which also cancels the printer's job.
        if (!printer.Pause(IppPollInterval(attempt))) return aborted();
    }
}

}  // namespace quillon
