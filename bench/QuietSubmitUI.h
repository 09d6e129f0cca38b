// A submission's person who says nothing and answers No: what the benchmarks send with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/submit/SubmitUI.h"

namespace quillon::bench {

class QuietUI : public ISubmitUI {
public:
    using IPrompt::Tell;
    PromptAnswer Ask(const std::string&, QuestionIcon, PromptButtons) override {
        return PromptAnswer::No;
    }
    void Tell(const std::string&, MessageIcon, const std::string&) override {}
    void NextFile(const std::string&) override {}
    void SetFileRange(std::int64_t, std::uint64_t) override {}
    void NextBlock() override {}
    void PumpMessages() override {}
    bool ShowNotProcessed(const std::vector<RefusedFile>&, bool) override { return false; }

protected:
    void OnShowProgress(int, const std::string&) override {}
    void OnHideProgress() override {}
};

}  // namespace quillon::bench
