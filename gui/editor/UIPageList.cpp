/*
 * The page list: a QListWidget whose entries EntryDelegate paints, each with an optional large
 * icon centred near the top and a word-wrapped caption at the bottom. Each entry's height is
 * computed when it is added, from the caption's wrapped height at the list's width at that moment.
 * A change of current row shows the matching page on the editor, and re-selecting the same entry
 * shows it directly. hot_ tracks the entry under the mouse, drawn with a raised edge; only the old
 * and new hot entries are repainted.
 */
#include "gui/editor/UIPageList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "gui/editor/PageFont.h"
#include "gui/editor/UIEditor.h"

namespace quillon::editor {

namespace {

constexpr int kCaptionMargin = 6;  // added to the caption's height
constexpr int kIconGap = 2;        // added with an icon
constexpr int kIconTop = 4;        // icon below the entry's top
constexpr int kCaptionBottom = 2;  // caption's last line above the entry's bottom
constexpr int kCaptionFlags = Qt::AlignHCenter | Qt::TextWordWrap;

int IconSize(const QWidget* w) {
    return w->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, w);
}

// Two-colour edge: sunken (dark top and left) or raised (light top and left).
void DrawEdge(QPainter& p, const QRect& r, bool sunken) {
    const QColor topLeft = sunken ? Qt::black : Qt::white;
    const QColor bottomRight = sunken ? Qt::white : Qt::black;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(CUIPageList& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // Selection is read from the list's current row, not from the option's state.
        const bool selected = list_.currentRow() == index.row();
        const QPalette& pal = list_.palette();
        p->save();
        p->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window));
        if (selected)
            DrawEdge(*p, r, true);
        else if (list_.HotEntry() == index.row())
            DrawEdge(*p, r, false);
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (!icon.isNull()) {
            const int size = IconSize(&list_);
            icon.paint(p, QRect(r.left() + (r.width() - size) / 2, r.top() + kIconTop, size, size));
        }
        const QString caption = index.data(Qt::DisplayRole).toString();
        p->setFont(list_.font());
        const QRect bounds =
            p->fontMetrics().boundingRect(QRect(0, 0, r.width(), 100000), kCaptionFlags, caption);
        // Anchors the caption to the bottom, so its last line ends 2 px above the entry's bottom
        // edge.
        const QRect textRect(r.left(), r.bottom() - kCaptionBottom - bounds.height() + 1, r.width(),
                             bounds.height());
        p->setPen(selected ? QColor(Qt::white) : pal.color(QPalette::WindowText));
        p->drawText(textRect, kCaptionFlags, caption);
        p->restore();
    }

private:
    CUIPageList& list_;
};

}  // namespace

CUIPageList::CUIPageList(CUIEditor& editor, QWidget* parent)
    : QListWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("pageList"));
    setAccessibleName(QStringLiteral("Pages"));
    setFont(PageFont());
    setItemDelegate(new EntryDelegate(*this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(false);
    setMouseTracking(true);
    // Style hover highlighting is off; the hot entry comes from mouseMoveEvent instead, which
    // mouse tracking feeds even without a pressed button.
    viewport()->setAttribute(Qt::WA_Hover, false);
    QPalette pal = palette();
    // The list's base takes the window colour, so unselected entries blend with the page
    // background.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, for example after the list is cleared, shows no page.
        if (row >= 0) editor_.ShowPage(row);
    });
}

int CUIPageList::EntryHeight(const QString& caption, bool hasIcon) const {
    const int clientWidth = width() - 2 * frameWidth();
    const QFontMetrics metrics(font());
    const int captionHeight =
        metrics.boundingRect(QRect(0, 0, clientWidth, 100000), kCaptionFlags, caption).height();
    // Example: a two-line caption of 13 px lines gives 26 + 6 = 32; with a 32 px icon it becomes
    // 32 + 32 + 2 = 66.
    return captionHeight + kCaptionMargin + (hasIcon ? IconSize(this) + kIconGap : 0);
}

void CUIPageList::AddPage(const QString& caption, const QIcon& icon) {
    auto* item = new QListWidgetItem(icon, caption);
    // The width is fixed at this moment, so a later resize does not recompute the entry's size.
    item->setSizeHint(QSize(width() - 2 * frameWidth(), EntryHeight(caption, !icon.isNull())));
    addItem(item);
}

void CUIPageList::Select(int index) {
    if (index == currentRow()) {
        // setCurrentRow on the current row emits no currentRowChanged, so the page is shown here
        // directly.
        editor_.ShowPage(index);  // the same entry again keeps its page shown
        return;
    }
    setCurrentRow(index);
}

void CUIPageList::SelectSilently(int index) {
    // Blocks currentRowChanged, so ShowPage does not run while the form is being built.
    const QSignalBlocker block(this);
    setCurrentRow(index);
}

void CUIPageList::Repaint(const QRegion& region) {
    // Repaints immediately rather than scheduling an update.
    if (!region.isEmpty()) viewport()->repaint(region);
}

void CUIPageList::mouseMoveEvent(QMouseEvent* e) {
    const int row = indexAt(e->position().toPoint()).row();
    // Moving within the same entry or over empty space changes nothing, and hot_ keeps its entry.
    if (row >= 0 && row != hot_) {
        QRegion region;
        if (hot_ >= 0) region += visualRect(model()->index(hot_, 0));
        region += visualRect(model()->index(row, 0));
        hot_ = row;
        Repaint(region);
    }
    QListWidget::mouseMoveEvent(e);
}

void CUIPageList::leaveEvent(QEvent* e) {
    if (hot_ >= 0) {
        const QRect old = visualRect(model()->index(hot_, 0));
        hot_ = -1;
        Repaint(old);
    }
    QListWidget::leaveEvent(e);
}

void CUIPageList::mousePressEvent(QMouseEvent* e) {
    const int row = indexAt(e->position().toPoint()).row();
    // A click on the entry that is already current emits no row change, so its page is re-shown
    // here.
    if (row >= 0 && row == currentRow()) editor_.ShowPage(row);
    QListWidget::mousePressEvent(e);
}

}  // namespace quillon::editor
