/*
 * Evaluates conditions against a record. ConditionText turns a field value into text,
 * TestCondition compares that text, and EvaluateConditionTree walks the nested conditions so the
 * last passing one sets selectedFormat, which ResetSelection restores between records.
 */
#include "core/commands/JTCondition.h"

#include "armat/Text.h"

namespace quillon {

using namespace armat;

bool ConditionText(const Variant& v, std::string* text) {
    switch (v.vt) {
        case VT_I1:
        case VT_UI1:
            *text = std::to_string(static_cast<std::int8_t>(v.bVal));
            return true;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            *text = std::to_string(v.uiVal);
            return true;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            *text = std::to_string(v.lVal);
            return true;
        case VT_BSTR:
            *text = Utf16ToUtf8(v.bstrVal);
            return true;
        default:
            return false;
    }
}

bool CJTCondition::TestCondition(IArmature* component, HRESULT* hr) const {
    Variant v;
    const HRESULT got = component->get_FieldValue(Bstr(key), 0, &v);
    if (FAILED(got)) {
        // Only the first failure is kept: a later one does not overwrite an error already held in
        // *hr.
        if (hr && SUCCEEDED(*hr)) *hr = got;
        v = Variant();
    }
    std::string text;
    // After a failing read the empty value has no text, so equal is false and a relation such as
    // != passes.
    const bool equal = ConditionText(v, &text) && text == conditionValue;
    return relation == "==" ? equal : !equal;
}

bool CJTCondition::EvaluateConditionTree(IArmature* component, HRESULT* hr) {
    if (!TestCondition(component, hr)) return false;
    for (auto& n : conditions) {
        if (!n->conditions.empty()) {
            if (n->EvaluateConditionTree(component, hr)) selectedFormat = n->selectedFormat;
        } else if (n->TestCondition(component, hr) && n->format) {
            selectedFormat = n->selectedFormat;
        }
    }
    return true;
}

void CJTCondition::ResetSelection() {
    selectedFormat = format.get();
    for (auto& n : conditions)
        n->ResetSelection();
}

}  // namespace quillon
