// The walk over a DataItem of the selected Version: every Field with its full name, in
// document order. A Structure is found again by its name among all elements at its depth
// below the Version (Data/JTData/DataItem/Structure/...), the first in document order, so the
// elements of each depth are gathered once per walk. The walk keeps its own stack, so deep
// nesting costs heap, not call stack.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace armat {

// The first child element named Version whose MinVersion..MaxVersion holds version.
pugi::xml_node SelectVersion(pugi::xml_node root, std::string_view version);

// The attributes of a Field or Structure element, read in one pass over its attributes; a
// missing attribute is the empty text.
struct ItemAttributes {
    const char* name = "";
    const char* type = "";
    const char* length = "";
    const char* count = "";
    const char* defaultValue = "";
    bool hasDefault = false;

    explicit ItemAttributes(pugi::xml_node node);
};

struct FieldVisit {
    const ItemAttributes& attributes;
    std::string_view key;  // full field name
    bool insideStructure;  // inside a structure, or after one at the same level
    std::int64_t count;    // the field's "count", 1 when not positive
    std::int64_t rows;     // rows of the structure being walked, 1 at the top
};

// Decimal reading with the usual rule from an attribute value.
std::int64_t ReadDecimal(const char* text);

class DataItemWalk {
public:
    explicit DataItemWalk(pugi::xml_node version) : version_(version) {}

    // Visits the fields of the DataItem named dataItem (the first DataItem when empty).
    // A description that would make the walk visit more than a fixed number of nodes (structures
    // that name each other many times over) is walked only up to that number.
    void Run(std::string_view dataItem, const std::function<void(const FieldVisit&)>& onField);

private:
    struct Level {
        std::vector<pugi::xml_node> nodes;
        std::unordered_map<std::string_view, pugi::xml_node> firstByName;
        bool indexed = false;
    };

    pugi::xml_node Find(std::size_t depth, std::string_view name);

    pugi::xml_node version_;
    std::vector<Level> levels_;
};

}  // namespace armat
