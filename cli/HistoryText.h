// The jobs of the job history as JSON: every field under the key history show gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/history/JobText.h"

namespace quillon::cli {

// An array of one object per job, with every field and "ticket_values"; ends with a line feed.
std::string JobsAsJson(const std::vector<JobRecord>& jobs);

}  // namespace quillon::cli
