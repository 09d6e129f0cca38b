// Single-line edits (kind 7) and password edits (kind 12). Every text change, typed or set by
// the program, is stored in the record and starts a constraint run.
#pragma once

#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

class CUIEdit : public CUIControl {
public:
    const char* ClassName() const override { return "CUIEdit"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    void OnTextChange();

protected:
    bool SetWindowText(const QString& text) override;
};

}  // namespace quillon::editor
