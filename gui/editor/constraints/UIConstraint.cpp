/*
 * Builds constraint trees from Condition elements and keeps them in lists indexed by control name.
 * Also decides which action texts are negative and which pairs of actions contradict each other.
 */
#include "gui/editor/constraints/UIConstraint.h"

#include <cstring>

namespace quillon::editor {

void CUIConstraintList::Append(std::unique_ptr<CUIConstraint> c) {
    // byName_ holds raw pointers to the constraints owned by items_, so the two are filled and
    // cleared together.
    byName_[c->controlName].push_back(c.get());
    items_.push_back(std::move(c));
}

const std::vector<const CUIConstraint*>* CUIConstraintList::For(const std::string& name) const {
    const auto hit = byName_.find(name);
    return hit == byName_.end() ? nullptr : &hit->second;
}

void CUIConstraintList::Clear() {
    byName_.clear();
    items_.clear();
}

std::unique_ptr<CUIConstraint> ParseConstraint(const pugi::xml_node& condition) {
    auto c = std::make_unique<CUIConstraint>();
    c->controlName = condition.attribute("name").value();
    c->relation = condition.attribute("rel").value();
    c->value = condition.attribute("Value").value();
    // Only element children count. A Condition recurses, UIAction and Action both become actions,
    // and any other element is ignored.
    for (const pugi::xml_node& child : condition.children()) {
        if (child.type() != pugi::node_element) continue;
        const char* n = child.name();
        if (std::strcmp(n, "Condition") == 0) {
            c->nested.Append(ParseConstraint(child));
        } else if (std::strcmp(n, "UIAction") == 0 || std::strcmp(n, "Action") == 0) {
            c->actions.push_back(
                {child.attribute("name").value(), child.attribute("action").value()});
        }
    }
    return c;
}

bool IsNegativeAction(const std::string& action) {
    return action == "uncheck" || action == "disable" || action == "hide" ||
           action.find("delItem") != std::string::npos;
}

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The item name of "selItem X", "addItem X", "delItem X": the text after the first 8 characters.
std::string ItemOf(const std::string& action) {
    return action.size() > 8 ? action.substr(8) : "";
}

}  // namespace

bool Contradicts(const std::string& a, const std::string& executed) {
    // Once a target is hidden, every positive action on it is a contradiction.
    if (executed == "hide") return true;
    if (a == "check") return executed == "uncheck";
    if (a == "enable") return executed == "disable";
    // A selection of a different item contradicts an earlier one unless that one was "None". For
    // example, "selItem B" after "selItem A" is refused, but after "selItem None" it runs.
    if (StartsWith(a, "selItem ") && StartsWith(executed, "selItem ")) {
        const std::string b = ItemOf(executed);
        return b != ItemOf(a) && b != "None";
    }
    // Adding an item contradicts its deletion earlier in the run.
    if (StartsWith(a, "addItem ")) return executed == "delItem " + ItemOf(a);
    return false;
}

}  // namespace quillon::editor
