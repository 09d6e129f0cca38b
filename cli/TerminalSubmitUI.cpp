#include "cli/TerminalSubmitUI.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/submit/NotProcessed.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::cli {

namespace {

std::atomic<int> gInterrupts{0};
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Ctrl-C: the first is Cancel, the second Abort; a third ends the program at once, for a
// wait that nothing else can end.
extern "C" void OnInterrupt(int) {
    if (gInterrupts.fetch_add(1) + 1 >= 3) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGINT, &fallback, nullptr);
        ::raise(SIGINT);  // delivered when the handler returns
    }
}

// SIGTERM, SIGHUP: Abort; the second one ends the program at once.
extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (gStopSignal.compare_exchange_strong(none, signal)) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;
constexpr std::size_t kNameWidth = 40;

}  // namespace

TerminalSubmitUI::TerminalSubmitUI(std::ostream& out, bool bar) : out_(out), bar_(bar) {
    gInterrupts = 0;
    gStopSignal = 0;
    struct sigaction on {};
    on.sa_handler = OnInterrupt;
    sigemptyset(&on.sa_mask);
    ::sigaction(SIGINT, &on, &previousInt_);
    on.sa_handler = OnStopSignal;
    ::sigaction(SIGTERM, &on, &previousTerm_);
    ::sigaction(SIGHUP, &on, &previousHup_);
}

TerminalSubmitUI::~TerminalSubmitUI() {
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGHUP, &previousHup_, nullptr);
}

int TerminalSubmitUI::StoppingSignal() const {
    return gStopSignal.load();
}

PromptAnswer TerminalSubmitUI::Ask(const std::string& text, QuestionIcon, PromptButtons) {
    ClearBar();
    out_ << text << " No" << std::endl;
    return PromptAnswer::No;
}

void TerminalSubmitUI::Tell(const std::string& text, MessageIcon, const std::string& caption) {
    ClearBar();
    // Line breaks are the message's own; any other control character came with a name.
    if (!caption.empty()) out_ << VisibleName(caption, true) << "\n";
    out_ << VisibleName(text, true) << std::endl;
}

void TerminalSubmitUI::OnShowProgress(int fileCount, const std::string&) {
    fileCount_ = fileCount;
    fileIndex_ = 0;
    ApplySignals();  // the window clears its buttons when it opens; a signal before counts
}

void TerminalSubmitUI::OnHideProgress() {
    if (barShown_) {
        Draw();
        out_ << std::endl;
        barShown_ = false;
    }
}

void TerminalSubmitUI::NextFile(const std::string& fileName) {
    if (barShown_) {
        Draw();  // the last file's final state stays on its own line
        out_ << "\n";
        barShown_ = false;
    }
    ++fileIndex_;
    fileName_ = VisibleName(fileName);
    range_ = 0;
    blocks_ = 0;
    if (bar_) {
        Draw();
    } else {
        // One write per line: standard error is unbuffered, and a run may name many files.
        out_ << (submit_text::kProcessingFile + fileName_ + " (" + std::to_string(fileIndex_) +
                 "/" + std::to_string(fileCount_) + ")\n")
             << std::flush;
    }
}

void TerminalSubmitUI::SetFileRange(std::int64_t blockCount, std::uint64_t) {
    range_ = blockCount;
}

void TerminalSubmitUI::NextBlock() {
    ++blocks_;
    if (!bar_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ >= kRedraw) Draw();
}

void TerminalSubmitUI::Draw() {
    if (!bar_) return;
    lastDraw_ = std::chrono::steady_clock::now();
    // A file shorter than one block has the range 0 .. 0: it is whole after its block.
    const std::int64_t done = range_ > 0 ? std::min(blocks_, range_) : (blocks_ > 0 ? 1 : 0);
    const std::int64_t total = range_ > 0 ? range_ : 1;
    const int filled = static_cast<int>(done * kBarWidth / total);
    const int percent = static_cast<int>(done * 100 / total);
    std::string name = fileName_;
    if (name.size() > kNameWidth) name = name.substr(0, kNameWidth - 3) + "...";
    out_ << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent
         << "%  " << fileIndex_ << "/" << fileCount_ << "  " << name << std::flush;
    barShown_ = true;
}

void TerminalSubmitUI::ClearBar() {
    if (!barShown_) return;
    out_ << "\r\033[K" << std::flush;
    barShown_ = false;
}

void TerminalSubmitUI::ApplySignals() {
    const int interrupts = gInterrupts.load();
    const bool stop = gStopSignal.load() != 0;
    if ((interrupts >= 1 || stop) && !CancelRequested()) RequestCancel();
    if ((interrupts >= 2 || stop) && !AbortRequested()) RequestAbort();
}

void TerminalSubmitUI::PumpMessages() {
    ApplySignals();
    const int interrupts = gInterrupts.load();
    const int signal = gStopSignal.load();
    const bool stopNews = signal != 0 && !stopShown_;
    if (interrupts == interruptsSeen_ && !stopNews) return;
    interruptsSeen_ = interrupts;
    ClearBar();
    if (stopNews) {
        stopShown_ = true;
        out_ << (signal == SIGHUP ? "SIGHUP" : "SIGTERM")
             << ": abort: this file stops at its next block and nothing more is sent." << std::endl;
    } else if (interrupts == 1) {
        out_ << "Cancel: sending stops after this file (Ctrl-C again aborts it)." << std::endl;
    } else if (interrupts == 2) {
        out_ << "Abort: this file stops at its next block (Ctrl-C again ends at once)."
             << std::endl;
    }
    if (bar_ && ProgressShown()) Draw();
}

bool TerminalSubmitUI::ShowNotProcessed(const std::vector<RefusedFile>& refused,
                                        bool dontShowErrors) {
    ClearBar();
    // One line per file: the path, a tab and the reason, each written as one line of a terminal.
    std::string text = NotProcessedText(
        MakeNotProcessedList(refused, "\t", [](const std::string& s) { return VisibleName(s); }));
    // The window's line ends, as a terminal's.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    out_ << submit_text::kFilesNotProcessedCaption << ":\n" << text << std::flush;
    return dontShowErrors;
}

}  // namespace quillon::cli
