// The entries of the item controls and grid columns: one per Item (or Image) child, with the
// name that conditions and actions use, the text shown and the value the record holds.
#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <pugixml.hpp>

#include "armat/Variant.h"
#include "gui/editor/constraints/UIElement.h"

namespace quillon::editor {

struct CUIItemInfo {
    std::string name;
    std::string text;  // stringRef, else the name
    std::string id;
    armat::Variant value;  // a text, empty when the item has no Value
    int selected = 0;
    PixelRect rect;
    bool transparent = false;  // image items only
    QPointer<QWidget> window;  // radio and image items only

    // "enable", "disable", "show", "hide" on the item's own window.
    int ApplyAction(const std::string& action) const;
};

// Whether any item window is enabled, and whether any is shown (controls without a window).
struct ItemWindowsState {
    bool enabled = false;
    bool visible = false;
};
// items: pointers to items with an info.window, as radio buttons and pictures hold them.
template <typename ItemPointers>
ItemWindowsState StateOfItemWindows(const ItemPointers& items) {
    ItemWindowsState state;
    for (const auto& item : items) {
        const QWidget* w = item->info.window;
        if (!w) continue;
        state.enabled = state.enabled || !w->testAttribute(Qt::WA_Disabled);
        state.visible = state.visible || !w->isHidden();
    }
    return state;
}

// The items from element's children called childName, in order.
std::vector<CUIItemInfo> ReadItems(const pugi::xml_node& element, const char* childName);

// Whether the item stands for v: v converted to the item's value type equals its value.
bool ItemStandsFor(const CUIItemInfo& item, const armat::Variant& v);

// "addItem ", "delItem " or "selItem " followed by a name: the verb (without the blank) and the
// name. Other texts give an empty verb.
struct ItemAction {
    std::string verb;
    std::string item;
};
ItemAction ParseItemAction(const std::string& action);

// The position of the item called name; -1 when none is.
int FindItem(const std::vector<CUIItemInfo>& items, const std::string& name);

}  // namespace quillon::editor
