// Check boxes: a 16-bit value 1 or 0, the "check" and "uncheck" actions.
#pragma once

#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

class CUICheck : public CUIControl {
public:
    const char* ClassName() const override { return "CUICheck"; }
    QString Caption() const override { return ToQString(text); }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    armat::Variant GetValue() override;
    void SetValue(const armat::Variant& v) override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
    int ApplyAction(const std::string& action) override;
    void OnClick();

    int initialState = 0;

private:
    bool Checked() const;
    // Sets the state; true when it changed.
    bool SetChecked(bool on);
};

}  // namespace quillon::editor
