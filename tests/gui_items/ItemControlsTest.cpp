// Radio groups, lists, drop-down lists and image sets: initial state, values, user changes,
// conditions and the item actions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "ItemsFixture.h"
#include "gui/editor/controls/UIChoice.h"
#include "gui/editor/controls/UIImage.h"
#include "gui/editor/controls/UIRadio.h"
#include "gui_editor/TraceCapture.h"

namespace quillon::test {
namespace {

using editor::CUIChoice;
using editor::CUICombo;
using editor::CUIImage;
using editor::CUIList;
using editor::CUIRadio;

class ItemControls : public ItemsFixture {
public:
    // Returns the widget of the group's i-th item as a radio button.
    QRadioButton* Button(const std::string& radio, std::size_t i) {
        return qobject_cast<QRadioButton*>(
            Control<CUIRadio>(radio)->RadioItems()[i]->info.window.data());
    }
    // Lists the items in order; in the expected strings a leading * marks the selected one.
    QString Items(const std::string& name) {
        return Control<editor::CUIControl>(name)->Items().join('|');
    }
};

TEST_F(ItemControls, RadioGroupsKeepTheirOwnStates) {
    // Staple holds 2; Punch holds 9, which no item stands for: all unchecked.
    EXPECT_EQ(Items("Staple"), "None|Corner|*Dual");
    EXPECT_EQ(Items("Punch"), "Two|Four");
    // With no item for 9, the group yields an empty value.
    EXPECT_EQ(Control<CUIRadio>("Punch")->GetValue().vt, armat::VT_EMPTY);

    TraceCapture trace;
    // Clicking the second item selects Corner, writes 1, validates once, sets the flag and starts
    // the group's run.
    QTest::mouseClick(Button("Staple", 1), Qt::LeftButton);
    EXPECT_EQ(Items("Staple"), "None|*Corner|Dual");
    EXPECT_EQ(Items("Punch"), "Two|Four") << "another group on the page stays apart";
    EXPECT_EQ(Field("Staple"), "1");
    EXPECT_EQ(validated, std::vector<std::string>{"Staple"});
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(TraceCapture::RunFor("Staple"));

    // A click on the checked item keeps it checked.
    QTest::mouseClick(Button("Staple", 1), Qt::LeftButton);
    EXPECT_TRUE(Button("Staple", 1)->isChecked());
}

TEST_F(ItemControls, RadioConditionsAndActions) {
    CUIRadio* staple = Control<CUIRadio>("Staple");
    EXPECT_TRUE(staple->EvaluateCondition("==", "Dual"));
    EXPECT_TRUE(staple->EvaluateCondition("!=", "None"));
    // A name that no item has makes both "==" and "!=" false.
    EXPECT_FALSE(staple->EvaluateCondition("==", "Nothing"));
    EXPECT_FALSE(staple->EvaluateCondition("!=", "Nothing"));
    staple->ApplyAction("disable");
    EXPECT_TRUE(staple->EvaluateCondition("==", "Dual")) << "no enabled test";

    validated.clear();
    // Returns 0 although the check moves to None, and the record keeps 2.
    EXPECT_EQ(staple->ApplyAction("selItem None"), 0);
    EXPECT_EQ(Items("Staple"), "*None|Corner|Dual");
    EXPECT_EQ(Field("Staple"), "2") << "selItem writes nothing";
    // A name that no item has unchecks all items.
    staple->ApplyAction("selItem Nothing");
    EXPECT_EQ(Items("Staple"), "None|Corner|Dual");

    // The disable at the start reached all three item buttons.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Button("Staple", i)->isEnabled());
    // The first enable changes the state and returns 1; the repeat returns 0.
    EXPECT_EQ(staple->ApplyAction("enable"), 1);
    EXPECT_EQ(staple->ApplyAction("enable"), 0);
    EXPECT_EQ(staple->ApplyAction("hide"), 1);
    // Hide reaches the item buttons; the last one stands for them.
    EXPECT_TRUE(Button("Staple", 2)->isHidden());
}

TEST_F(ItemControls, RadioSetValueChecksEveryMatchAndWritesBackQuietly) {
    CUIRadio* staple = Control<CUIRadio>("Staple");
    // Checks the item whose value is 1 and writes it back, raising Validate but leaving the flag
    // clear.
    staple->SetValue(armat::Variant::I4(1));
    EXPECT_EQ(Items("Staple"), "None|*Corner|Dual");
    EXPECT_EQ(Field("Staple"), "1");
    EXPECT_EQ(validated, std::vector<std::string>{"Staple"});
    EXPECT_FALSE(editor->IsModified());
    // A value that no item has, here the string "7", unchecks all items.
    staple->SetValue(armat::Variant::Str(u"7"));
    EXPECT_EQ(Items("Staple"), "None|Corner|Dual");
}

TEST_F(ItemControls, ListActions) {
    struct Case {
        const char* action;
        int result;
        const char* items;  // afterwards
    };
    // The record selected Glossy; each case builds on the one before.
    const std::vector<Case> cases = {
        {"addItem glossy", 0, "Plain|*Glossy|Matt|Card"},
        {"addItem nobody", 0, "Plain|*Glossy|Matt|Card"},
        {"delItem glossy", 1, "*Plain|Matt|Card"},
        {"delItem plain", 1, "*Matt|Card"},
        {"delItem plain", 0, "*Matt|Card"},
        {"addItem glossy", 1, "Glossy|*Matt|Card"},  // no earlier item present: at the top
        {"addItem plain", 1, "Plain|Glossy|*Matt|Card"},
        {"selItem matt", 0, "Plain|Glossy|*Matt|Card"},
        {"selItem card", 1, "Plain|Glossy|Matt|*Card"},
        {"delItem card", 1, "Plain|Glossy|*Matt"},
        {"hide", 1, "Plain|Glossy|*Matt"},
    };
    // Removing the selected item moves the selection to the first remaining entry; re-added items
    // keep the declared order; selecting the selected item returns 0.
    CUIList* list = Control<CUIList>("MediaList");
    ASSERT_EQ(Items("MediaList"), "Plain|*Glossy|Matt|Card");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(list->ApplyAction(c.action), c.result);
        EXPECT_EQ(Items("MediaList").toStdString(), c.items);
    }
    // The record still holds Glossy although the list's selection moved.
    EXPECT_EQ(Field("Media"), "Glossy") << "list actions write nothing";
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(ItemControls, ListLookUpAndValues) {
    CUIList* list = Control<CUIList>("MediaList");
    // Whole-text search ignores case; a partial text is not found and gives -1.
    EXPECT_EQ(list->FindWhole("GLOSSY"), 1);
    EXPECT_EQ(list->FindWhole("Gloss"), -1);
    // Prefix search ignores case as well.
    EXPECT_EQ(list->FindPrefix("gl"), 1);
    list->SetValue(armat::Variant::Str(u"Card"));
    EXPECT_EQ(Items("MediaList"), "Plain|Glossy|Matt|*Card");
    list->SetValue(armat::Variant::Str(u"Vellum"));
    EXPECT_EQ(Items("MediaList"), "Plain|Glossy|Matt|*Card") << "no match keeps the selection";
    // Conditions name items in lower case, as the actions do, and compare them with the selected
    // entry.
    EXPECT_TRUE(list->EvaluateCondition("==", "card"));
    EXPECT_TRUE(list->EvaluateCondition("!=", "plain"));
    list->ApplyAction("disable");
    // A disabled list holds nothing.
    EXPECT_FALSE(list->EvaluateCondition("==", "card"));
    list->ApplyAction("enable");

    // The only entry left after removals is selected when it comes back alone.
    for (const char* name : {"plain", "glossy", "matt", "card"})
        list->ApplyAction(std::string("delItem ") + name);
    // With all four entries removed nothing is selected, so Selected gives -1.
    EXPECT_EQ(list->Selected(), -1);
    EXPECT_FALSE(list->EvaluateCondition("!=", "plain")) << "needs a selection";
    list->ApplyAction("addItem matt");
    // The one entry in the list is selected when it is added alone.
    EXPECT_EQ(Items("MediaList"), "*Matt");
}

TEST_F(ItemControls, ListUserSelectionWritesValidatesAndRuns) {
    auto* widget = qobject_cast<QListWidget*>(Control<CUIList>("MediaList")->Window());
    TraceCapture trace;
    // For a list, a change made by the program's setCurrentRow already counts as the user's
    // selection.
    widget->setCurrentRow(3);  // as a click or an arrow key selects
    EXPECT_EQ(Field("Media"), "Card");
    EXPECT_EQ(validated, std::vector<std::string>{"Media"});
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(TraceCapture::RunFor("MediaList"));
}

TEST_F(ItemControls, DropDownActions) {
    struct Case {
        const char* action;
        int result;
        const char* items;
        const char* field;  // Tray afterwards
    };
    const std::vector<Case> cases = {
        {"selItem t3", 0, "Automatic|Tray 1|Tray 2|*Tray 3", "3"},
        {"selItem t1", 1, "Automatic|*Tray 1|Tray 2|Tray 3", "1"},
        {"delItem t1", 1, "*Automatic|Tray 2|Tray 3", "1"},
        {"delItem auto", 1, "*Tray 2|Tray 3", "1"},
        {"addItem t1", 1, "Tray 1|*Tray 2|Tray 3", "1"},
        {"delItem t3", 1, "Tray 1|*Tray 2", "1"},
        {"delItem t2", 1, "*Tray 1", "1"},
        {"selItem t3", 0, "*Tray 1", "1"},
    };
    CUICombo* box = Control<CUICombo>("TrayBox");
    // Selecting the selected item returns 0, and selecting another writes its value at once.
    // Removing the selected item moves the selection to the first entry but leaves the field at 1.
    // Tray 1 re-added goes to the top while Automatic is gone, and a missing item returns 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(box->ApplyAction(c.action), c.result);
        EXPECT_EQ(Items("TrayBox").toStdString(), c.items);
        EXPECT_EQ(Field("Tray"), c.field);
    }
    // One entry only, from t1, the single selItem that changed the selection.
    EXPECT_EQ(validated, std::vector<std::string>{"Tray"}) << "selItem validates";
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(ItemControls, DropDownStartsEmptyAndSetValueFollowsRemovedItems) {
    EXPECT_EQ(Items("Unbound"), "Alpha|Beta") << "no item marked selected";
    CUICombo* box = Control<CUICombo>("TrayBox");
    EXPECT_EQ(Items("TrayBox"), "Automatic|Tray 1|Tray 2|*Tray 3");
    box->ApplyAction("delItem t2");
    // 2 belonged to the removed Tray 2, so the selection falls to the first entry and the
    // control's value becomes that entry's, 0.
    box->SetValue(armat::Variant::UI1(2));
    EXPECT_EQ(Items("TrayBox"), "*Automatic|Tray 1|Tray 3");
    EXPECT_EQ(editor::VariantText(box->value), "0") << "the first declared item's value";
    // A value that no declared item has keeps the current selection.
    box->SetValue(armat::Variant::UI1(9));
    EXPECT_EQ(Items("TrayBox"), "*Automatic|Tray 1|Tray 3");
    box->SetValue(armat::Variant::UI1(3));
    EXPECT_EQ(Items("TrayBox"), "Automatic|Tray 1|*Tray 3");
    // With Tray 3 selected, the condition on t3 holds.
    EXPECT_TRUE(box->EvaluateCondition("==", "t3"));

    const auto* combo = qobject_cast<QComboBox*>(box->Window());
    // The popup's minimum width is the advance of "Automatic" in the combo's font plus 10 pixels.
    EXPECT_EQ(combo->view()->minimumWidth(),
              combo->fontMetrics().horizontalAdvance(QStringLiteral("Automatic")) + 10);
}

TEST_F(ItemControls, DropDownUserChoiceWritesValidatesAndRuns) {
    auto* combo = qobject_cast<QComboBox*>(Control<CUICombo>("TrayBox")->Window());
    TraceCapture trace;
    combo->setCurrentIndex(1);
    EXPECT_EQ(Field("Tray"), "3") << "a program-made change is no user's";
    // Only activated, as a person's choice raises it, stores the value, validates, sets the flag
    // and starts the run.
    emit combo->activated(1);
    EXPECT_EQ(Field("Tray"), "1");
    EXPECT_EQ(validated, std::vector<std::string>{"Tray"});
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(TraceCapture::RunFor("TrayBox"));
}

TEST_F(ItemControls, ImageSets) {
    CUIImage* set = Control<CUIImage>("Pictures");
    const auto& items = set->ImageItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Items("Pictures"), "*first|second") << "none selected: the first";
    // Only the selected item's window is shown; the other is hidden.
    EXPECT_FALSE(items[0]->info.window->isHidden());
    EXPECT_TRUE(items[1]->info.window->isHidden());
    // Sizes from the bitmaps; the second item had no rectangle and took the set's place.
    EXPECT_EQ(items[0]->info.window->size(), QSize(24, 16));
    // The second item's bitmap is 12 by 10, and the item sits at the set's top-left corner.
    EXPECT_EQ(items[1]->info.window->geometry(), QRect(set->rect.left, set->rect.top, 12, 10));

    // Selecting shows the new item and hides the old one.
    EXPECT_EQ(set->ApplyAction("selItem second"), 1);
    EXPECT_TRUE(items[0]->info.window->isHidden());
    EXPECT_FALSE(items[1]->info.window->isHidden());
    EXPECT_EQ(Items("Pictures"), "first|*second");
    // Hide hides the shown item; show brings back only the selected one.
    EXPECT_EQ(set->ApplyAction("hide"), 1);
    EXPECT_TRUE(items[1]->info.window->isHidden());
    set->ApplyAction("show");
    EXPECT_FALSE(items[1]->info.window->isHidden());
    EXPECT_TRUE(items[0]->info.window->isHidden());
    // An unknown name returns 0 and leaves no item selected.
    EXPECT_EQ(set->ApplyAction("selItem nobody"), 0);
    EXPECT_EQ(Items("Pictures"), "first|second");
    // Disable returns 0 here, and the set's condition is false.
    EXPECT_EQ(set->ApplyAction("disable"), 0);
    EXPECT_FALSE(set->EvaluateCondition("==", "first"));

    // Without Image children the set is its own item; its bitmap does not load.
    CUIImage* lone = Control<CUIImage>("Lone");
    ASSERT_EQ(lone->ImageItems().size(), 1u);
    EXPECT_EQ(Items("Lone"), "*Lone");
    EXPECT_TRUE(lone->ImageItems()[0]->bitmap.isNull());
    const editor::PixelRect& r = lone->rect;
    // The lone item's bitmap is null, so its window takes the size of the set's rectangle.
    EXPECT_EQ(lone->ImageItems()[0]->info.window->size(),
              QSize(r.right - r.left, r.bottom - r.top));
}

TEST_F(ItemControls, TransparentItemsDoNotDrawTheTopLeftColour) {
    const auto& second = Control<CUIImage>("Pictures")->ImageItems()[1];
    EXPECT_TRUE(second->info.transparent);
    const QImage drawn = editor::WithoutTopLeftColour(second->bitmap)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // Both the top-left pixel and (11, 9), the far corner of the 12 by 10 bitmap, come out fully
    // transparent, while (5, 5) keeps its green.
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(11, 9)), 0);
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(0, 128, 0));
}

}  // namespace
}  // namespace quillon::test
