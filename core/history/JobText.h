// A job of the job history as people read it: every field under its key, in one order
// (history show, its JSON and the history window use the same keys), times in ISO 8601 with the
// local offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/history/JobRecord.h"

namespace quillon {

struct JobField {
    const char* key;
    std::string value;
    bool number = false;  // written without quotes in JSON
};

// Every field but the ticket values, in a fixed order.
std::vector<JobField> JobFields(const JobRecord& job);

// 2026-12-16T09:30:00+01:00; empty for 0.
std::string LocalTimeText(std::int64_t seconds);

// The field lines of a ticket file's text: the text without its four header lines.
std::string TicketRecordLines(const std::string& ticketFileText);

// Every field as a key=value line (control characters escaped), then an empty line and the
// ticket values sent as a ticket file's field lines.
std::string JobDetailsText(const JobRecord& job);

}  // namespace quillon
