// The submission's person at a terminal: questions are answered No, messages and progress go
// to stderr, and Ctrl-C presses Cancel the first time and Abort the second. SIGTERM and
// SIGHUP press both at once; a second one of them ends the program at once.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/platform/VisibleText.h"
#include "core/submit/SubmitUI.h"

namespace quillon::cli {

class TerminalSubmitUI : public ISubmitUI {
public:
    // out is where everything is written; bar: a redrawn bar (a terminal) or plain lines.
    TerminalSubmitUI(std::ostream& out, bool bar);
    ~TerminalSubmitUI() override;
    TerminalSubmitUI(const TerminalSubmitUI&) = delete;
    TerminalSubmitUI& operator=(const TerminalSubmitUI&) = delete;

    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override;
    void Tell(const std::string& text, MessageIcon icon, const std::string& caption) override;
    void NextFile(const std::string& fileName) override;
    void SetFileRange(std::int64_t blockCount, std::uint64_t length) override;
    void NextBlock() override;
    void PumpMessages() override;
    bool ShowNotProcessed(const std::vector<RefusedFile>& refused, bool dontShowErrors) override;

    // SIGTERM or SIGHUP when one was received, else 0.
    int StoppingSignal() const;

protected:
    void OnShowProgress(int fileCount, const std::string& queueName) override;
    void OnHideProgress() override;

private:
    // Presses the buttons that the signals received so far stand for.
    void ApplySignals();
    void Draw();
    void ClearBar();

    std::ostream& out_;
    const bool bar_;
    int fileCount_ = 0;
    int fileIndex_ = 0;
    std::string fileName_;
    std::int64_t range_ = 0;
    std::int64_t blocks_ = 0;
    bool barShown_ = false;
    int interruptsSeen_ = 0;
    bool stopShown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    struct sigaction previousHup_ {};
};

}  // namespace quillon::cli
