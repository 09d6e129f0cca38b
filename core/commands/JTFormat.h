// How one command's text is formed: the template with its sort and grouping settings, and
// the item sets that map field values to command texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

struct CJTItem {
    std::string commandText;
    std::int32_t value = 0;
};

struct CJTItemSet {
    std::string key;
    std::vector<CJTItem> items;
};

struct CJTFormat {
    bool positionStart = false;
    std::string templateText;  // the Description attribute
    std::string sortBy;
    std::string sortType;
    std::string groupBy;
    std::string groupSeparator;
    std::vector<CJTItemSet> itemSets;
};

}  // namespace quillon
