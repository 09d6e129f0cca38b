/*
 * Turns a finished submission's outcome into one summary line. A run that never started, or had no
 * file chosen, gives the fixed nothing-sent text. Otherwise the line gives the sent count against
 * the chosen count and the queue, then any refused files, and for a stopped run how it ended.
 */
#include "core/submit/SubmitDriver.h"
#include "core/submit/SubmitMessages.h"

namespace quillon {

namespace {

std::string Files(int count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string SendSummary(const SubmitOutcome& outcome) {
    if (outcome.end == SubmitOutcome::End::NotStarted || outcome.chosen == 0)
        return submit_text::kNothingSent;
    // For example, sent 2, chosen 3 and queue Q give "2 of 3 files to Q"; with one refused file,
    // "; 1 file not processed" follows.
    std::string counts =
        std::to_string(outcome.sent) + " of " + Files(outcome.chosen) + " to " + outcome.queueName;
    if (!outcome.refused.empty())
        counts += "; " + Files(static_cast<int>(outcome.refused.size())) + " not processed";
    const char* how = nullptr;
    switch (outcome.end) {
        case SubmitOutcome::End::Cancelled:
            how = "Cancelled";
            break;
        case SubmitOutcome::End::Aborted:
            how = "Aborted";
            break;
        case SubmitOutcome::End::Failed:
            how = "Failed";
            break;
        case SubmitOutcome::End::Completed:
        // NotStarted was already returned for above, so in practice only Completed reaches this
        // case.
        case SubmitOutcome::End::NotStarted:
            return "Sent " + counts;
    }
    const std::string& file = outcome.stoppedDuring;
    // For example, Failed during a.ps gives "Failed during a.ps: sent 2 of 3 files to Q". With no
    // stopped file, the " during" part is left out.
    return std::string(how) + (file.empty() ? "" : " during " + file) + ": sent " + counts;
}

}  // namespace quillon
