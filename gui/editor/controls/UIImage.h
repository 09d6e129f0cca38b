// Image sets: one bitmap per item from the model's resource module, of which the selected ones
// are shown. The set has no window of its own.
#pragma once

#include <memory>
#include <vector>

#include <QLabel>

#include "gui/editor/controls/UIControl.h"
#include "gui/editor/controls/UIItemInfo.h"

namespace quillon::editor {

class CUIImageItem {
public:
    explicit CUIImageItem(CUIItemInfo info) : info(std::move(info)) {}
    CUIItemInfo info;
    QPixmap bitmap;  // null when it did not load
};

class CUIImage : public CUIControl {
public:
    ~CUIImage() override;
    const char* ClassName() const override { return "CUIImage"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    armat::Variant GetValue() override { return {}; }
    void SetValue(const armat::Variant&) override {}
    int ApplyAction(const std::string& action) override;
    QStringList Items() const override;
    std::vector<DumpLine> DumpLines() override;

    const std::vector<std::unique_ptr<CUIImageItem>>& ImageItems() const { return items_; }

private:
    // Shows the selected items and hides the others.
    void ShowSelected();

    std::vector<std::unique_ptr<CUIImageItem>> items_;
};

// The bitmap with the colour of its top-left pixel made transparent.
QPixmap WithoutTopLeftColour(const QPixmap& bitmap);

}  // namespace quillon::editor
