/*
 * Groups the history's open IPP jobs by printer URI, so each printer is connected once per round.
 * It then asks the printer for each job's state and writes the states that differ from the
 * recorded one. The stop callback is checked before each printer and, through the pump, during
 * network waits, where an abort ends the request under way.
 */
#include "core/submit/IppJobFollowUp.h"

#include <map>
#include <vector>

#include "core/queues/IppUri.h"
#include "core/submit/IppJobState.h"
#include "core/submit/IppPrinter.h"

namespace quillon {

int FollowUpIppJobs(JobHistory& history, const std::function<bool()>& stop) {
    std::map<std::string, std::vector<JobRecord>> byPrinter;
    for (JobRecord& row : history.OpenPrinterJobs())
        byPrinter[row.destination].push_back(std::move(row));
    const TransferTimeouts timeouts{kFollowUpTimeout, kFollowUpTimeout};
    // The pump turns a true stop into Abort, so a printer that is slow to answer does not hold up
    // stopping.
    const PumpCallback pump = [&stop] {
        return stop && stop() ? PumpVerdict::Abort : PumpVerdict::Continue;
    };
    int written = 0;
    for (const auto& [uri, rows] : byPrinter) {
        if (stop && stop()) break;
        const IppUriParse parts = ParseIppUri(uri);
        if (!parts.uri) continue;
        IppPrinter printer(uri, *parts.uri, timeouts, pump);
        if (!printer.Connect()) continue;
        for (const JobRecord& row : rows) {
            IppJobState job;
            const IppAnswer a = AskIppJobState(printer, static_cast<int>(row.printerJobId), &job);
            if (!a.net.ok) break;  // gone, slow or stopped: the next round asks again
            // A printer that dropped the job (restarted, or its history full) is not asked again.
            const std::string state = a.Ok() ? job.name
                                      : a.status == IPP_STATUS_ERROR_NOT_FOUND
                                          ? std::string(kPrinterJobNotFound)
                                          : std::string();
            // A job the printer no longer knows is written as kPrinterJobNotFound; other refusals
            // leave state empty, and nothing is written for them.
            if (!state.empty() && state != row.printerJobState &&
                history.SetPrinterJob(row.id, row.printerJobId, state))
                ++written;
        }
    }
    return written;
}

}  // namespace quillon
