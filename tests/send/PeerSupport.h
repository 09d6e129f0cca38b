// The real peers seen from the driver tests: the connections a raw listener received and the
// jobs that landed in lpd's spool.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/HostIdentity.h"
#include "core/submit/LprClient.h"
#include "send/Peers.h"

namespace quillon::test {

// dfA<NNN><HOST>, as this computer names the data file of job number n.
inline std::string DataFileName(int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return "dfA" + std::string(digits) + LprHostName(LocalHostName());
}

struct SpooledJob {
    bool found = false;
    std::string data;
    std::string hold;  // lpd's parsed control file
};

// The job with number n in the queue's spool folder (waits a little for lpd to settle).
inline SpooledJob SpooledJobNumber(Peer& lpd, const std::string& queue, int n) {
    lpd.Report("jobs");
    const std::string spool = lpd.Dir() + "/spool/" + queue + "/";
    const std::string data = DataFileName(n);
    for (int i = 0; i < 30 && !std::filesystem::exists(spool + data); ++i)
        ::usleep(100'000);
    SpooledJob job;
    job.found = std::filesystem::exists(spool + data);
    if (!job.found) return job;
    job.data = ReadBytes(spool + data);
    for (const auto& e : std::filesystem::directory_iterator(spool)) {
        const std::string name = e.path().filename();
        if (name.rfind("hfA" + data.substr(3, 3), 0) == 0) job.hold = ReadBytes(e.path());
    }
    return job;
}

// The data files in the queue's spool folder.
inline std::vector<std::string> SpooledDataFiles(Peer& lpd, const std::string& queue) {
    lpd.Report("jobs");
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(lpd.Dir() + "/spool/" + queue, ec))
        if (e.path().filename().string().rfind("dfA", 0) == 0) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillon::test
