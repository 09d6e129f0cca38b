/*
 * Keeps the table from xsi:type name to control kind: a numeric code together with a function that
 * makes a new default-constructed control of the matching class. The table lives in a
 * function-local static, so it is filled on first use, and RegisterControlKind may run before any
 * lookup.
 */
#include "gui/editor/ControlFactory.h"

#include <map>

#include "gui/editor/controls/UICheck.h"
#include "gui/editor/controls/UIChoice.h"
#include "gui/editor/controls/UIEdit.h"
#include "gui/editor/controls/UIGrid.h"
#include "gui/editor/controls/UIImage.h"
#include "gui/editor/controls/UIRadio.h"
#include "gui/editor/controls/UISpin.h"
#include "gui/editor/controls/UIStaticControls.h"

namespace quillon::editor {

namespace {

template <class T>
ControlKind Kind(std::uint16_t code) {
    // The lambda captures nothing; each call returns a new T owned by the caller.
    return {code, [] { return std::unique_ptr<CUIControl>(new T()); }};
}

std::map<std::string, ControlKind>& Kinds() {
    static std::map<std::string, ControlKind> kinds = {
        {"UILabel", Kind<CUILabel>(kKindLabel)},
        {"UIFrame", Kind<CUIFrame>(kKindFrame)},
        {"UIPushButton", Kind<CUIButton>(kKindButton)},
        {"UISpin", Kind<CUISpin>(kKindSpin)},
        {"UIEdit", Kind<CUIEdit>(kKindEdit)},
        {"UICheckBox", Kind<CUICheck>(kKindCheck)},
        {"UIHyperlink", Kind<CUIHyperlink>(kKindNone)},
        {"UIRadioButton", Kind<CUIRadio>(kKindRadio)},
        {"UIList", Kind<CUIList>(kKindList)},
        {"UIDropDownList", Kind<CUICombo>(kKindCombo)},
        {"UIImageSet", Kind<CUIImage>(kKindImageSet)},
        {"UIGrid", Kind<CUIGridCtrl>(kKindGrid)},
    };
    return kinds;
}

}  // namespace

const ControlKind* FindControlKind(const std::string& xsiType) {
    const auto hit = Kinds().find(xsiType);
    // The pointer is into the map's node, so it stays valid when other types are registered later.
    return hit == Kinds().end() ? nullptr : &hit->second;
}

void RegisterControlKind(const std::string& xsiType, ControlKind kind) {
    // Registering a type that already exists replaces its kind.
    Kinds()[xsiType] = std::move(kind);
}

}  // namespace quillon::editor
