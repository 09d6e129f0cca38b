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

struct FieldVisit {
    pugi::xml_node field;
    std::string_view key;  // full field name
    bool insideStructure;  // inside a structure, or after one at the same level
    std::int64_t count;    // the field's "count", 1 when not positive
    std::int64_t rows;     // rows of the structure being walked, 1 at the top
};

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

// Decimal attribute value; a missing attribute reads as 0.
std::int64_t AttributeNumber(pugi::xml_node node, const char* name);

}  // namespace armat
