/*
 * Shared logic for list boxes and drop-downs. The parsed items are the full set, and the widget's
 * entries are a subset, each carrying its item's index as data. The addItem, delItem and selItem
 * actions change which items are offered and which is selected; the subclasses supply access to
 * the widget. Inserts, removals and selections made by the program block the widget's signals, so
 * only the user's choices reach OnUserSelection and the write-back.
 */
#include "gui/editor/controls/UIChoice.h"

#include <algorithm>

#include <QSignalBlocker>

#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

void CUIChoice::Fill(const pugi::xml_node& element) {
    items = ReadItems(element, "Item");
    int selected = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        InsertEntry(static_cast<int>(i), static_cast<int>(i));
        // The last item marked selected wins; if none is marked, the selection is cleared.
        if (items[i].selected != 0) selected = static_cast<int>(i);
    }
    Select(selected);
}

QString CUIChoice::TextOf(int item) const {
    return ToQString(items[static_cast<std::size_t>(item)].text);
}

int CUIChoice::EntryToSelect(int item) const {
    // Returns -1 when the current entry's text already equals the item's text, ignoring case, so a
    // repeated selItem reports no change. Otherwise returns the first entry that starts with the
    // item's text.
    const int selected = Selected();
    if (selected >= 0 && EntryText(selected).compare(TextOf(item), Qt::CaseInsensitive) == 0)
        return -1;
    return FindPrefix(TextOf(item));
}

int CUIChoice::FindWhole(const QString& text) const {
    for (int e = 0; e < EntryCount(); ++e)
        if (EntryText(e).compare(text, Qt::CaseInsensitive) == 0) return e;
    return -1;
}

int CUIChoice::FindPrefix(const QString& text) const {
    for (int e = 0; e < EntryCount(); ++e)
        if (EntryText(e).startsWith(text, Qt::CaseInsensitive)) return e;
    return -1;
}

armat::Variant CUIChoice::GetValue() {
    const int entry = Selected();
    if (entry < 0) return {};
    return items[static_cast<std::size_t>(EntryItem(entry))].value;
}

bool CUIChoice::EvaluateCondition(const std::string& relation, const std::string& v) {
    const int entry = Selected();
    if (!WindowEnabled() || entry < 0) return false;
    // Conditions compare the item's name exactly, not its shown text or its value.
    const bool equal = items[static_cast<std::size_t>(EntryItem(entry))].name == v;
    if (relation == "==") return equal;
    if (relation == "!=") return !equal;
    return false;
}

int CUIChoice::ApplyAction(const std::string& action) {
    const ItemAction a = ParseItemAction(action);
    if (a.verb.empty()) return CUIControl::ApplyAction(action);
    // An action naming no parsed item does nothing.
    const int item = FindItem(items, a.item);
    if (item < 0) return 0;
    if (a.verb == "addItem") return AddItem(item);
    if (a.verb == "delItem") return DelItem(item);
    return SelItem(item);
}

int CUIChoice::AddItem(int item) {
    // An item that is already offered is not added twice.
    if (FindWhole(TextOf(item)) >= 0) return 0;
    int at = 0;
    // The new entry goes right after the nearest earlier item that is offered, which keeps parse
    // order. For example, with items A B C and only A and C shown, adding B finds A at entry 0 and
    // inserts at 1.
    for (int earlier = item - 1; earlier >= 0; --earlier) {
        const int entry = FindWhole(TextOf(earlier));
        if (entry >= 0) {
            at = entry + 1;
            break;
        }
    }
    int selected = Selected();
    InsertEntry(at, item);
    // The selection shifts past the inserted entry so the same entry stays selected; a list that
    // was empty selects its only entry.
    if (selected >= at) ++selected;
    if (EntryCount() == 1) selected = 0;
    Select(selected);
    return 1;
}

void CUIChoice::RemoveAndSelect(int entry, int newSelection) {
    RemoveEntry(entry);
    // If the removed entry was selected, the selection is cleared; a selection after it moves up
    // by one.
    if (newSelection == entry)
        newSelection = -1;
    else if (newSelection > entry)
        --newSelection;
    Select(newSelection);
}

QStringList CUIChoice::Items() const {
    QStringList out;
    const int selected = Selected();
    for (int e = 0; e < EntryCount(); ++e)
        out << (e == selected ? QStringLiteral("*") : QString()) + EntryText(e);
    return out;
}

void CUIChoice::OnUserSelection() {
    UserChange(*this, WriteBackRule::Validating);
}

// CUIList

void CUIList::Create(const pugi::xml_node& element, CUIPage& page) {
    auto* list = new QListWidget(&page);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFrameShadow(QFrame::Sunken);
    AdoptWindow(list, page, "windowTitle");  // a list box shows no text of its own
    Fill(element);
    // Program-made selections block the list's signals, so this reports the user's alone.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { OnUserSelection(); });
}

int CUIList::EntryCount() const {
    return List()->count();
}

QString CUIList::EntryText(int entry) const {
    return List()->item(entry)->text();
}

int CUIList::EntryItem(int entry) const {
    return List()->item(entry)->data(Qt::UserRole).toInt();
}

void CUIList::InsertEntry(int entry, int item) {
    const QSignalBlocker block(List());
    auto* e = new QListWidgetItem(TextOf(item));
    e->setData(Qt::UserRole, item);
    List()->insertItem(entry, e);
}

void CUIList::RemoveEntry(int entry) {
    const QSignalBlocker block(List());
    delete List()->takeItem(entry);
}

int CUIList::Selected() const {
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.front());
}

void CUIList::Select(int entry) {
    const QSignalBlocker block(List());
    if (entry < 0) {
        List()->clearSelection();
        List()->setCurrentItem(nullptr);
    } else {
        List()->setCurrentRow(entry, QItemSelectionModel::ClearAndSelect);
    }
}

void CUIList::SetValue(const armat::Variant& v) {
    value = v;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item standing for v selects the first entry that starts with its text. If
        // there is no such entry, the selection stays as it was.
        if (!ItemStandsFor(items[i], v)) continue;
        const int entry = FindPrefix(TextOf(static_cast<int>(i)));
        if (entry >= 0) Select(entry);
        return;
    }
}

int CUIList::DelItem(int item) {
    const int entry = FindWhole(TextOf(item));
    if (entry < 0) return 0;
    int selected = Selected();
    // Deleting the selected entry moves the selection to the entry above, or, for entry 0, to the
    // next one. For example, with 3 entries and entry 0 selected, the selection becomes 1, which
    // RemoveAndSelect turns into 0; a single entry leaves none selected.
    if (selected == entry) selected = entry > 0 ? entry - 1 : (EntryCount() > 1 ? 1 : -1);
    RemoveAndSelect(entry, selected);
    return 1;
}

int CUIList::SelItem(int item) {
    const int entry = EntryToSelect(item);
    if (entry < 0) return 0;
    Select(entry);
    return 1;
}

// CUICombo

void CUICombo::Create(const pugi::xml_node& element, CUIPage& page) {
    auto* combo = new QComboBox(&page);
    combo->setFocusPolicy(Qt::StrongFocus);
    AdoptWindow(combo, page, "currentText");
    // The rectangle's height includes the dropped list; the closed box keeps its own height.
    const int height = std::min(rect.bottom - rect.top, combo->sizeHint().height());
    combo->setFixedHeight(std::max(height, 1));
    Fill(element);
    // The dropped list is widened to the widest item text plus 10 pixels, counting items not
    // currently offered.
    int widest = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        widest =
            std::max(widest, combo->fontMetrics().horizontalAdvance(TextOf(static_cast<int>(i))));
    combo->view()->setMinimumWidth(widest + 10);
    QObject::connect(combo, &QComboBox::activated, combo, [this] { OnUserSelection(); });
}

int CUICombo::EntryCount() const {
    return Combo()->count();
}

QString CUICombo::EntryText(int entry) const {
    return Combo()->itemText(entry);
}

int CUICombo::EntryItem(int entry) const {
    return Combo()->itemData(entry).toInt();
}

void CUICombo::InsertEntry(int entry, int item) {
    const QSignalBlocker block(Combo());
    Combo()->insertItem(entry, TextOf(item), item);
}

void CUICombo::RemoveEntry(int entry) {
    const QSignalBlocker block(Combo());
    Combo()->removeItem(entry);
}

int CUICombo::Selected() const {
    return Combo()->currentIndex();
}

void CUICombo::Select(int entry) {
    const QSignalBlocker block(Combo());
    Combo()->setCurrentIndex(entry);
}

void CUICombo::SetValue(const armat::Variant& v) {
    // A matching item that is not offered falls back to the first entry and the first parsed
    // item's value. A v that matches no item leaves both the value and the selection unchanged.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!ItemStandsFor(items[i], v)) continue;
        const int entry = FindWhole(TextOf(static_cast<int>(i)));
        if (entry >= 0) {
            Select(entry);
            value = v;
        } else {
            Select(EntryCount() > 0 ? 0 : -1);
            value = items.front().value;
        }
        return;
    }
}

int CUICombo::DelItem(int item) {
    const int entry = FindWhole(TextOf(item));
    if (entry < 0) return 0;
    int selected = Selected();
    // When the deleted entry was selected, entry 0 is chosen. RemoveAndSelect clears that if entry
    // 0 was the one deleted, and the next line then picks the first remaining entry.
    if (selected == entry) selected = 0;
    RemoveAndSelect(entry, selected);
    if (EntryCount() == 1 || Selected() < 0) Select(EntryCount() > 0 ? 0 : -1);
    return 1;
}

int CUICombo::SelItem(int item) {
    // An item that is not offered is not chosen: the record would hold a value nobody sees.
    const int entry = EntryToSelect(item);
    if (entry < 0) return 0;
    Select(entry);
    // The cached value becomes the item's value and, when the control is bound, is stored by the
    // Validating rule, which validates only when the record changes.
    value = items[static_cast<std::size_t>(item)].value;
    if (!linkKey.empty()) StoreValue(*this, value, WriteBackRule::Validating);
    return 1;
}

}  // namespace quillon::editor
