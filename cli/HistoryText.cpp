#include "cli/HistoryText.h"

#include <cstdio>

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

std::string JobsAsJson(const std::vector<JobRecord>& jobs) {
    std::string out = "[";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        out += i ? ",\n {" : "\n {";
        for (const JobField& f : JobFields(jobs[i]))
            out += JsonString(f.key) + ": " + (f.number ? f.value : JsonString(f.value)) + ", ";
        out += "\"ticket_values\": " + JsonString(TicketRecordLines(jobs[i].ticketValues)) + "}";
    }
    return out + (jobs.empty() ? "]\n" : "\n]\n");
}

}  // namespace quillon::cli
