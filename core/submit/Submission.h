// One run of the submission driver: the checks and preparations before the files are chosen,
// the transport's per-file loop, and the end with its list of refused files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"
#include "core/platform/Socket.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/SnifferPlugin.h"
#include "core/submit/SubmitDriver.h"
#include "core/tickets/SnifferList.h"

namespace quillon {

struct CPrintQueue;
struct IppSession;

class Submission {
public:
    Submission(SubmitState& state, ISubmitUI& ui, bool withTicket, bool connectionPerFile);
    Submission(const Submission&) = delete;
    Submission& operator=(const Submission&) = delete;

    SubmitOutcome Run();

private:
    enum class FileStep { Send, Refused, Stop };

    bool Prepare();
    bool SelectSniffer();
    bool PrepareTicket();
    void Finish();

    void SendLpr(const CPrintQueue& queue);
    void SendRaw(const CPrintQueue& queue);
    void SendToFolder(const CPrintQueue& queue);
    void SendIpp(const CPrintQueue& queue);
    // One file to an IPP printer: its job attributes checked, Validate-Job, Print-Job (again
    // while the printer is busy). False after the message and the end of the transfer.
    bool SendIppFile(IppSession& session, const std::string& path, InputFile& in,
                     const FileCommands& commands);
    // Ends the transfer on a file the printer did not take, saying why.
    void IppRefused(const std::string& why);
    // Polls the printer's job until it ends (completed: true), the wait timeout passes or
    // Abort, which sends Cancel-Job for it. False after the message and the end of the
    // transfer.
    bool WaitForIppJob(IppSession& session, int ippJobId);
    void RecordPrinterJob(int ippJobId, const std::string& state);
    // The IPP document-format of a file: from the ticket's emulation, else from the model's
    // sniffer signatures, else application/octet-stream.
    std::string DocumentFormat(const std::string& path) const;

    // Before each file: false, with the outcome set, when Cancel or Abort stops the loop.
    bool MayStartFile();
    // The outcome takes end, and the file in progress as the one it stopped during.
    void StoppedBy(SubmitOutcome::End end);
    // File name fields, progress, sniffer and rendering of one file (LPR and raw TCP). Stop
    // comes after the message and the end of the transfer.
    FileStep BeginFile(const std::string& path, FileCommands& commands);
    void ShowNextFile(const std::string& path);
    bool SnifferRefuses(const std::string& path);
    bool Render(HeaderLineFeed rule, FileCommands& commands);
    // Opens a file to send; false, after the message and the end of the transfer, when it
    // cannot be opened or is empty (nothing to print).
    bool OpenToSend(InputFile& in, const std::string& path);
    // Judges a block transfer; false, after its message and the end of the transfer, when
    // the transfer cannot go on. True for a plain Abort between blocks.
    bool BlocksSucceeded(const BlockResult& result, const std::string& path);

    // Each shows its message and ends the transfer.
    std::string CommunicationText(const NetResult& result) const;
    void ConnectionFailed(const NetResult& result);
    void CommunicationFailed(const NetResult& result);
    void FileFailed(const std::string& name, const std::string& reason = {});
    // Output folder: the same, and the "Files not processed" window is not shown.
    void FolderFailed(const std::string& name, const std::string& reason = {});
    // What had been sent when the transfer stopped during a file; empty between files.
    std::string SentSoFar() const;
    // Closes the connection and the progress window; the outcome takes end (and, when it is
    // not Completed, the file in progress unless one was taken already). A job still open
    // ends with end and the last message shown.
    void EndTransfer(SubmitOutcome::End end);
    // Shows a message and keeps it for the job in progress.
    void Say(const std::string& text, MessageIcon icon);

    // The job of one file, from before its connection to its end.
    void OpenJob(const std::string& path);
    void CloseJob(JobResult result, const std::string& message);

    SubmitState& state_;
    ISubmitUI& ui_;
    const bool withTicket_;
    const bool connectionPerFile_;

    armat::IArmature* component_ = nullptr;
    std::string ownAddress_;
    const CSnifferEntry* snifferEntry_ = nullptr;
    std::vector<unsigned char> signatures_;
    SnifferPlugin sniffer_;
    std::unique_ptr<CJTCommandSet> commands_;
    std::unique_ptr<TransferBuffer> buffer_;
    std::vector<std::string> files_;
    std::string currentFile_;  // the name of the file being sent, empty between files
    Socket socket_;
    bool showNotProcessed_ = true;
    SubmitOutcome outcome_;
    // The open job: its id, file, the bytes the printer took so far, the last message shown.
    std::optional<FileJob> job_;
    std::int64_t jobBytes_ = 0;
    std::string lastMessage_;
};

}  // namespace quillon
