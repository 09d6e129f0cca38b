// Grids: rows from the structure's count, cells to and from the record, the user's changes with
// the row mark, and the column actions.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "ItemsFixture.h"
#include "gui/editor/controls/UIGrid.h"
#include "gui_editor/TraceCapture.h"

namespace quillon::test {
namespace {

using editor::CUIGridCtrl;

class Grid : public ItemsFixture {
public:
    // Looks up the TrayGrid control and its table; the asserts end the test at once if either is
    // missing.
    void SetUp() override {
        ItemsFixture::SetUp();
        grid = Control<CUIGridCtrl>("TrayGrid");
        ASSERT_NE(grid, nullptr);
        table = qobject_cast<QTableWidget*>(grid->Window());
        ASSERT_NE(table, nullptr);
    }
    // Rows are counted as the grid counts them, with row 0 the title, so the table row is row - 1:
    // grid row 1 is table row 0.
    QString Text(int row, int column) { return table->item(row - 1, column)->text(); }
    bool Checked(int row, int column) {
        return table->item(row - 1, column)->checkState() == Qt::Checked;
    }
    // Joins the cells of grid rows 1 up to GetRowCount() - 1; with a count of 4 that is rows 1, 2
    // and 3.
    QString Column(int column) {
        QStringList texts;
        for (int r = 1; r < grid->GetRowCount(); ++r)
            texts << Text(r, column);
        return texts.join('|');
    }

    CUIGridCtrl* grid = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(Grid, EveryRecordRowIsShownAndRefreshed) {
    // count 3: the title row and three data rows showing record rows 0 .. 2.
    EXPECT_EQ(grid->GetRowCount(), 4);
    // The table holds only the data rows; its headers carry the titles.
    EXPECT_EQ(table->rowCount(), 3);
    // Column 0 is the row mark, bound to Trays.linemark, and column 4 the Two-sided check column,
    // bound to Trays.Duplex.
    EXPECT_EQ(grid->GetColumnCount(), 5);
    EXPECT_EQ(grid->GetColumnFieldName(2), "Trays.Media");
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Two-sided");
    EXPECT_EQ(table->columnWidth(1), 60);
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(table->item(0, 1)->background().color(), QColor(255, 255, 255));

    // Record rows 0 .. 2 fill grid rows 1 .. 3, so record row 2's Name shows in grid row 3.
    SetRow("Trays.Name", 2, armat::Variant::Str(u"Last"));
    SetRow("Trays.linemark", 1, armat::Variant::UI1(1));
    SetRow("Trays.Duplex", 0, armat::Variant::Bool(true));
    SetRow("Trays.Media", 1, armat::Variant::Str(u"card"));
    SetRow("Trays.Media", 2, armat::Variant::Str(u"vellum"));
    ASSERT_TRUE(editor->RefreshFromRecord());
    EXPECT_EQ(Column(1), "T|T|Last");
    EXPECT_FALSE(Checked(1, 0));
    EXPECT_TRUE(Checked(2, 0));
    EXPECT_TRUE(Checked(1, 4));
    EXPECT_FALSE(Checked(2, 4)) << "a boolean false is a zero";
    // The record holds the item value "card" while the cell shows the item text "Card".
    EXPECT_EQ(Column(2), "Plain|Card|Plain") << "a value no item stands for keeps the cell";
    EXPECT_EQ(Column(3), "70000|70000|70000") << "numbers keep their full value";
    // The check column reads back as 1 and 0.
    EXPECT_EQ(editor::VariantText(grid->GetCellValue(1, 4)), "1");
    EXPECT_EQ(editor::VariantText(grid->GetCellValue(2, 4)), "0");
}

TEST_F(Grid, CommitWritesEveryCell) {
    // Signals are blocked so the edits bypass the user-change path; only the commit below stores
    // them.
    table->blockSignals(true);
    table->item(2, 1)->setText("Third");
    table->item(0, 2)->setText("Matt");
    table->item(1, 2)->setText("Unknown");
    table->item(2, 3)->setText("123456");
    table->item(2, 0)->setCheckState(Qt::Checked);
    table->blockSignals(false);
    EXPECT_EQ(grid->GetCellValue(2, 2).vt, armat::VT_EMPTY) << "text of no item";
    editor->CommitToRecord();
    EXPECT_EQ(Row("Trays.Name", 2), "Third");
    // The cell's item text Matt is stored as the item's value, matt.
    EXPECT_EQ(Row("Trays.Media", 0), "matt");
    // Row 0's Sheets stays 70000, while row 2's typed number is stored whole.
    EXPECT_EQ(Row("Trays.Sheets", 0), "70000");
    EXPECT_EQ(Row("Trays.Sheets", 2), "123456");
    // The mark checked by hand in row 2 is stored, and row 0's unchecked mark is stored as 0.
    EXPECT_EQ(Row("Trays.linemark", 2), "1");
    EXPECT_EQ(Row("Trays.linemark", 0), "0");
    // The untouched Duplex cell of row 0 stays 0.
    EXPECT_EQ(Row("Trays.Duplex", 0), "0");
}

TEST_F(Grid, UserChangeChecksTheRowMarkAndWritesTheCell) {
    TraceCapture trace;
    // With signals on, the change checks only its own row's mark (table row 1, grid row 2) and
    // writes the cell at once, with no Validate and no constraint run.
    table->item(1, 1)->setText("Edited");  // as the cell editor commits it
    EXPECT_TRUE(Checked(2, 0));
    EXPECT_FALSE(Checked(1, 0));
    EXPECT_EQ(Row("Trays.Name", 1), "Edited");
    EXPECT_EQ(Row("Trays.linemark", 1), "0") << "the mark is written at the next commit";
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(validated.empty());
    EXPECT_TRUE(TraceCapture::lines().empty());
    // The commit is what stores the mark.
    editor->CommitToRecord();
    EXPECT_EQ(Row("Trays.linemark", 1), "1");

    // A change to the mark cell itself is written at once, unlike a mark set by an edit.
    table->item(0, 0)->setCheckState(Qt::Checked);  // a click on the mark itself
    EXPECT_EQ(Row("Trays.linemark", 0), "1");
}

TEST_F(Grid, ColumnActions) {
    struct Case {
        const char* action;
        int result;
        const char* options;  // of the Media column afterwards
        const char* cells;
    };
    // Each case builds on the one before. Adding a present item returns 0. Removing the item the
    // cells show moves them to the first remaining option. An item added back takes its declared
    // place: Plain at the top, Matt between Glossy and Card. Actions that name an unknown item, a
    // column without items or an unknown column return 0.
    const std::vector<Case> cases = {
        {"Media addItem glossy", 0, "Plain|Glossy|Matt|Card", "Plain|Plain|Plain"},
        {"Media delItem plain", 1, "Glossy|Matt|Card", "Glossy|Glossy|Glossy"},
        {"Media delItem plain", 0, "Glossy|Matt|Card", "Glossy|Glossy|Glossy"},
        {"Media addItem plain", 1, "Plain|Glossy|Matt|Card", "Glossy|Glossy|Glossy"},
        {"Media delItem plain", 1, "Glossy|Matt|Card", "Glossy|Glossy|Glossy"},
        {"Media delItem matt", 1, "Glossy|Card", "Glossy|Glossy|Glossy"},
        {"Media addItem matt", 1, "Glossy|Matt|Card", "Glossy|Glossy|Glossy"},
        {"Media selItem card", 1, "Glossy|Matt|Card", "Card|Card|Card"},
        {"Media delItem card", 1, "Glossy|Matt", "Glossy|Glossy|Glossy"},
        {"Media selItem nobody", 0, "Glossy|Matt", "Glossy|Glossy|Glossy"},
        {"Media enable", 0, "Glossy|Matt", "Glossy|Glossy|Glossy"},
        {"Name addItem plain", 0, "Glossy|Matt", "Glossy|Glossy|Glossy"},
        {"Nobody selItem card", 0, "Glossy|Matt", "Glossy|Glossy|Glossy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(grid->ApplyAction(c.action), c.result);
        EXPECT_EQ(grid->Options(2).join('|').toStdString(), c.options);
        EXPECT_EQ(Column(2).toStdString(), c.cells);
        // Each data cell carries the column's current options under kOptionsRole, so its editor
        // offers the same list.
        for (int r = 1; r < grid->GetRowCount(); ++r)
            EXPECT_EQ(table->item(r - 1, 2)->data(editor::kOptionsRole).toStringList(),
                      grid->Options(2));
    }
    EXPECT_EQ(Row("Trays.Media", 0), "plain") << "actions write nothing";
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(grid->ApplyAction("hide"), 1);
    EXPECT_TRUE(table->isHidden());
    EXPECT_EQ(grid->ApplyAction("show"), 1);
    EXPECT_FALSE(table->isHidden());
    // A grid holds no value, so "==" with 1 fails.
    EXPECT_FALSE(grid->EvaluateCondition("==", "1"));
}

}  // namespace
}  // namespace quillon::test
