// A real IPP printer on loopback (CUPS's ippeveprinter) for the IPP transport tests, and the
// jobs it recorded.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "core/queues/PrintQueue.h"

namespace quillon::test {

struct IppPeerJob {
    std::string data;
    std::map<std::string, std::string> attrs;  // IPP_COPIES -> 3
};

// Every job the printer recorded, in id order (waits for one in progress).
inline std::vector<IppPeerJob> IppPeerJobs(Peer& peer) {
    std::vector<IppPeerJob> jobs;
    std::istringstream lines(peer.Report("jobs"));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cols;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');)
            cols.push_back(f);
        if (cols.size() != 4) continue;
        IppPeerJob job;
        job.data = ReadBytes(cols[2]);
        std::istringstream attrs(ReadBytes(cols[3]));
        for (std::string a; std::getline(attrs, a);)
            if (const auto eq = a.find('='); eq != std::string::npos)
                job.attrs[a.substr(0, eq)] = a.substr(eq + 1);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// A driver test whose queue is an IPP queue of a printer started with env.
class IppDriverTest : public DriverTest {
protected:
    void StartPrinter(const std::string& env = "") {
        printer = std::make_unique<Peer>("ipp-peer", env);
        std::string why;
        ASSERT_TRUE(printer->Start(&why)) << why;
        queue.type = kQueueIpp;
        queue.queueOrFolder = "ipp://127.0.0.1:" + std::to_string(printer->Port()) + "/ipp/print";
        queue.port = printer->Port();
    }
    std::unique_ptr<Peer> printer;
};

}  // namespace quillon::test
