// How a submission talks to the person at the screen: questions and messages (as every prompt
// does), the file chooser, the progress window and its message pump, and the "Files not
// processed" list. The desktop program implements it with windows, the command line with a
// terminal, tests with a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/Prompt.h"
#include "core/submit/NotProcessed.h"

namespace quillon {

class ISubmitUI : public IPrompt {
public:
    // Opens the progress window for fileCount files sent to the queue queueName and clears
    // both flags.
    void ShowProgress(int fileCount, const std::string& queueName) {
        cancelRequested_ = false;
        abortRequested_ = false;
        progressShown_ = true;
        OnShowProgress(fileCount, queueName);
    }
    // Advances the files bar by one and names the file: "Processing file : " + fileName.
    virtual void NextFile(const std::string& fileName) = 0;
    // The range of the blocks bar: 0 .. blockCount, for a file of length bytes.
    virtual void SetFileRange(std::int64_t blockCount, std::uint64_t length) = 0;
    // Advances the blocks bar by one.
    virtual void NextBlock() = 0;
    // Serves waiting events (Cancel, Abort, repainting) and returns.
    virtual void PumpMessages() = 0;
    // Closes the progress window; harmless when it is already closed.
    void HideProgress() {
        if (!progressShown_) return;
        progressShown_ = false;
        OnHideProgress();
    }
    bool ProgressShown() const { return progressShown_; }

    // Stop before the next file.
    bool CancelRequested() const { return cancelRequested_; }
    // Stop the current file at its next block.
    bool AbortRequested() const { return abortRequested_; }
    // Called by the progress window's buttons (and by tests).
    void RequestCancel() { cancelRequested_ = true; }
    void RequestAbort() { abortRequested_ = true; }

    // Shows the "Files not processed" window with the refused files and their reasons (see
    // MakeNotProcessedList), and the "Do not show this dialog again" box set from
    // dontShowErrors; returns the box's state.
    virtual bool ShowNotProcessed(const std::vector<RefusedFile>& refused, bool dontShowErrors) = 0;

    // The file chooser: full paths in the order chosen; false when the person does not
    // confirm. Without a chooser nothing is chosen.
    virtual bool ChooseFiles(std::vector<std::string>& paths) {
        paths.clear();
        return false;
    }
    // Forgets a Cancel or Abort left over from an earlier submission.
    void ClearRequests() {
        cancelRequested_ = false;
        abortRequested_ = false;
    }

protected:
    virtual void OnShowProgress(int fileCount, const std::string& queueName) = 0;
    virtual void OnHideProgress() = 0;

private:
    bool cancelRequested_ = false;
    bool abortRequested_ = false;
    bool progressShown_ = false;
};

}  // namespace quillon
