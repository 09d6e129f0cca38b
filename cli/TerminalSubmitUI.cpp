#include "cli/TerminalSubmitUI.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>

#include "core/submit/NotProcessed.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::cli {

namespace {

std::atomic<int> gInterrupts{0};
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

constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;
constexpr std::size_t kNameWidth = 40;

}  // namespace

TerminalSubmitUI::TerminalSubmitUI(std::ostream& out, bool bar, std::vector<std::string> files)
    : out_(out), bar_(bar), files_(std::move(files)) {
    gInterrupts = 0;
    struct sigaction on {};
    on.sa_handler = OnInterrupt;
    sigemptyset(&on.sa_mask);
    ::sigaction(SIGINT, &on, &previous_);
}

TerminalSubmitUI::~TerminalSubmitUI() {
    ::sigaction(SIGINT, &previous_, nullptr);
}

Answer TerminalSubmitUI::Ask(const std::string& text) {
    ClearBar();
    out_ << text << " No" << std::endl;
    return Answer::No;
}

void TerminalSubmitUI::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageIcon) {
    ClearBar();
    if (!caption.empty()) out_ << caption << "\n";
    out_ << text << std::endl;
}

bool TerminalSubmitUI::ChooseFiles(std::vector<std::string>& paths) {
    paths.clear();
    for (const std::string& f : files_) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(f, ec);
        paths.push_back(ec ? f : full.lexically_normal().string());
    }
    return !paths.empty();
}

void TerminalSubmitUI::OnShowProgress(int fileCount) {
    fileCount_ = fileCount;
    fileIndex_ = 0;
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
    fileName_ = fileName;
    range_ = 0;
    blocks_ = 0;
    if (bar_) {
        Draw();
    } else {
        out_ << submit_text::kProcessingFile << fileName << " (" << fileIndex_ << "/" << fileCount_
             << ")" << std::endl;
    }
}

void TerminalSubmitUI::SetFileRange(std::int64_t blockCount) {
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

void TerminalSubmitUI::PumpMessages() {
    const int interrupts = gInterrupts.load();
    // The progress window clears its buttons when it opens; a Ctrl-C pressed earlier counts.
    if (interrupts >= 1 && !CancelRequested()) RequestCancel();
    if (interrupts >= 2 && !AbortRequested()) RequestAbort();
    if (interrupts == interruptsSeen_) return;
    interruptsSeen_ = interrupts;
    ClearBar();
    if (interrupts == 1)
        out_ << "Cancel: sending stops after this file (Ctrl-C again aborts it)." << std::endl;
    else if (interrupts == 2)
        out_ << "Abort: this file stops at its next block (Ctrl-C again ends at once)."
             << std::endl;
    if (bar_ && ProgressShown()) Draw();
}

bool TerminalSubmitUI::ShowNotProcessed(const std::vector<std::string>& list, bool dontShowErrors) {
    ClearBar();
    std::string text = NotProcessedText(list);
    // The window's line ends, as a terminal's.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    out_ << submit_text::kFilesNotProcessedCaption << ":\n" << text << std::flush;
    return dontShowErrors;
}

}  // namespace quillon::cli
