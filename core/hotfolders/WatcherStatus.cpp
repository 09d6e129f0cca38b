/*
 * Writes and reads the small per-watcher status files. FormatWatcherStatus turns rows into
 * tab-separated lines and ParseWatcherStatus reads them back, skipping any line that does not
 * split into five fields. ReadWatcherStatuses gathers the rows of every file in the status folder,
 * leaving out files of this host whose process has ended. ShownState then merges the rows that
 * share one hot folder's name into what the window shows.
 */
#include "core/hotfolders/WatcherStatus.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/platform/HostIdentity.h"
#include "core/platform/LeadingInt.h"
#include "core/platform/ProcessIdentity.h"

namespace quillon {

namespace {

// A tab or line break left in a name or reason would split one row into more fields or lines, and
// ParseWatcherStatus would then drop that row.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// HOST-PID-START of a status file made on this host, for a process that no longer runs.
bool OfDeadLocalProcess(const std::string& fileName, const std::string& host) {
    // The host and a dash must open the name, then pid, a dash and start are read: "h-120-987" for
    // host "h" gives pid 120 and start 987. A name of any other form is kept, not skipped.
    if (fileName.rfind(host + "-", 0) != 0) return false;
    std::istringstream rest(fileName.substr(host.size() + 1));
    std::int64_t pid = 0, start = 0;
    char dash = 0;
    if (!(rest >> pid >> dash >> start) || dash != '-') return false;
    return !ProcessRuns({pid, start});
}

}  // namespace

std::string FormatWatcherStatus(const std::vector<HotFolderStatus>& rows) {
    std::string out;
    for (const HotFolderStatus& r : rows)
        out += OneLine(r.name) + '\t' + r.state + '\t' + std::to_string(r.sent) + '\t' +
               std::to_string(r.errors) + '\t' + OneLine(r.reason) + '\n';
    return out;
}

std::vector<HotFolderStatus> ParseWatcherStatus(const std::string& text) {
    std::vector<HotFolderStatus> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            f.push_back(line.substr(at, tab - at));
        f.push_back(line.substr(at));
        // A line without exactly five fields, such as a blank one, is skipped rather than ending
        // the read.
        if (f.size() != 5) continue;
        rows.push_back({f[0], f[1], LeadingInt(f[2]), LeadingInt(f[3]), f[4]});
    }
    return rows;
}

std::vector<HotFolderStatus> ReadWatcherStatuses(const std::filesystem::path& userFolder) {
    std::vector<HotFolderStatus> rows;
    const std::string host = LocalHostName();
    std::error_code ec;
    // With the error_code form, a missing status folder gives no rows instead of throwing.
    for (const auto& e :
         std::filesystem::directory_iterator(userFolder / kWatcherStatusFolder, ec)) {
        if (OfDeadLocalProcess(e.path().filename().string(), host)) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<HotFolderStatus> some =
            ParseWatcherStatus({std::istreambuf_iterator<char>(in), {}});
        rows.insert(rows.end(), some.begin(), some.end());
    }
    return rows;
}

HotFolderShownState ShownState(const std::vector<HotFolderStatus>& rows, const HotFolder& hot) {
    HotFolderShownState shown;
    for (const HotFolderStatus& row : rows) {
        if (row.name != hot.name) continue;
        shown.sent += row.sent;
        shown.errors += row.errors;
        // A failing row wins over any state seen before or after it; among the other rows, only
        // the first one's state is kept.
        if (row.state == "failing")
            shown.state = row.reason.empty() ? row.state : row.state + ": " + row.reason;
        else if (shown.state.empty())
            shown.state = row.state;
    }
    // Paused comes from the hot folder's own settings and overrides whatever the watchers report.
    if (hot.paused)
        shown.state = "paused";
    else if (shown.state.empty())
        shown.state = "not watched";
    return shown;
}

}  // namespace quillon
