/*
 * Reads the conditions of a Validation element into one flat list and applies them to the record
 * held by a FieldStore. ReadCondition stores each Condition with the indexes of its nested
 * Conditions and the Actions written inside it, and Read keeps the top-level ones as roots. Run
 * walks each root depth-first with its own stack, entering a condition only while every condition
 * on path_ from the root holds, and lets HandleActions write fields for each condition entered.
 * Every write bumps generation_, so cached results on path_ are evaluated again. Passes repeat
 * until one writes nothing, and history_ lets each field name be written at most once per Run, so
 * the passes end.
 */
#include "engine/RuleSet.h"

#include <string>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "engine/FieldKinds.h"

namespace armat {

namespace {

// The index follows the order of the Relation enumerators, so "==" is kEq and "<=" is kLe; any
// other text gives -1, kNone, which Holds treats as always holding.
int RelationOf(std::string_view rel) {
    static constexpr std::string_view kNames[] = {"==", "!=", ">", "<", ">=", "<="};
    for (int i = 0; i < 6; ++i) {
        if (rel == kNames[i]) return i;
    }
    return -1;
}

// Three-way result built from operator< alone: Compare(3, 5) is -1, Compare(5, 3) is 1, and equal
// values give 0.
template <class T>
int Compare(T left, T right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

// The attribute text is kept as a UTF-16 string; Holds and HandleActions convert it to the field's
// kind only when it is used.
Variant TextValue(const char* utf8) {
    return Variant::Str(Utf8ToUtf16(utf8));
}

// Equality of two values already converted to the kind of the field they name.
bool SameValue(const Variant& a, const Variant& b, std::uint16_t kind) {
    // Signed and unsigned kinds of one width share a case, because only their bits are compared; a
    // kind not listed counts as the same value, so no contradiction is traced for it.
    switch (kind) {
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
            return a.uiVal == b.uiVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return a.ulVal == b.ulVal;
        case VT_I1:
            return a.bVal == b.bVal;
        case VT_BSTR:
            return a.bstrVal == b.bstrVal;
        default:
            return true;
    }
}

}  // namespace

// Only Condition elements become roots; calling Read again appends further roots to those already
// read.
void RuleSet::Read(pugi::xml_node validation) {
    for (pugi::xml_node c : validation.children("Condition")) {
        if (c.type() == pugi::node_element) roots_.push_back(ReadCondition(c));
    }
}

// The returned index is the element's own condition; its nested conditions follow it in
// conditions_, each after its parent.
std::uint32_t RuleSet::ReadCondition(pugi::xml_node element) {
    auto add = [this](pugi::xml_node e) {
        Condition c;
        c.name = e.attribute("name").value();
        c.relation = RelationOf(e.attribute("rel").value());
        c.value = TextValue(e.attribute("Value").value());
        c.declaredKind = KindOfType(e.attribute("xsi:type").value());
        conditions_.push_back(std::move(c));
        return static_cast<std::uint32_t>(conditions_.size() - 1);
    };
    struct Step {
        std::uint32_t condition;
        pugi::xml_node next;
    };
    const std::uint32_t first = add(element);
    // Each step holds the condition whose children are being read and the next child node to look
    // at.
    std::vector<Step> stack{{first, element.first_child()}};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back().next;
        if (!node) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t owner = stack.back().condition;
        // The parent moves to the next sibling before a child is descended into, so when the
        // child's step is popped the parent resumes after it.
        stack.back().next = node.next_sibling();
        if (node.type() != pugi::node_element) continue;
        const std::string_view name = node.name();
        if (name == "Condition") {
            const std::uint32_t child = add(node);
            // The owner is reached by index, not through a reference, because add may have grown
            // conditions_ and moved its elements.
            conditions_[owner].children.push_back(child);
            stack.push_back({child, node.first_child()});
        } else if (name == "Action") {
            conditions_[owner].actions.push_back(Action{
                node.attribute("name").value(), TextValue(node.attribute("action").value())});
        }
    }
    return first;
}

bool RuleSet::Holds(Condition& c, FieldStore& store) {
    // A condition on a field that is not laid out, or whose values cannot be converted to the
    // field's kind, cannot be evaluated and does not hold.
    const FieldDescriptor* f = store.Table().Find(c.name);
    if (!f) return false;
    // The field is read as FieldValue reads it, so a WordField of 65535 is -1 and, converted to
    // the field's unsigned kind, out of range: such a value matches no rule.
    Variant field;
    if (FAILED(store.Get(*f, 0, &field)) || field.vt == VT_EMPTY) return false;
    // VT_BYREF is cleared so the values are converted to the plain kind the field holds.
    const std::uint16_t kind = f->kind & ~VT_BYREF;
    // c.value is both source and target, so the condition keeps its converted value for later
    // evaluations.
    if (FAILED(ChangeType(c.value, c.value, kind)) || FAILED(ChangeType(field, field, kind)))
        return false;
    int order = 0;
    switch (f->kind) {
        case VT_I2:
            // order compares the condition's value with the field's, so rel ">" with Value 10
            // holds for a field of 5: Compare(10, 5) is 1.
            order = Compare(c.value.iVal, field.iVal);
            break;
        case VT_BOOL:
            order = Compare(c.value.boolVal, field.boolVal);
            break;
        case VT_I4:
        case VT_INT:
            order = Compare(c.value.lVal, field.lVal);
            break;
        case VT_UI2:
            order = Compare(c.value.uiVal, field.uiVal);
            break;
        case VT_UI4:
        case VT_UINT:
            order = Compare(c.value.ulVal, field.ulVal);
            break;
        case VT_I1:
            order = Compare(c.value.cVal, field.cVal);
            break;
        case VT_BSTR:
            // Texts are ordered by their UTF-8 bytes.
            order = Utf16ToUtf8(c.value.bstrVal).compare(Utf16ToUtf8(field.bstrVal));
            break;
        default:
            return true;
    }
    switch (c.relation) {
        case kEq:
            return order == 0;
        case kNe:
            return order != 0;
        case kGt:
            return order > 0;
        case kLt:
            return order < 0;
        case kGe:
            return order >= 0;
        case kLe:
            return order <= 0;
        // kNone, from an unknown rel text, holds for any field value.
        default:
            return true;
    }
}

// Entries run from the root to the newest; an entry is evaluated again only when its generation
// differs from generation_, and the first failing entry ends the check.
bool RuleSet::PathHolds(FieldStore& store) {
    for (PathEntry& entry : path_) {
        if (entry.generation != generation_) {
            entry.holds = Holds(conditions_[entry.condition], store);
            entry.generation = generation_;
        }
        if (!entry.holds) return false;
    }
    return true;
}

// Returns whether any action wrote a field. The first action executed for a field name during a
// Run wins; later actions naming it are skipped and, when their value differs, traced.
bool RuleSet::HandleActions(Condition& c, FieldStore& store,
                            const std::function<void(std::string_view)>& trace) {
    bool executed = false;
    for (Action& a : c.actions) {
        const FieldDescriptor* f = store.Table().Find(a.name);
        if (!f) continue;
        // The action's value is converted in place, so the stored action keeps the field's kind.
        if (FAILED(ChangeType(a.value, a.value, f->kind & ~VT_BYREF))) continue;
        const Action* earlier = nullptr;
        for (const Action* h : history_) {
            if (h->name == a.name) {
                earlier = h;
                break;
            }
        }
        if (earlier) {
            if (!SameValue(earlier->value, a.value, f->kind) && trace) {
                trace("A contradictory action was found in action history : " + a.name + "\n");
            }
            continue;
        }
        // Only element 0 of the field is written.
        store.Put(*f, 0, a.value);
        // The record has changed, so every cached result on path_ is now stale.
        ++generation_;
        if (trace) trace("Action Executed : " + a.name + "\n");
        // history_ keeps pointers into the conditions' action lists, which Run does not resize.
        history_.push_back(&a);
        executed = true;
    }
    return executed;
}

void RuleSet::Run(FieldStore& store, const std::function<void(std::string_view)>& trace) {
    path_.clear();
    history_.clear();
    // A new generation keeps results left from an earlier Run from being reused.
    ++generation_;
    struct Step {
        std::uint32_t condition;
        std::size_t nextChild;
    };
    std::vector<Step> stack;
    bool executed = true;
    while (executed) {
        executed = false;
        for (std::uint32_t root : roots_) {
            // A condition that does not hold is popped at once: its children's paths
            // include it, so none of them can hold either.
            auto enter = [&](std::uint32_t i) {
                // The generation given is one behind the current one, so PathHolds evaluates the
                // new entry at once.
                path_.push_back({i, generation_ - 1, false});
                if (PathHolds(store)) {
                    // HandleActions is called before the or, so it runs even when an earlier
                    // action already marked the pass.
                    executed = HandleActions(conditions_[i], store, trace) || executed;
                    stack.push_back({i, 0});
                } else {
                    path_.pop_back();
                }
            };
            enter(root);
            while (!stack.empty()) {
                Step& top = stack.back();
                const Condition& c = conditions_[top.condition];
                if (top.nextChild < c.children.size()) {
                    // nextChild is advanced while the argument is evaluated, before enter may grow
                    // stack and move top.
                    enter(c.children[top.nextChild++]);
                } else {
                    // Each step on stack has a matching entry on path_, so both are popped
                    // together.
                    stack.pop_back();
                    path_.pop_back();
                }
            }
        }
    }
    path_.clear();
    history_.clear();
}

}  // namespace armat
