/*
 * Picks a command's format by walking its conditions in order, where each condition that passes
 * overrides the choice made so far.
 */
#include "core/commands/JTCommand.h"

namespace quillon {

using namespace armat;

const CJTFormat* CJTCommand::SelectFormat(IArmature* component, HRESULT* hr) {
    selectedFormat = defaultFormat.get();
    for (auto& c : conditions)
        c->ResetSelection();
    for (auto& c : conditions) {
        if (!c->conditions.empty()) {
            if (c->EvaluateConditionTree(component, hr))
                selectedFormat = c->selectedFormat ? c->selectedFormat : c->format.get();
        } else {
            // A failing condition without nested ones stops the walk, so the conditions after it
            // are not tested; a failing condition with nested ones does not stop it.
            if (!c->TestCondition(component, hr)) break;
            if (c->format) selectedFormat = c->format.get();
        }
    }
    return selectedFormat;
}

}  // namespace quillon
