// What a hot folder keeps between its sends: the send's person (nobody) and the workspace with
// its queue and ticket shown, made again when the queue list or the ticket changed on disk.
#pragma once

#include <memory>
#include <string>

#include "core/hotfolders/HotFolderWatcher.h"
#include "core/workspace/Workspace.h"

namespace quillon {

// The send's person: nobody is there. Questions are answered No, the last message is kept as
// the reason of a failure, and a stop asked for presses Cancel (finish the file) or Abort.
class WatchUI : public ISubmitUI {
public:
    void SetStop(const HotFolderWatcher::StopLevel* stop) { stop_ = stop; }
    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon, PromptButtons) override {
        last_ = text;
        return PromptAnswer::No;
    }
    void Tell(const std::string& text, MessageIcon, const std::string&) override { last_ = text; }
    void NextFile(const std::string&) override { ApplyStop(); }
    void SetFileRange(std::int64_t, std::uint64_t) override {}
    void NextBlock() override { ApplyStop(); }
    void PumpMessages() override { ApplyStop(); }
    bool ShowNotProcessed(const std::vector<RefusedFile>&, bool dontShowErrors) override {
        return dontShowErrors;
    }
    const std::string& Last() const { return last_; }
    void Forget() { last_.clear(); }

protected:
    void OnShowProgress(int, const std::string&) override { ApplyStop(); }
    void OnHideProgress() override {}

private:
    void ApplyStop() {
        const int level = stop_ && *stop_ ? (*stop_)() : 0;
        if (level >= 1) RequestCancel();
        if (level >= 2) RequestAbort();
    }
    const HotFolderWatcher::StopLevel* stop_ = nullptr;
    std::string last_;
};

struct HotFolderSender {
    WatchUI ui;
    std::unique_ptr<Workspace> workspace;
    std::string fingerprint;  // of the files it was made from
};

}  // namespace quillon
