// Radio button groups: one radio button per item. The group keeps its items' states itself
// (all unchecked is possible) and its buttons exclude one another only within the group.
#pragma once

#include <memory>
#include <vector>

#include <QButtonGroup>

#include "gui/editor/controls/UIControl.h"
#include "gui/editor/controls/UIItemInfo.h"

namespace quillon::editor {

class CUIRadio;

class CUIRadioItem {
public:
    CUIRadioItem(CUIItemInfo info, CUIRadio& radio) : info(std::move(info)), radio(radio) {}
    CUIItemInfo info;
    CUIRadio& radio;
    bool checked = false;
};

class CUIRadio : public CUIControl {
public:
    ~CUIRadio() override;
    const char* ClassName() const override { return "CUIRadio"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    armat::Variant GetValue() override;
    void SetValue(const armat::Variant& v) override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
    int ApplyAction(const std::string& action) override;
    QStringList Items() const override;
    std::vector<DumpLine> DumpLines() override;
    // A click on item index.
    void OnClick(int index);

    const std::vector<std::unique_ptr<CUIRadioItem>>& RadioItems() const { return items_; }

private:
    // Checks the item at index and unchecks the others; -1 unchecks them all.
    void CheckOnly(int index);
    void Show(const CUIRadioItem& item) const;
    int IndexOf(const std::string& itemName) const;

    std::vector<std::unique_ptr<CUIRadioItem>> items_;
    QButtonGroup* group_ = nullptr;
};

}  // namespace quillon::editor
