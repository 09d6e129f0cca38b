// Which rows of a structure can fall into one group with a given row. The component says
// two rows are alike when every field of the structure but the grouping one holds the same
// value; asking it for every pair costs a pass over the structure per pair. Values of the
// fields that the template names are read once per row instead, and only rows that agree
// on all of them are left for the component to decide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "armat/Armature.h"

namespace quillon {

class GroupRows {
public:
    // For rows 0 .. rows - 1 of the structure of groupBy, after any sorting; fields is
    // every field the template names. The record may change afterwards only in the
    // structure's line marks.
    GroupRows(armat::IArmature* component, std::string_view groupBy, std::int32_t rows,
              const std::vector<std::string>& fields);

    // False when the component must be asked about rows a and b; true when they differ
    // for sure.
    bool Differ(std::int32_t a, std::int32_t b) const;

private:
    std::vector<std::uint64_t> signature_;  // per row; empty when nothing could be read
};

// Every %token% of a template that names a field: not a loop's start or end, not an
// escaped percent sign.
std::vector<std::string> TemplateFieldNames(std::string_view tpl);

}  // namespace quillon
