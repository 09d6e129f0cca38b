/*
 * Turns a job record into text people read. Each field becomes a key and a value string in a fixed
 * order: times in local ISO 8601 with a colon in the offset, and numbers as decimal text flagged
 * to go unquoted in JSON. JobDetailsText builds on JobFields and escapes each value through
 * VisibleName. It then appends the ticket's field lines, which TicketRecordLines cuts from a
 * ticket file's text by skipping its first four lines.
 */
#include "core/history/JobText.h"

#include <ctime>

#include "core/platform/VisibleText.h"

namespace quillon {

std::string LocalTimeText(std::int64_t seconds) {
    // Zero stands for a time never set, so the started or ended time of a job that has not reached
    // it shows as empty.
    if (seconds == 0) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string s = text;
    // +0100 becomes +01:00.
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}

std::vector<JobField> JobFields(const JobRecord& j) {
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    return {
        {"id", n(j.id), true},
        {"started", LocalTimeText(j.started)},
        {"ended", LocalTimeText(j.ended)},
        {"queue", j.queue},
        {"kind", j.kind},
        {"address", j.address},
        {"port", n(j.port), true},
        {"destination", j.destination},
        {"model", j.model},
        {"version", j.version},
        {"ticket", j.ticket},
        {"file", j.file},
        {"size", n(j.size), true},
        {"mtime_ns", n(j.mtimeNs), true},
        {"device", n(j.device), true},
        {"inode", n(j.inode), true},
        {"bytes", n(j.bytes), true},
        {"result", j.result},
        {"message", j.message},
        {"origin", j.origin},
        {"hotfolder", j.hotFolder},
        {"moved_to", j.movedTo},
        {"user", j.user},
        {"host", j.host},
        {"pid", n(j.pid), true},
        {"process_start", n(j.processStart), true},
        {"printer_job_id", n(j.printerJobId), true},
        {"printer_job_state", j.printerJobState},
    };
}

std::string TicketRecordLines(const std::string& text) {
    std::size_t at = 0;
    // Each pass moves at to just past the next line break. Text ending right after its fourth
    // break gives an empty result, and text with fewer than four breaks leaves at at npos, which
    // also gives an empty result.
    for (int line = 0; line < 4 && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string JobDetailsText(const JobRecord& job) {
    std::string text;
    for (const JobField& f : JobFields(job))
        text += std::string(f.key) + '=' + VisibleName(f.value) + '\n';
    return text + '\n' + TicketRecordLines(job.ticketValues);
}

}  // namespace quillon
