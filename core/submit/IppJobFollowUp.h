// Jobs sent to IPP printers without waiting for them: the history learns how they went by
// asking each printer again.
#pragma once

#include <chrono>
#include <functional>

#include "core/history/JobHistory.h"

namespace quillon {

// Short, so that a printer that does not answer costs the others little.
inline constexpr std::chrono::seconds kFollowUpTimeout{3};

// Asks each printer once about the history's IPP jobs whose state may still change and writes
// every state that did change. stop, asked between the waits, ends it early. The number of
// rows written.
int FollowUpIppJobs(JobHistory& history, const std::function<bool()>& stop = {});

}  // namespace quillon
