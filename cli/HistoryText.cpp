/*
 * Turns job history records into text: a local-time formatter, a list of a record's fields as key,
 * value and a flag saying whether the value is a number, and a JSON array built from that list.
 * JobFields fixes the key order and which values are written unquoted. A time of zero becomes an
 * empty string. The stored ticket text loses its first four lines before going into
 * "ticket_values".
 */
#include "cli/HistoryText.h"

#include <cstdio>
#include <ctime>

namespace quillon::cli {

namespace {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string LocalTimeText(std::int64_t seconds) {
    // Zero means no time was recorded, so the result is empty.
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
    // Entries flagged true are numbers, which JobsAsJson writes unquoted.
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
        {"user", j.user},
        {"host", j.host},
        {"pid", n(j.pid), true},
        {"process_start", n(j.processStart), true},
        {"printer_job_id", n(j.printerJobId), true},
        {"printer_job_state", j.printerJobState},
    };
}

// Drops the first four lines. For example, "a\nb\nc\nd\nX=1" gives "X=1". Text with fewer than
// four line feeds gives an empty string.
std::string TicketRecordLines(const std::string& text) {
    std::size_t at = 0;
    for (int line = 0; line < 4 && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string JobsAsJson(const std::vector<JobRecord>& jobs) {
    std::string out = "[";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Each object starts on its own line with a space; from the second on, a comma comes
        // first.
        out += i ? ",\n {" : "\n {";
        for (const JobField& f : JobFields(jobs[i]))
            out += JsonString(f.key) + ": " + (f.number ? f.value : JsonString(f.value)) + ", ";
        out += "\"ticket_values\": " + JsonString(TicketRecordLines(jobs[i].ticketValues)) + "}";
    }
    // An empty list gives "[]" and a line feed.
    return out + (jobs.empty() ? "]\n" : "\n]\n");
}

}  // namespace quillon::cli
