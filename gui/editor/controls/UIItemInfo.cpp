/*
 * Reads the item entries of controls from an element's XML children and provides the helpers that
 * the item controls share: matching a value to an item, splitting item actions into verb and name,
 * and finding an item by name. The item's window action goes straight to the shared window action
 * handling.
 */
#include "gui/editor/controls/UIItemInfo.h"

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "gui/editor/PageFont.h"
#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

namespace {

// Reads the attribute as a decimal narrowed to int; a missing attribute gives pugixml's empty
// value text.
int Number(const pugi::xml_node& n, const char* attribute) {
    return static_cast<int>(armat::ReadDecimal(std::string_view(n.attribute(attribute).value())));
}

}  // namespace

int CUIItemInfo::ApplyAction(const std::string& action) const {
    return ApplyWindowAction(window, action);
}

std::vector<CUIItemInfo> ReadItems(const pugi::xml_node& element, const char* childName) {
    std::vector<CUIItemInfo> items;
    for (const pugi::xml_node& child : element.children(childName)) {
        CUIItemInfo item;
        item.name = child.attribute("name").value();
        const pugi::xml_attribute shown = child.attribute("stringRef");
        // Without stringRef the name is also the text shown.
        item.text = shown ? shown.value() : item.name;
        item.id = child.attribute("id").value();
        // The Value is kept as a UTF-16 text only when the attribute exists; otherwise the variant
        // stays empty and ItemStandsFor never matches this item.
        if (const pugi::xml_attribute v = child.attribute("Value"))
            item.value = armat::Variant::Str(armat::Utf8ToUtf16(v.value()));
        item.selected = Number(child, "isSelected");
        // X, Y, W and H are dialog units turned into pixels with the page's base units, then
        // stored as edges: a pixel rect at (5, 8) of size 20×10 gives right 25 and bottom 18.
        const QRect r = DialogRectToPixels(Number(child, "X"), Number(child, "Y"),
                                           Number(child, "W"), Number(child, "H"), PageBaseUnits());
        item.rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        // Only the exact text "true" counts; "True" or "1" leave the item opaque.
        item.transparent = std::string_view(child.attribute("isTransparent").value()) == "true";
        items.push_back(std::move(item));
    }
    return items;
}

bool ItemStandsFor(const CUIItemInfo& item, const armat::Variant& v) {
    if (item.value.vt == armat::VT_EMPTY) return false;
    armat::Variant converted;
    // v is converted to the item's value type and compared by bstrVal; a failed conversion counts
    // as no match.
    if (armat::FAILED(armat::ChangeType(converted, v, item.value.vt))) return false;
    return converted.bstrVal == item.value.bstrVal;
}

ItemAction ParseItemAction(const std::string& action) {
    // The verb needs its trailing blank: "selItem" alone or "selItemX" gives an empty verb, while
    // "selItem a b" gives the item "a b".
    for (const char* verb : {"addItem", "delItem", "selItem"}) {
        const std::string prefix = std::string(verb) + ' ';
        if (action.rfind(prefix, 0) == 0) return {verb, action.substr(prefix.size())};
    }
    return {};
}

// With duplicate names the first match wins.
int FindItem(const std::vector<CUIItemInfo>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace quillon::editor
