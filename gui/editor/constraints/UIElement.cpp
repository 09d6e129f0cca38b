/*
 * Defaults: no condition holds, and no action changes anything.
 */
#include "gui/editor/constraints/UIElement.h"

namespace quillon::editor {

bool CUIElement::EvaluateCondition(const std::string&, const std::string&) {
    return false;
}

int CUIElement::ApplyAction(const std::string&) {
    return 0;
}

}  // namespace quillon::editor
