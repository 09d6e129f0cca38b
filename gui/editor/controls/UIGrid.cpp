/*
 * Builds a table grid bound to a structure in the record, with one column per Column element and
 * one data row per record row. Rows are numbered from 1 for the first data row, and Cell maps row
 * r to table row r - 1, leaving row 0 for the title row. A user edit passes through CellDelegate
 * to itemChanged and then OnCellChanged, which writes the cell's value into the record field and
 * reports the user change. Writes made by the program run under a QSignalBlocker, so they never
 * come back as user edits. List columns keep their offered texts on each cell under kOptionsRole,
 * and actions add, remove or set them.
 */
#include "gui/editor/controls/UIGrid.h"

#include <algorithm>
#include <cstring>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "gui/editor/ControlHost.h"
#include "gui/editor/FormDump.h"
#include "gui/editor/PageFont.h"
#include "gui/editor/UIPage.h"

namespace quillon::editor {

namespace {

// Record rows are addressed with 16 bits.
constexpr int kMaxDataRows = 65536;

std::int64_t Decimal(const char* text) {
    return armat::ReadDecimal(std::string_view(text));
}

// Any other type, a missing one included, makes a number column.
CellType TypeOf(std::string_view type) {
    if (type == "BOOL") return CellType::Bool;
    if (type == "LIST") return CellType::List;
    if (type == "STRING") return CellType::String;
    return CellType::Number;
}

// The decimal packs red in the low byte, then green, then blue: 255 is pure red and 65280 pure
// green. Any bits above 24 are dropped.
QColor ColourOf(const std::string& decimal) {
    const auto c = static_cast<std::uint32_t>(armat::ReadDecimal(std::string_view(decimal)));
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

bool IsElement(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// The integer of an integer or boolean value; false for other kinds.
bool IntegerOf(const armat::Variant& v, std::int64_t* n) {
    switch (v.vt) {
        case armat::VT_I1:
            *n = v.cVal;
            return true;
        case armat::VT_UI1:
            *n = v.bVal;
            return true;
        case armat::VT_I2:
        // A boolean is read from iVal, so a true value gives -1.
        case armat::VT_BOOL:
            *n = v.iVal;
            return true;
        case armat::VT_UI2:
            *n = v.uiVal;
            return true;
        case armat::VT_I4:
        case armat::VT_INT:
            *n = v.lVal;
            return true;
        case armat::VT_UI4:
        case armat::VT_UINT:
            *n = v.ulVal;
            return true;
        default:
            return false;
    }
}

// The value as text; texts and integers without a detour through UTF-8 (refresh speed).
QString ValueText(const armat::Variant& v) {
    if (v.vt == armat::VT_BSTR) return QString::fromStdU16String(v.bstrVal);
    std::int64_t n = 0;
    // Booleans are excluded here and take the text form that VariantText gives them.
    if (v.vt != armat::VT_BOOL && IntegerOf(v, &n)) return QString::number(n);
    return VariantText(v);
}

// The full integer of a value, as text (a boolean true is -1).
QString NumberText(const armat::Variant& v) {
    std::int64_t n = 0;
    if (IntegerOf(v, &n)) return QString::number(n);
    // A text is read as a decimal, so the result is always an integer text.
    if (v.vt == armat::VT_BSTR) return QString::number(armat::ReadDecimal(v.bstrVal));
    return QString::number(armat::ReadDecimal(VariantText(v).toStdString()));
}

QString TextOf(const CUIItemInfo& item) {
    return ToQString(item.text);
}

}  // namespace

// CellDelegate

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const CUIGridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    // List columns edit through a combo box, which setEditorData fills from the cell's options.
    if (column.type == CellType::List) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cellList"));
        box->setAccessibleName(ToQString(column.title));
        return box;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // While typing, a number cell accepts only an optional minus sign and digits: "-12" is
    // accepted, "1.5" is not.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && column.type == CellType::Number)
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), line));
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->addItems(index.data(kOptionsRole).toStringList());
        // When the cell text is not among the options, findText returns -1 and the box starts with
        // nothing selected.
        box->setCurrentIndex(box->findText(index.data().toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected in the box, the cell keeps its previous text.
        if (box->currentIndex() >= 0) model->setData(index, box->currentText());
        return;
    }
    const CUIGridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Without Min and Max, both read as 0, so minimum >= maximum and the typed text is stored
    // unclamped.
    if (!line || column.type != CellType::Number || column.minimum >= column.maximum) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // For example, with Min 1 and Max 10 a typed "25" is stored as "10".
    const std::int64_t n = std::clamp<std::int64_t>(armat::ReadDecimal(line->text().toStdString()),
                                                    column.minimum, column.maximum);
    model->setData(index, QString::number(n));
}

// CUIGridCtrl

void CUIGridCtrl::ReadColumns(const pugi::xml_node& element) {
    // The Rows attribute holds only when no child of the DataItem matches linkKey.
    rows_ = static_cast<int>(Decimal(element.attribute("Rows").value()));
    // The structure bound to the grid, in the first DataItem of the description.
    const pugi::xml_node dataItem = element.root().select_node("//DataItem").node();
    pugi::xml_node structure;
    for (const pugi::xml_node& child : dataItem.children()) {
        // The loop runs on after a match, so the last child named linkKey wins.
        if ((IsElement(child, "Field") || IsElement(child, "Structure")) &&
            linkKey == child.attribute("name").value()) {
            // Every record row is a data row under the title row; the record gives a
            // structure without a count one row.
            const std::int64_t count = Decimal(child.attribute("count").value());
            // For example, count 10 gives rows_ 11 (the title row plus 10 data rows), and a
            // missing count gives 2.
            rows_ = static_cast<int>(std::clamp<std::int64_t>(count, 1, kMaxDataRows)) + 1;
            structure = child;
        }
    }
    // This bounds a row count taken from the Rows attribute to the same range.
    rows_ = std::clamp(rows_, 0, kMaxDataRows + 1);
    std::vector<pugi::xml_node> fields;
    for (const pugi::xml_node& f : structure.children())
        if (IsElement(f, "Field")) fields.push_back(f);
    for (const pugi::xml_node& c : element.children("Column")) {
        CUIGridColumn column;
        column.name = c.attribute("Name").value();
        column.title = c.attribute("Title").value();
        column.value = c.attribute("Value").value();
        column.width = static_cast<int>(Decimal(c.attribute("Width").value()));
        column.backgroundColour = c.attribute("BkColor").value();
        column.textColour = c.attribute("TextColor").value();
        column.minimum = static_cast<int>(Decimal(c.attribute("Min").value()));
        column.maximum = static_cast<int>(Decimal(c.attribute("Max").value()));
        column.type = TypeOf(c.attribute("Type").value());
        // Columns bind to the structure's fields by position: column i takes the i-th Field, and
        // columns past the last field get an empty fieldName.
        if (columns_.size() < fields.size())
            column.fieldName = fields[columns_.size()].attribute("name").value();
        column.items = ReadItems(c, "Item");
        for (const CUIItemInfo& item : column.items)
            column.valueTexts << VariantText(item.value);
        columns_.push_back(std::move(column));
    }
}

void CUIGridCtrl::Create(const pugi::xml_node& element, CUIPage& page) {
    ReadColumns(element);
    auto* table =
        new QTableWidget(std::max(rows_ - 1, 0), static_cast<int>(columns_.size()), &page);
    table->setFocusPolicy(Qt::StrongFocus);
    table->verticalHeader()->hide();
    // Rows as high as a line of the page font and its cell margins, like the title row.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(PageFont()).height() + 6);
    table->setItemDelegate(new CellDelegate(columns_, table));
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    AdoptWindow(table, page, "windowTitle");  // a grid shows no text of its own
    QStringList titles;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        titles << ToQString(columns_[i].title);
        // A column without a width keeps the default one rather than vanishing.
        if (columns_[i].width > 0) table->setColumnWidth(static_cast<int>(i), columns_[i].width);
    }
    table->setHorizontalHeaderLabels(titles);
    // Data rows run from 1 to rows_ - 1, which are table rows 0 to rows_ - 2.
    for (int r = 1; r < rows_; ++r)
        for (int i = 0; i < GetColumnCount(); ++i)
            SetUpCell(r, i);
    // The connection comes after the cells are set up; adding 1 to the table row turns it back
    // into the grid's 1-based row.
    QObject::connect(table, &QTableWidget::itemChanged, table, [this](QTableWidgetItem* item) {
        OnCellChanged(item->row() + 1, item->column());
    });
}

void CUIGridCtrl::SetUpCell(int row, int i) {
    const CUIGridColumn& column = columns_[static_cast<std::size_t>(i)];
    auto* cell = new QTableWidgetItem();
    if (!column.backgroundColour.empty()) cell->setBackground(ColourOf(column.backgroundColour));
    if (!column.textColour.empty()) cell->setForeground(ColourOf(column.textColour));
    const QString initial = ToQString(column.value);
    switch (column.type) {
        case CellType::Bool:
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Bool cells are checkable rather than text-editable; a column Value of "true" starts
            // them checked.
            cell->setCheckState(column.value == "true" ? Qt::Checked : Qt::Unchecked);
            break;
        case CellType::List: {
            QStringList options;
            QString text;
            for (const CUIItemInfo& item : column.items) {
                options << TextOf(item);
                // The shown text is the first item whose value text equals the column's Value;
                // with no match the cell starts empty.
                if (text.isEmpty() && VariantText(item.value) == initial) text = TextOf(item);
            }
            cell->setData(kOptionsRole, options);
            cell->setText(text);
            break;
        }
        default:
            cell->setText(initial);
            break;
    }
    // The blocker stops setItem from emitting itemChanged, so building the cells writes nothing to
    // the record.
    const QSignalBlocker block(Table());
    Table()->setItem(row - 1, i, cell);
}

QTableWidgetItem* CUIGridCtrl::Cell(int row, int column) const {
    // Row 0, the title row, maps to table row -1, for which item returns null.
    return Table() ? Table()->item(row - 1, column) : nullptr;
}

QString CUIGridCtrl::CellText(int row, int column) const {
    const QTableWidgetItem* cell = Cell(row, column);
    return cell ? cell->text() : QString();
}

void CUIGridCtrl::SetCellText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = Cell(row, column);
    if (!cell) return;
    const QSignalBlocker block(Table());
    cell->setText(text);
}

std::string CUIGridCtrl::GetColumnFieldName(int column) {
    if (column < 0 || column >= GetColumnCount()) return {};
    // For example, linkKey "lines" and field "qty" give "lines.qty".
    return linkKey + "." + columns_[static_cast<std::size_t>(column)].fieldName;
}

armat::Variant CUIGridCtrl::GetCellValue(int row, int column) {
    const QTableWidgetItem* cell = Cell(row, column);
    if (!cell || column < 0 || column >= GetColumnCount()) return {};
    const CUIGridColumn& c = columns_[static_cast<std::size_t>(column)];
    // 1 or 0 as check boxes give it: a boolean true is -1, 255 in a byte-wide row mark.
    if (c.type == CellType::Bool) return armat::Variant::I2(cell->checkState() == Qt::Checked);
    if (c.type == CellType::List) {
        // A list cell's value is the first item whose text matches; with no match it is an empty
        // variant.
        for (const CUIItemInfo& item : c.items)
            if (TextOf(item) == cell->text()) return item.value;
        return {};
    }
    return armat::Variant::Str(cell->text().toStdU16String());
}

void CUIGridCtrl::SetCellValue(int row, int column, const armat::Variant& v) {
    QTableWidgetItem* cell = Cell(row, column);
    if (!cell || column < 0 || column >= GetColumnCount()) return;
    const CUIGridColumn& c = columns_[static_cast<std::size_t>(column)];
    // Held for the whole switch, so values written by the program never reach OnCellChanged.
    const QSignalBlocker block(Table());
    switch (c.type) {
        case CellType::Bool: {
            // A boolean false reads as "False", still a zero.
            const bool on =
                v.vt == armat::VT_BOOL ? v.boolVal != 0 : ValueText(v) != QLatin1String("0");
            cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            break;
        }
        case CellType::List: {
            const QString text = ValueText(v);
            for (std::size_t k = 0; k < c.items.size(); ++k)
                if (c.valueTexts[k] == text) cell->setText(TextOf(c.items[k]));
            break;
        }
        case CellType::String:
            cell->setText(ValueText(v));
            break;
        case CellType::Number:
            cell->setText(NumberText(v));
            break;
    }
}

void CUIGridCtrl::OnCellChanged(int row, int column) {
    if (!Host()) return;
    // When the first column is bound to "linemark", editing any other column checks that row's
    // mark. The blocker keeps the mark change from starting a write of its own.
    if (!columns_.empty() && columns_.front().fieldName == "linemark" && column > 0) {
        if (QTableWidgetItem* mark = Cell(row, 0)) {
            const QSignalBlocker block(Table());
            mark->setCheckState(Qt::Checked);
        }
    }
    const armat::Bstr field(GetColumnFieldName(column));
    // Row 1 is record row 0; at most 65536 data rows keep the index within 16 bits.
    const auto recordRow = static_cast<std::uint16_t>(row - 1);
    armat::IArmature* component = Host()->Component();
    // With no component, or when put_FieldValue fails, the change is reported as Failed.
    const bool written = component && armat::SUCCEEDED(component->put_FieldValue(
                                          field, recordRow, GetCellValue(row, column)));
    Host()->UserChanged(*this, WriteBackRule::Cell,
                        written ? WriteBackOutcome::Changed : WriteBackOutcome::Failed);
}

QStringList CUIGridCtrl::Options(int column) const {
    // Row 1 stands for the whole column because SetOptions gives every row the same list; with no
    // data rows the result is empty.
    const QTableWidgetItem* cell = Cell(1, column);
    return cell ? cell->data(kOptionsRole).toStringList() : QStringList();
}

int CUIGridCtrl::SetOptions(int column, const QStringList& options, const QString& removed) {
    const QSignalBlocker block(Table());
    const QVariant list(options);
    const QString first = options.isEmpty() ? QString() : options.front();
    for (int r = 1; r < rows_; ++r) {
        QTableWidgetItem* cell = Cell(r, column);
        if (!cell) continue;
        // addItem passes a null removed and replaces no text. delItem gives cells that showed the
        // removed text the first remaining option, or empty when none remains.
        if (!removed.isNull() && cell->text() == removed) cell->setText(first);
        cell->setData(kOptionsRole, list);
    }
    // Always reports a change, even for a grid without data rows.
    return 1;
}

int CUIGridCtrl::ApplyAction(const std::string& action) {
    // Only show and hide reach the window; "enable" and "disable" contain no blank and return 0
    // below. Other actions name a column by its Name before the first blank.
    if (action == "show" || action == "hide") return ApplyWindowAction(window_, action);
    const std::size_t blank = action.find(' ');
    if (blank == std::string::npos) return 0;
    const std::string columnName = action.substr(0, blank);
    int column = -1;
    for (std::size_t i = 0; i < columns_.size() && column < 0; ++i)
        if (columns_[i].name == columnName) column = static_cast<int>(i);
    if (column < 0) return 0;
    const CUIGridColumn& c = columns_[static_cast<std::size_t>(column)];
    const ItemAction a = ParseItemAction(action.substr(blank + 1));
    if (a.verb.empty() || c.type != CellType::List) return 0;
    const int item = FindItem(c.items, a.item);
    if (item < 0) return 0;
    const QString text = TextOf(c.items[static_cast<std::size_t>(item)]);
    QStringList options = Options(column);
    if (a.verb == "addItem") {
        // An item with empty text, or one that is already offered, is not added again.
        if (text.isEmpty() || options.contains(text)) return 0;
        // After the nearest earlier item that is offered, as lists insert.
        qsizetype at = 0;
        // For example, with items A, B and C and options [A, C], adding B finds A at 0 and inserts
        // at 1, giving [A, B, C]. With no earlier item offered, the new one goes to the front.
        for (int earlier = item - 1; earlier >= 0; --earlier) {
            const qsizetype p = options.indexOf(TextOf(c.items[static_cast<std::size_t>(earlier)]));
            if (p >= 0) {
                at = p + 1;
                break;
            }
        }
        options.insert(at, text);
        return SetOptions(column, options, QString());
    }
    if (a.verb == "delItem") {
        // Removing an item that is not offered changes nothing and returns 0.
        if (!options.removeOne(text)) return 0;
        return SetOptions(column, options, text);
    }
    // Any other verb puts the item's text into every data row of the column.
    for (int r = 1; r < rows_; ++r)
        SetCellText(r, column, text);
    return 1;
}

std::vector<DumpLine> CUIGridCtrl::DumpLines() {
    std::vector<DumpLine> lines;
    if (!window_) return lines;
    const bool enabled = !window_->testAttribute(Qt::WA_Disabled);
    const bool visible = !window_->isHidden();
    DumpLine grid = MakeDumpLine(enabled, visible);
    QStringList lists;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (columns_[static_cast<std::size_t>(i)].type != CellType::List) continue;
        QStringList options;
        for (const QString& o : Options(i))
            options << EscapeDumpText(o);
        lists << ToQString(columns_[static_cast<std::size_t>(i)].name) + QLatin1Char('=') +
                     options.join(QLatin1Char('|'));
    }
    // The grid's own line lists each list column as "name=opt|opt", with columns separated by ";".
    grid.items = lists.join(QLatin1Char(';'));
    lines.push_back(grid);
    for (int r = 1; r < rows_; ++r) {
        QStringList cells;
        for (int i = 0; i < GetColumnCount(); ++i) {
            const QTableWidgetItem* cell = Cell(r, i);
            if (columns_[static_cast<std::size_t>(i)].type == CellType::Bool)
                cells << (cell && cell->checkState() == Qt::Checked ? QStringLiteral("1")
                                                                    : QStringLiteral("0"));
            else
                cells << EscapeDumpText(CellText(r, i));
        }
        DumpLine row = grid;
        // Row lines count from 0, so row 1 dumps as, for example, "lines[0]", matching its record
        // row.
        row.name = ToQString(name) + QStringLiteral("[%1]").arg(r - 1);
        row.value = cells.join(QLatin1Char('|'));
        // Row lines are copies of the grid line, so the column lists are cleared from them.
        row.items.clear();
        lines.push_back(row);
    }
    return lines;
}

}  // namespace quillon::editor
