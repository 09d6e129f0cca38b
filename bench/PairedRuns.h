// What the window benchmarks share: a prompt that answers No and prints its messages, and two
// sides timed in turn, so that both see the same load on a shared machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "core/platform/Prompt.h"

namespace quillon::bench {

class SilentPrompt : public IPrompt {
public:
    PromptAnswer Ask(const std::string&, QuestionIcon, PromptButtons) override {
        return PromptAnswer::No;
    }
    using IPrompt::Tell;
    void Tell(const std::string& text, MessageIcon, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

inline double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct Comparison {
    double window = 0, plain = 0, ratio = 0;  // medians; ratio is the median of paired runs
    double bestRatio = 0;  // of the fastest runs: what the code costs when nothing else runs
};

// Times window() and plain() in turn, runs times each; both return seconds.
template <typename W, typename P>
Comparison Compare(int runs, W window, P plain) {
    std::vector<double> w, p, r;
    for (int i = 0; i < runs; ++i) {
        for (const bool windowSide : {true, false}) {
            // Between two clicks the event loop delivers what the last run posted; without
            // this, posted events pile up over the runs and every widget deletion scans them.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            (windowSide ? w : p).push_back(windowSide ? window() : plain());
        }
        r.push_back(w.back() / p.back());
    }
    const double bestW = *std::min_element(w.begin(), w.end());
    const double bestP = *std::min_element(p.begin(), p.end());
    return {Median(w), Median(p), Median(r), bestW / bestP};
}

}  // namespace quillon::bench
