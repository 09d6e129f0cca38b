// List boxes and drop-down lists: entries made from the items, found by their text ignoring
// case, that carry their item. The two kinds differ in how removing and selecting an entry
// moves the selection and whether selecting writes the record.
#pragma once

#include <vector>

#include <QComboBox>
#include <QListWidget>

#include "gui/editor/controls/UIControl.h"
#include "gui/editor/controls/UIItemInfo.h"

namespace quillon::editor {

class CUIChoice : public CUIControl {
public:
    armat::Variant GetValue() override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
    int ApplyAction(const std::string& action) override;
    QStringList Items() const override;
    // A selection change made by the user.
    void OnUserSelection();

    std::vector<CUIItemInfo> items;

    // The entry whose whole text equals text ignoring case; -1 when none does.
    int FindWhole(const QString& text) const;
    // The first entry whose text begins with text ignoring case; -1 when none does.
    int FindPrefix(const QString& text) const;
    // The selected entry, -1 when none is.
    virtual int Selected() const = 0;

protected:
    // Reads the items and adds their entries; the last item marked selected is selected.
    void Fill(const pugi::xml_node& element);
    virtual int EntryCount() const = 0;
    virtual QString EntryText(int entry) const = 0;
    // The position in items of the item that entry carries.
    virtual int EntryItem(int entry) const = 0;
    virtual void InsertEntry(int entry, int item) = 0;
    virtual void RemoveEntry(int entry) = 0;
    // Selects entry (-1: none) without reporting a user change.
    virtual void Select(int entry) = 0;

    int AddItem(int item);
    // Removes the entry at entry; the selection then is newSelection counted before removal.
    void RemoveAndSelect(int entry, int newSelection);
    virtual int DelItem(int item) = 0;
    virtual int SelItem(int item) = 0;
    // The entry that selItem chooses for item: -1 when it is selected already or not offered.
    int EntryToSelect(int item) const;
    QString TextOf(int item) const;
};

class CUIList : public CUIChoice {
public:
    const char* ClassName() const override { return "CUIList"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    void SetValue(const armat::Variant& v) override;
    int Selected() const override;

protected:
    int EntryCount() const override;
    QString EntryText(int entry) const override;
    int EntryItem(int entry) const override;
    void InsertEntry(int entry, int item) override;
    void RemoveEntry(int entry) override;
    void Select(int entry) override;
    int DelItem(int item) override;
    int SelItem(int item) override;

private:
    QListWidget* List() const { return static_cast<QListWidget*>(window_.data()); }
};

class CUICombo : public CUIChoice {
public:
    const char* ClassName() const override { return "CUICombo"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    void SetValue(const armat::Variant& v) override;
    int Selected() const override;

protected:
    int EntryCount() const override;
    QString EntryText(int entry) const override;
    int EntryItem(int entry) const override;
    void InsertEntry(int entry, int item) override;
    void RemoveEntry(int entry) override;
    void Select(int entry) override;
    int DelItem(int item) override;
    int SelItem(int item) override;

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(window_.data()); }
};

}  // namespace quillon::editor
