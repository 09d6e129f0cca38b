/*
 * Builds one label on the page for each image item, loads its bitmap through the host, and shows
 * only the labels of selected items. Create takes the items from the Image children, or, when
 * there are none, makes a single item from the control's own name, text, id and rect. It sizes
 * each label to its bitmap and selects the first item when none is selected, so something is shown
 * at the start. ShowSelected keeps the labels' visibility in line with the selected flags. The
 * selItem action rewrites those flags, hide acts on every label, and show brings back the
 * selected-only view.
 */
#include "gui/editor/controls/UIImage.h"

#include <QBitmap>
#include <QImage>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "gui/editor/ControlHost.h"
#include "gui/editor/UIPage.h"

namespace quillon::editor {

// A null pixmap comes back unchanged, since it has no pixel (0, 0) to read. Otherwise every pixel
// of the top-left pixel's colour becomes transparent, not just the corner.
QPixmap WithoutTopLeftColour(const QPixmap& bitmap) {
    if (bitmap.isNull()) return bitmap;
    const QImage image = bitmap.toImage();
    QPixmap out = bitmap;
    out.setMask(QBitmap::fromPixmap(bitmap.createMaskFromColor(image.pixelColor(0, 0))));
    return out;
}

CUIImage::~CUIImage() {
    for (const auto& item : items_)
        delete item->info.window;
}

void CUIImage::Create(const pugi::xml_node& element, CUIPage& page) {
    std::vector<CUIItemInfo> infos = ReadItems(element, "Image");
    // Without Image children the control stands for its only item.
    if (infos.empty()) {
        CUIItemInfo self;
        self.name = name;
        self.text = text;
        self.id = imageId;
        self.rect = rect;
        infos.push_back(std::move(self));
    }
    bool anySelected = false;
    for (CUIItemInfo& info : infos) {
        auto item = std::make_unique<CUIImageItem>(std::move(info));
        CUIItemInfo& i = item->info;
        // An item with zero width or height takes the control's rect; for example, W="0" gives
        // left == right.
        if (i.rect.right == i.rect.left || i.rect.bottom == i.rect.top) i.rect = rect;
        // Without a host the bitmap stays null, so the label is empty and keeps the rect read from
        // the XML.
        if (Host()) {
            const auto id = static_cast<int>(armat::ReadDecimal(std::string_view(i.id)));
            item->bitmap = Host()->Bitmap(id);
        }
        // A loaded bitmap sets the size and keeps only the rect's top-left corner: at left 10, a
        // 32-pixel-wide bitmap gives right 42.
        if (!item->bitmap.isNull()) {
            i.rect.right = i.rect.left + item->bitmap.width();
            i.rect.bottom = i.rect.top + item->bitmap.height();
        }
        auto* label = new QLabel(&page);
        // A transparent item is masked and aligned to the top left; the others are centred within
        // the label.
        if (i.transparent) {
            label->setPixmap(WithoutTopLeftColour(item->bitmap));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        } else {
            label->setPixmap(item->bitmap);
            label->setAlignment(Qt::AlignCenter);
        }
        label->setGeometry(i.rect.left, i.rect.top, i.rect.right - i.rect.left,
                           i.rect.bottom - i.rect.top);
        NameWindow(label, *this, ToQString(i.name));
        label->setAccessibleName(ToQString(i.text.empty() ? i.name : i.text));
        label->setToolTip(ToQString(i.text));
        i.window = label;
        anySelected = anySelected || i.selected != 0;
        items_.push_back(std::move(item));
    }
    // At least one item starts out shown.
    if (!anySelected && !items_.empty()) items_.front()->info.selected = 1;
    ShowSelected();
}

void CUIImage::ShowSelected() {
    for (const auto& item : items_)
        if (item->info.window) item->info.window->setVisible(item->info.selected != 0);
}

int CUIImage::ApplyAction(const std::string& action) {
    const ItemAction a = ParseItemAction(action);
    // Selects every item with that name, so duplicates are all shown. It returns 1 when any item
    // matched; an unknown name deselects everything, hides every label and returns 0.
    if (a.verb == "selItem") {
        bool found = false;
        for (const auto& item : items_) {
            const bool chosen = item->info.name == a.item;
            item->info.selected = chosen ? 1 : 0;
            found = found || chosen;
        }
        ShowSelected();
        return found;
    }
    // Hide acts on all labels and ORs their results; show ignores any earlier hide and shows the
    // selected labels only.
    if (action == "hide") {
        int result = 0;
        for (const auto& item : items_)
            result |= item->info.ApplyAction("hide");
        return result;
    }
    if (action == "show") {
        ShowSelected();
        return 1;
    }
    return 0;
}

// Selected items are listed with a leading "*".
QStringList CUIImage::Items() const {
    QStringList out;
    for (const auto& item : items_)
        out << (item->info.selected != 0 ? QStringLiteral("*") : QString()) +
                   ToQString(item->info.name);
    return out;
}

// There is a single dump line: enabled when any label is enabled, visible when any label is not
// hidden.
std::vector<DumpLine> CUIImage::DumpLines() {
    const ItemWindowsState state = StateOfItemWindows(items_);
    return {MakeDumpLine(state.enabled, state.visible)};
}

}  // namespace quillon::editor
