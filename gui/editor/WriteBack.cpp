/*
 * Writes a control's value into the field its linkKey names on the host's component. The value is
 * read from the control or given by the program, converted to the field's type, compared with the
 * stored value, then written and, by rule, validated. UserChange sends a person's change through
 * this path and hands the outcome to the host. FollowUpOf turns a rule and an outcome into the
 * follow-up steps.
 */
#include "gui/editor/WriteBack.h"

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "gui/editor/ControlHost.h"
#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

using namespace armat;

// Only the integer and text types listed here are compared; for any other new type the answer is
// false. The old value is converted to the new one's type first, and a failed conversion counts as
// a difference.
bool ValuesDiffer(const Variant& oldValue, const Variant& newValue) {
    Variant old;
    switch (newValue.vt) {
        case VT_I1:
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_BSTR:
            break;
        default:
            return false;
    }
    if (FAILED(ChangeType(old, oldValue, newValue.vt))) return true;
    switch (newValue.vt) {
        case VT_I1:
            return old.cVal != newValue.cVal;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            // These three 16-bit types are all read through the same unsigned 16-bit member, so
            // they compare bit for bit.
            return old.uiVal != newValue.uiVal;
        case VT_BSTR:
            return old.bstrVal != newValue.bstrVal;
        default:
            return old.ulVal != newValue.ulVal;
    }
}

// The cached value is refreshed from the widget before the store, so it holds what is shown even
// when the store fails or writes nothing.
WriteBackOutcome StoreUserChange(CUIControl& control, WriteBackRule rule) {
    Variant v = control.GetValue();
    control.value = v;
    return StoreValue(control, std::move(v), rule);
}

void UserChange(CUIControl& control, WriteBackRule rule) {
    // Click stores nothing, but the host is still told, with NothingToWrite as the outcome.
    const WriteBackOutcome outcome = rule == WriteBackRule::Click ? WriteBackOutcome::NothingToWrite
                                                                  : StoreUserChange(control, rule);
    if (IControlHost* host = control.Host()) host->UserChanged(control, rule, outcome);
}

FollowUp FollowUpOf(WriteBackRule rule, WriteBackOutcome outcome) {
    if (outcome == WriteBackOutcome::Failed) return {};
    const bool changed = outcome == WriteBackOutcome::Changed;
    switch (rule) {
        case WriteBackRule::Validating:
        case WriteBackRule::Radio:
        case WriteBackRule::Click:
            return {true, true};
        case WriteBackRule::Edit:
            return {changed, true};
        case WriteBackRule::Spin:
            return {changed, changed};
        case WriteBackRule::Cell:
            return {true, false};
        case WriteBackRule::Silent:
            break;  // an action's store, not a person's change
    }
    return {};
}

WriteBackOutcome StoreValue(CUIControl& control, Variant v, WriteBackRule rule) {
    const bool textOnly =
        rule == WriteBackRule::Edit || rule == WriteBackRule::Spin || rule == WriteBackRule::Radio;
    if (v.vt == VT_EMPTY || control.linkKey.empty()) return WriteBackOutcome::NothingToWrite;
    if (textOnly && VariantText(v).isEmpty()) return WriteBackOutcome::NothingToWrite;

    IArmature* component = control.Host() ? control.Host()->Component() : nullptr;
    if (!component) return WriteBackOutcome::Failed;
    const Bstr key(control.linkKey);
    std::uint16_t type = VT_EMPTY;
    if (FAILED(component->GetFieldType(key, &type))) return WriteBackOutcome::Failed;
    // For text-only rules the by-reference flag is cleared, so the value converts to the plain
    // type; for example, a VT_BYREF|VT_I4 field gives VT_I4.
    if (textOnly) type &= static_cast<std::uint16_t>(~VT_BYREF);
    if (FAILED(ChangeType(v, v, type))) return WriteBackOutcome::Failed;

    Variant old;
    if (FAILED(component->get_FieldValue(key, 0, &old))) return WriteBackOutcome::Failed;
    const bool differ = ValuesDiffer(old, v);
    // Spin writes even an equal value and then reports Equal without Validate; every other rule
    // stops before the write.
    if (!differ && rule != WriteBackRule::Spin) return WriteBackOutcome::Equal;
    if (FAILED(component->put_FieldValue(key, 0, v))) return WriteBackOutcome::Failed;
    if (!differ) return WriteBackOutcome::Equal;
    const bool validate = rule == WriteBackRule::Validating || rule == WriteBackRule::Spin ||
                          rule == WriteBackRule::Radio;
    if (validate && FAILED(component->Validate(key))) return WriteBackOutcome::Failed;
    return WriteBackOutcome::Changed;
}

}  // namespace quillon::editor
