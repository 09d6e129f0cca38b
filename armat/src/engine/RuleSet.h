// Validation rules: conditions on field values, nested for conjunction, with actions that set
// other fields. The conditions are kept in one flat list with child indexes, and both
// reading and running use explicit stacks, so deeply nested rules cost no call stack.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "armat/Variant.h"
#include "engine/FieldStore.h"

namespace armat {

class RuleSet {
public:
    // Appends the Condition children of a Validation element.
    void Read(pugi::xml_node validation);

    // Runs passes over the rules until one executes no action. Rules that name a field not in
    // the table, or whose values cannot be converted to the field's kind, are passed over.
    void Run(FieldStore& store, const std::function<void(std::string_view)>& trace);

    bool Empty() const { return roots_.empty(); }

private:
    enum Relation : int { kNone = -1, kEq, kNe, kGt, kLt, kGe, kLe };

    struct Action {
        std::string name;
        Variant value;
    };

    struct Condition {
        std::string name;
        int relation = kNone;
        Variant value;
        std::uint16_t declaredKind = 0;
        std::vector<std::uint32_t> children;
        std::vector<Action> actions;
    };

    std::uint32_t ReadCondition(pugi::xml_node element);
    bool Holds(Condition& c, FieldStore& store);
    bool PathHolds(FieldStore& store);
    bool HandleActions(Condition& c, FieldStore& store,
                       const std::function<void(std::string_view)>& trace);

    std::vector<Condition> conditions_;
    std::vector<std::uint32_t> roots_;
    // ConditionPath during Run, with each condition's last result. A result is reused while
    // no action has written the record since it was taken.
    struct PathEntry {
        std::uint32_t condition;
        std::uint64_t generation;
        bool holds;
    };
    std::vector<PathEntry> path_;
    std::uint64_t generation_ = 0;
    std::vector<const Action*> history_;  // ActionHistory during Run
};

}  // namespace armat
