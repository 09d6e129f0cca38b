// A named set of controls that actions address together; it has no window.
#pragma once

#include <vector>

#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

class CUIControlGroup : public CUIControl {
public:
    const char* ClassName() const override { return "CUIControlGroup"; }
    void Create(const pugi::xml_node&, CUIPage&) override {}
    // Passes the action to every member in order; non-zero when any changed.
    int ApplyAction(const std::string& action) override;

    std::vector<CUIElement*> members;
};

}  // namespace quillon::editor
