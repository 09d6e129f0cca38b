/*
 * A page widget drawn in the page font over a filled background, owning its controls in adoption
 * order; DeleteControls empties the name map before freeing the controls.
 */
#include "gui/editor/UIPage.h"

#include "gui/editor/PageFont.h"

namespace quillon::editor {

CUIPage::CUIPage(QWidget* parent) : QWidget(parent) {
    setFont(PageFont());
    setAutoFillBackground(true);
}

CUIPage::~CUIPage() {
    DeleteControls();
}

CUIControl* CUIPage::Adopt(std::unique_ptr<CUIControl> control) {
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

void CUIPage::DeleteControls() {
    map.Clear();
    controls_.clear();
}

}  // namespace quillon::editor
