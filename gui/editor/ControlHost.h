// What a control asks of the editor that holds it. The editor implements it; the control kinds
// see nothing else of the editor.
#pragma once

#include <string>

#include <QPixmap>
#include <QUrl>

#include "armat/Armature.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

class CUIElement;

class IControlHost {
public:
    // The ticket record's component; null when the editor has none.
    virtual armat::IArmature* Component() const = 0;
    // The control registered under name, the active page first, then every page; or null.
    virtual CUIElement* FindControl(const std::string& name) const = 0;
    // The model's bitmap of resource id; null when there is none.
    virtual QPixmap Bitmap(int id) const = 0;
    // Opens a link target through the editor's services.
    virtual void OpenUrl(const QUrl& url) = 0;
    // The end of every person's change of control, once its write is done: the modified flag
    // and the constraint run, as FollowUpOf(rule, outcome) says.
    virtual void UserChanged(CUIElement& control, WriteBackRule rule, WriteBackOutcome outcome) = 0;

protected:
    ~IControlHost() = default;
};

}  // namespace quillon::editor
