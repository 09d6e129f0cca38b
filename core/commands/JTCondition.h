// A test on one record field, with the format to use when it holds and nested tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "core/commands/JTFormat.h"

namespace quillon {

class CJTCondition {
public:
    std::string key;
    std::string relation;
    std::string conditionValue;
    std::unique_ptr<CJTFormat> format;
    const CJTFormat* selectedFormat = nullptr;
    std::vector<std::unique_ptr<CJTCondition>> conditions;

    // The field's text compared with conditionValue; "==" wants them equal, any other
    // relation wants them different. A failing read is noted in *hr and counts as unequal.
    bool TestCondition(armat::IArmature* component, armat::HRESULT* hr) const;

    // Tests this condition, then lets passing nested conditions pick the format.
    bool EvaluateConditionTree(armat::IArmature* component, armat::HRESULT* hr);

    // Every selection back to the condition's own format, nested conditions included.
    void ResetSelection();
};

// The text a condition compares; false for values that have none, such as an absent field.
bool ConditionText(const armat::Variant& v, std::string* text);

}  // namespace quillon
