/*
 * Builds one radio button per Item child. Each item's checked flag is the state that counts, and
 * Show copies it to the item's button. Create sets the flags from isSelected, checking the first
 * item when none is selected, then adds the buttons to a non-exclusive QButtonGroup with each
 * button's id equal to its item index. idClicked therefore reaches OnClick, which checks only the
 * clicked item and reports a user change. SetValue checks the items that stand for the value and
 * stores it, while EvaluateCondition and selItem address items by name.
 */
#include "gui/editor/controls/UIRadio.h"

#include <QRadioButton>

#include "gui/editor/PageFont.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

// Deletes the buttons through their item windows first, then the group.
CUIRadio::~CUIRadio() {
    for (const auto& item : items_)
        delete item->info.window;
    delete group_;
}

void CUIRadio::Create(const pugi::xml_node& element, CUIPage& page) {
    group_ = new QButtonGroup(&page);
    // Exclusion is the group's own: Qt's would span every radio button of the page.
    group_->setExclusive(false);
    std::vector<CUIItemInfo> infos = ReadItems(element, "Item");
    bool anySelected = false;
    for (CUIItemInfo& info : infos) {
        auto item = std::make_unique<CUIRadioItem>(std::move(info), *this);
        item->checked = item->info.selected != 0;
        anySelected = anySelected || item->checked;
        items_.push_back(std::move(item));
    }
    // With nothing selected in the XML, the first item starts checked.
    if (!anySelected && !items_.empty()) items_.front()->checked = true;
    // A button's group id is its index in items_, so the id from idClicked indexes items_
    // directly.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        CUIRadioItem& item = *items_[i];
        auto* button = new QRadioButton(ToQString(item.info.text), &page);
        // Auto-exclusion is off so that other radio buttons on the page cannot uncheck these.
        button->setAutoExclusive(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFont(PageFont());
        const PixelRect& r = item.info.rect;
        button->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        NameWindow(button, *this, ToQString(item.info.name));
        button->setAccessibleName(ToQString(item.info.text));
        group_->addButton(button, static_cast<int>(i));
        item.info.window = button;
        Show(item);
        // A child created after the page is shown stays hidden until it is shown explicitly.
        if (button->isHidden()) button->show();
    }
    QObject::connect(group_, &QButtonGroup::idClicked, group_, [this](int id) { OnClick(id); });
}

void CUIRadio::Show(const CUIRadioItem& item) const {
    if (auto* button = qobject_cast<QRadioButton*>(item.info.window.data()))
        button->setChecked(item.checked);
}

int CUIRadio::IndexOf(const std::string& itemName) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->info.name == itemName) return static_cast<int>(i);
    return -1;
}

// Any index that matches no position, such as -1, leaves every item unchecked.
void CUIRadio::CheckOnly(int index) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i]->checked = static_cast<int>(i) == index;
        Show(*items_[i]);
    }
}

// Returns the value of the first checked item. It is empty when nothing is checked, or when the
// checked item has no Value.
armat::Variant CUIRadio::GetValue() {
    for (const auto& item : items_)
        if (item->checked) return item->info.value;
    return {};
}

// Several items get checked when they stand for the same value, and none when no item matches. The
// value is then cached and written back.
void CUIRadio::SetValue(const armat::Variant& v) {
    for (const auto& item : items_) {
        item->checked = ItemStandsFor(item->info, v);
        Show(*item);
    }
    value = v;
    StoreValue(*this, v, WriteBackRule::Radio);
}

// v is an item name; an unknown name, or any relation other than == and !=, gives false.
bool CUIRadio::EvaluateCondition(const std::string& relation, const std::string& v) {
    const int index = IndexOf(v);
    if (index < 0) return false;
    const bool checked = items_[static_cast<std::size_t>(index)]->checked;
    if (relation == "==") return checked;
    if (relation == "!=") return !checked;
    return false;
}

int CUIRadio::ApplyAction(const std::string& action) {
    const ItemAction a = ParseItemAction(action);
    // selItem with an unknown name unchecks everything. It always returns 0 and makes no
    // write-back.
    if (a.verb == "selItem") {
        CheckOnly(IndexOf(a.item));
        return 0;
    }
    // Every other action goes to each button, and their results are ORed together.
    int result = 0;
    for (const auto& item : items_)
        result |= item->info.ApplyAction(action);
    return result;
}

void CUIRadio::OnClick(int index) {
    // A click on a checked button unchecks it; the group keeps it checked.
    CheckOnly(index);
    // The flags are updated before the user change is reported, so GetValue already sees the new
    // choice.
    UserChange(*this, WriteBackRule::Radio);
}

// Items are listed by their shown text, with checked ones prefixed by "*".
QStringList CUIRadio::Items() const {
    QStringList out;
    for (const auto& item : items_)
        out << (item->checked ? QStringLiteral("*") : QString()) + ToQString(item->info.text);
    return out;
}

std::vector<DumpLine> CUIRadio::DumpLines() {
    const ItemWindowsState state = StateOfItemWindows(items_);
    return {MakeDumpLine(state.enabled, state.visible)};
}

}  // namespace quillon::editor
