// The queue dialog's "Test" of an IPP printer: what the printer says about itself.
#pragma once

#include <string>

#include "core/platform/Socket.h"
#include "core/platform/TransferTimeouts.h"

namespace quillon {

struct IppPrinterReport {
    bool ok = false;
    // ok: make and model, state, state reasons and document formats, one per line; else why
    // the printer could not be asked.
    std::string text;
};

IppPrinterReport AskIppPrinter(const std::string& uri, const TransferTimeouts& timeouts,
                               PumpCallback pump);

}  // namespace quillon
