// How the command line writes jobs of the job history: every field under its key (history show
// and --json use the same keys), times in ISO 8601 with the local offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/history/JobRecord.h"

namespace quillon::cli {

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

// An array of one object per job, with every field and "ticket_values"; ends with a line feed.
std::string JobsAsJson(const std::vector<JobRecord>& jobs);

}  // namespace quillon::cli
