// The job attributes of an IPP request, and the printer's word on them: its *-supported values
// and the unsupported-attributes group of an answer.
#pragma once

#include <cups/ipp.h>

#include <string>
#include <vector>

#include "core/tickets/IppAttributes.h"

namespace quillon {

// Adds each value to the request's job attributes in its syntax.
void AddJobValues(ipp_t* request, const std::vector<IppJobValue>& values);

// "The printer does not support sides = two-sided-short-edge (it supports one-sided,
// two-sided-long-edge)." for the first value that the printer's attributes do not list in
// their NAME-supported; empty when every value is listed.
std::string UnsupportedValue(ipp_t* printer, const std::vector<IppJobValue>& values);

// The attributes and values of an answer's unsupported-attributes group: "sides = x, media = y";
// empty when it has none.
std::string UnsupportedInAnswer(ipp_t* response);

}  // namespace quillon
