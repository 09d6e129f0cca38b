// The per-file loops of the three transports.
#include <ctime>
#include <filesystem>
#include <system_error>

#include "armat/Text.h"
#include "core/queues/PrintQueue.h"
#include "core/queues/QueueChecks.h"
#include "core/submit/FolderOutput.h"
#include "core/submit/LprClient.h"
#include "core/submit/RawTcpConnection.h"
#include "core/submit/Submission.h"

namespace quillon {

using namespace armat;

namespace {

// True only when the component exists, the read succeeds and the value is not VT_EMPTY, so the
// writers below leave a record that lacks the field untouched.
bool HasField(IArmature* component, const char* name) {
    Variant v;
    return component && SUCCEEDED(component->get_FieldValue(Bstr(name), 0, &v)) && v.vt != VT_EMPTY;
}

// JTDataSize from a file that is already open; 32 bits, so longer files wrap.
void WriteDataSize(IArmature* component, std::uint64_t length) {
    // The length is cut to its low 32 bits and then read as signed: a file of 4,294,967,306 bytes
    // writes 10, and one of 3,000,000,000 bytes writes a negative number.
    if (HasField(component, "JTDataSize"))
        component->put_FieldValue(
            Bstr("JTDataSize"), 0,
            Variant::I4(static_cast<std::int32_t>(static_cast<std::uint32_t>(length))));
}

// The name goes through FileNameForCommands and is converted to UTF-16, and is written only when
// the record has JTFileName.
void WriteFileName(IArmature* component, const std::string& name) {
    if (HasField(component, "JTFileName"))
        component->put_FieldValue(Bstr("JTFileName"), 0,
                                  Variant::Str(Utf8ToUtf16(FileNameForCommands(name))));
}

}  // namespace

// Opens a new connection for every file. The file is opened and its commands are rendered before
// the LPR job starts, because the job must announce its size first. Every failure hands off to
// ConnectionFailed or CommunicationFailed and returns at once.
void Submission::SendLpr(const CPrintQueue& queue) {
    ui_.ShowProgress(static_cast<int>(files_.size()), queue.name);
    const std::string address = FormatIpAddress(queue.ipAddress);
    for (const std::string& path : files_) {
        // When MayStartFile declines, the transfer ends with whatever end the outcome already
        // holds.
        if (!MayStartFile()) return EndTransfer(outcome_.end);
        currentFile_ = FileNameOfPath(path);
        OpenJob(path);
        // Connects to the queue's address and port for this file only; the socket is closed again
        // once the file ends or is refused.
        if (NetResult r = socket_.Connect(address, queue.port); !r) return ConnectionFailed(r);
        FileCommands commands;
        const FileStep step = BeginFile(path, commands);
        if (step == FileStep::Stop) return;
        // A refused file closes the connection opened for it, so the next file starts on a fresh
        // one.
        if (step == FileStep::Refused) {
            socket_.Close();
            continue;
        }
        InputFile in;
        if (!OpenToSend(in, path)) return;
        // This total goes into the job announced by LprStartJob before any data, so it must count
        // the commands too. For example, a 20-byte header, a 1000-byte file and a 5-byte trailer
        // give 1025.
        const std::uint64_t dataSize =
            commands.header.size() + in.Length() + commands.trailer.size();
        // Without the callback, every job gets number 0.
        const int number = state_.takeLprJobNumber ? state_.takeLprJobNumber() : 0;
        const LprJob job = MakeLprJob(number, dataSize, queue.queueOrFolder, FileNameOfPath(path));
        if (NetResult r = LprStartJob(socket_, job); !r) return CommunicationFailed(r);

        if (NetResult r = socket_.SendAll(commands.header); !r)
            return CommunicationFailed(LprDataFailure(socket_, r));
        const BlockResult blocks = SendFileBlocks(in, socket_, *buffer_, ui_);
        // Set before the outcome is checked, so a failed send still leaves the count of bytes that
        // did move.
        jobBytes_ = static_cast<std::int64_t>(commands.header.size() + blocks.moved);
        // Only a write failure is turned into an LPR data failure here; any other unsuccessful
        // outcome is left to BlocksSucceeded.
        if (blocks.outcome == BlockResult::Outcome::WriteFailed)
            return CommunicationFailed(LprDataFailure(socket_, blocks.error));
        if (!BlocksSucceeded(blocks, path)) return;
        in.Close();
        // An aborted job is left incomplete: the daemon drops it when the connection closes.
        if (ui_.AbortRequested()) return EndTransfer(SubmitOutcome::End::Aborted);
        if (NetResult r = socket_.SendAll(commands.trailer); !r)
            return CommunicationFailed(LprDataFailure(socket_, r));
        jobBytes_ += static_cast<std::int64_t>(commands.trailer.size());
        if (NetResult r = LprFinishJob(socket_); !r) return CommunicationFailed(r);
        socket_.Close();
        ++outcome_.sent;
        CloseJob(JobResult::Sent, {});
    }
    // Cleared so that the end is recorded as falling between files.
    currentFile_.clear();
    EndTransfer(SubmitOutcome::End::Completed);
}

// Opens one RawTcpConnection before the loop and passes it connectionPerFile_, so ConnectForFile
// either reuses the shared connection or opens one per file. Finish runs after the loop unless an
// Abort ended it.
void Submission::SendRaw(const CPrintQueue& queue) {
    RawTcpConnection connection(socket_, FormatIpAddress(queue.ipAddress), queue.port, withTicket_,
                                connectionPerFile_);
    if (NetResult r = connection.Open(); !r) {
        OpenJob(files_.front());  // the first file's job is the one that could not start
        return ConnectionFailed(r);
    }
    ui_.ShowProgress(static_cast<int>(files_.size()), queue.name);
    for (const std::string& path : files_) {
        // Uses break rather than return, so the bytes already sent still reach Finish below.
        if (!MayStartFile()) break;
        OpenJob(path);
        FileCommands commands;
        const FileStep step = BeginFile(path, commands);
        if (step == FileStep::Stop) return;
        if (step == FileStep::Refused) continue;  // a shared connection stays open
        // Opened before the header goes, so a file that cannot be sent leaves no header alone.
        InputFile in;
        if (!OpenToSend(in, path)) return;
        // The connection for the file comes only after its input opened.
        if (NetResult r = connection.ConnectForFile(); !r) return ConnectionFailed(r);
        if (NetResult r = connection.SendHeader(commands.header); !r) return CommunicationFailed(r);
        const BlockResult blocks = connection.SendData(in, *buffer_, ui_);
        jobBytes_ = static_cast<std::int64_t>(commands.header.size() + blocks.moved);
        if (!BlocksSucceeded(blocks, path)) return;
        in.Close();
        // An Abort sends the trailer through EndAborted and records Aborted. The end then skips
        // Finish below.
        if (ui_.AbortRequested()) {
            connection.EndAborted(commands.trailer);
            StoppedBy(SubmitOutcome::End::Aborted);
            break;
        }
        if (NetResult r = connection.EndFile(commands.trailer); !r) return CommunicationFailed(r);
        jobBytes_ += static_cast<std::int64_t>(commands.trailer.size());
        ++outcome_.sent;
        CloseJob(JobResult::Sent, {});
    }
    currentFile_.clear();
    // After the last file or a Cancel, the printer must have taken every byte sent.
    if (outcome_.end != SubmitOutcome::End::Aborted) {
        if (NetResult r = connection.Finish(); !r) return CommunicationFailed(r);
    }
    // NotStarted at this point means nothing stopped the loop, so the end is Completed; any end
    // recorded during the loop is kept.
    EndTransfer(outcome_.end == SubmitOutcome::End::NotStarted ? SubmitOutcome::End::Completed
                                                               : outcome_.end);
}

// Writes each file into the queue's folder. The header comes from Render only when withTicket_ is
// set, then the copied data, then the trailer, and finally Commit. Once the output exists, every
// failure discards it before returning.
void Submission::SendToFolder(const CPrintQueue& queue) {
    ui_.ShowProgress(static_cast<int>(files_.size()), queue.name);
    for (const std::string& path : files_) {
        if (!MayStartFile()) return EndTransfer(outcome_.end);
        // The time is taken before the job opens and is passed to Create together with the file's
        // name.
        const std::time_t when = std::time(nullptr);
        OpenJob(path);
        ShowNextFile(path);
        // A file the sniffer refuses is skipped before its input is opened.
        if (SnifferRefuses(path)) continue;

        // The input is opened first, so a file that cannot be read leaves no empty output.
        InputFile in;
        if (!OpenToSend(in, path)) {
            showNotProcessed_ = false;
            return;
        }
        const std::string name = FileNameOfPath(path);
        OutputFile out;
        if (!out.Create(queue.queueOrFolder, name, when)) {
            // A missing folder is no fault of the file it would have held.
            std::error_code ec;
            // Uses the error_code overload, so a folder that cannot be checked counts as missing
            // rather than throwing.
            if (!std::filesystem::is_directory(queue.queueOrFolder, ec)) {
                Say(OutputFolderMissing(queue.queueOrFolder), MessageIcon::Error);
                showNotProcessed_ = false;
                return EndTransfer(SubmitOutcome::End::Failed);
            }
            return FolderFailed(out.Path());
        }
        // The data size is written whether or not a ticket is used.
        WriteDataSize(component_, in.Length());

        FileCommands commands;
        if (withTicket_) {
            WriteFileName(component_, name);
            if (!Render(HeaderLineFeed::WhenNotEmpty, commands)) {
                out.Discard();
                return EndTransfer(SubmitOutcome::End::Failed);
            }
            if (!out.Write(commands.header)) {
                out.Discard();
                return FolderFailed(out.Path());
            }
        }
        // Only read and write failures end the file here; a read failure names the input path, a
        // write failure the output path.
        const BlockResult copied = CopyFileBlocks(in, out.Fd(), *buffer_, ui_);
        if (copied.outcome == BlockResult::Outcome::ReadFailed ||
            copied.outcome == BlockResult::Outcome::WriteFailed) {
            out.Discard();
            return copied.outcome == BlockResult::Outcome::ReadFailed
                       ? FolderFailed(path, copied.error.message)
                       : FolderFailed(out.Path(), copied.error.message);
        }
        in.Close();
        // An aborted file is not left behind to pass for a whole one.
        if (ui_.AbortRequested()) {
            out.Discard();
            return EndTransfer(SubmitOutcome::End::Aborted);
        }
        if (!out.Write(commands.trailer)) {
            out.Discard();
            return FolderFailed(out.Path());
        }
        // Commit comes last, after the trailer, and its message is passed on when it fails.
        if (NetResult r = out.Commit(); !r) return FolderFailed(out.Path(), r.message);
        // Unlike the network transports, the byte count is set only after the commit succeeds.
        jobBytes_ = static_cast<std::int64_t>(commands.header.size() + copied.moved +
                                              commands.trailer.size());
        ++outcome_.sent;
        CloseJob(JobResult::Sent, {});
    }
    EndTransfer(SubmitOutcome::End::Completed);
}

void Submission::FolderFailed(const std::string& name, const std::string& reason) {
    showNotProcessed_ = false;
    FileFailed(name, reason);
}

}  // namespace quillon
