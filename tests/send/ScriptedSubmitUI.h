// A submission UI for tests: answers from a script, records what the person would see, and
// presses Cancel or Abort at a chosen moment.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/submit/SubmitUI.h"

namespace quillon::test {

class ScriptedSubmitUI : public ISubmitUI {
public:
    std::deque<PromptAnswer> answers;  // given in order; Cancel when none is left
    int abortAfterBlocks = -1;         // presses Abort when this many blocks have gone
    int cancelAfterFiles = -1;         // presses Cancel during this file (1 = first)
    std::function<void(int)> onBlock;  // called with the count after every block
    bool notProcessedBox = false;      // the check box state the window returns

    std::vector<std::string> log;    // questions, messages, files, ranges
    std::vector<MessageIcon> icons;  // of the messages, in order
    std::vector<RefusedFile> notProcessed;
    int blocks = 0;
    int pumps = 0;

    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon, PromptButtons) override {
        log.push_back("ask: " + text);
        if (answers.empty()) return PromptAnswer::Cancel;
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const std::string& text, MessageIcon icon, const std::string& caption) override {
        log.push_back("message: " + text + (caption.empty() ? "" : " | " + caption));
        icons.push_back(icon);
    }
    void NextFile(const std::string& fileName) override {
        log.push_back("file: " + fileName);
        if (cancelAfterFiles > 0 && --cancelAfterFiles == 0) RequestCancel();
    }
    void SetFileRange(std::int64_t blockCount, std::uint64_t) override {
        log.push_back("range: " + std::to_string(blockCount));
    }
    void NextBlock() override {
        if (++blocks == abortAfterBlocks) RequestAbort();
        if (onBlock) onBlock(blocks);
    }
    void PumpMessages() override { ++pumps; }
    bool ShowNotProcessed(const std::vector<RefusedFile>& refused, bool) override {
        notProcessed = refused;
        return notProcessedBox;
    }

protected:
    void OnShowProgress(int fileCount, const std::string&) override {
        log.push_back("progress: " + std::to_string(fileCount));
    }
    void OnHideProgress() override { log.push_back("progress closed"); }
};

}  // namespace quillon::test
