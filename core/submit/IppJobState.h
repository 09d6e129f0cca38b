// What an IPP printer says about one of its jobs (Get-Job-Attributes).
#pragma once

#include <string>

#include "core/submit/IppPrinter.h"

namespace quillon {

struct IppJobState {
    int state = 0;
    std::string name;  // "processing"
    std::string why;   // job-state-reasons; job-state-message
};

// Asks the printer for the job's state; *job is filled when the answer is Ok.
IppAnswer AskIppJobState(IppPrinter& printer, int ippJobId, IppJobState* job);

}  // namespace quillon
