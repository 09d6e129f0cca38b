// The rules of a form: Condition elements parsed into constraints, each with nested
// constraints and actions.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace quillon::editor {

struct CUIAction {
    std::string target;
    std::string action;
    // Set by the engine that takes the action: equal for equal (target, action) and for equal
    // targets, so a run tests repeats and contradictions without comparing texts.
    int id = -1;
    int targetId = -1;
};

struct CUIConstraint;

// An ordered list of constraints with an index by control name, so a filtered pass touches
// only the constraints of its control.
class CUIConstraintList {
public:
    void Append(std::unique_ptr<CUIConstraint> c);
    const std::vector<std::unique_ptr<CUIConstraint>>& All() const { return items_; }
    // The constraints on the named control, in list order; null when there are none.
    const std::vector<const CUIConstraint*>* For(const std::string& controlName) const;
    void Clear();

private:
    std::vector<std::unique_ptr<CUIConstraint>> items_;
    std::unordered_map<std::string, std::vector<const CUIConstraint*>> byName_;
};

struct CUIConstraint {
    std::string controlName;
    std::string relation;
    std::string value;
    CUIConstraintList nested;
    std::vector<CUIAction> actions;
};

// Parses a Condition element with its nested conditions and actions.
std::unique_ptr<CUIConstraint> ParseConstraint(const pugi::xml_node& condition);

// "uncheck", "disable", "hide", or any text containing "delItem".
bool IsNegativeAction(const std::string& action);

// Whether a positive action for a target contradicts an action already executed on it.
bool Contradicts(const std::string& newAction, const std::string& executedAction);

}  // namespace quillon::editor
