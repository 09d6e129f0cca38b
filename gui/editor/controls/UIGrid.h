// Grids: one column per field of a repeated record structure, one row per record row under a
// title row. Cells are check boxes (BOOL), drop-down lists (LIST), texts (STRING) or numbers.
#pragma once

#include <vector>

#include <QStyledItemDelegate>
#include <QTableWidget>

#include "gui/editor/controls/UIControl.h"
#include "gui/editor/controls/UIItemInfo.h"

namespace quillon::editor {

enum class CellType { Bool = 0, List = 1, String = 2, Number = 3 };

struct CUIGridColumn {
    std::vector<CUIItemInfo> items;
    QStringList valueTexts;  // the items' values as texts, in item order
    std::string name;
    CellType type = CellType::Number;
    std::string title;
    std::string value;
    int width = 0;
    std::string backgroundColour;  // decimal, red in the low byte; empty keeps the palette's
    std::string textColour;
    std::string fieldName;
    int minimum = 0;
    int maximum = 0;
};

// The role under which a LIST cell keeps its option list.
inline constexpr int kOptionsRole = Qt::UserRole + 1;

// Edits LIST cells with a drop-down of the cell's options and number cells within the range.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const std::vector<CUIGridColumn>& columns, QObject* parent)
        : QStyledItemDelegate(parent), columns_(columns) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    const std::vector<CUIGridColumn>& columns_;
};

class CUIGridCtrl : public CUIControl {
public:
    const char* ClassName() const override { return "CUIGridCtrl"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    bool EvaluateCondition(const std::string&, const std::string&) override { return false; }
    int ApplyAction(const std::string& action) override;
    armat::Variant GetValue() override { return {}; }
    void SetValue(const armat::Variant&) override {}
    armat::Variant GetCellValue(int row, int column) override;
    void SetCellValue(int row, int column, const armat::Variant& v) override;
    int GetRowCount() override { return rows_; }
    int GetColumnCount() override { return static_cast<int>(columns_.size()); }
    std::string GetColumnFieldName(int column) override;
    std::vector<DumpLine> DumpLines() override;

    // A cell the user changed (row counts the title row).
    void OnCellChanged(int row, int column);
    // The option list of a LIST column (its first data row's), empty without data rows.
    QStringList Options(int column) const;
    const std::vector<CUIGridColumn>& Columns() const { return columns_; }

private:
    QTableWidget* Table() const { return static_cast<QTableWidget*>(window_.data()); }
    QTableWidgetItem* Cell(int row, int column) const;
    void ReadColumns(const pugi::xml_node& element);
    void SetUpCell(int row, int column);
    // Gives every data cell of column the options; cells showing none of them take the first.
    int SetOptions(int column, const QStringList& options, const QString& removed);
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);

    std::vector<CUIGridColumn> columns_;
    int rows_ = 0;  // counts the title row
};

}  // namespace quillon::editor
