/*
 * Forwards one action to each member and returns 1 when any member reports a change.
 */
#include "gui/editor/controls/UIControlGroup.h"

namespace quillon::editor {

int CUIControlGroup::ApplyAction(const std::string& action) {
    int changed = 0;
    for (CUIElement* member : members)
        changed |= member->ApplyAction(action) != 0 ? 1 : 0;
    return changed;
}

}  // namespace quillon::editor
