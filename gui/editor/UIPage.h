// One page of the form: a child window of the editor holding the controls of one Tab, and the
// map of the names under which they are found.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "gui/editor/constraints/UIPageMap.h"
#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

class CUIPage : public QWidget {
    Q_OBJECT
public:
    explicit CUIPage(QWidget* parent);
    ~CUIPage() override;

    // Takes the control; a control is owned by its page even when a later one took its name.
    CUIControl* Adopt(std::unique_ptr<CUIControl> control);
    // Every control built on the page, in declaration order.
    const std::vector<std::unique_ptr<CUIControl>>& Controls() const { return controls_; }
    // Deletes the controls and empties the map.
    void DeleteControls();

    CUIPageMap map;

private:
    std::vector<std::unique_ptr<CUIControl>> controls_;
};

}  // namespace quillon::editor
