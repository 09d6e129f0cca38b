/*
 * Builds the line edit from its element, masking the text when password is "true" and capping its
 * length when the length is positive. Typed edits and text set by the program both end in
 * OnTextChange.
 */
#include "gui/editor/controls/UIEdit.h"

#include <QLineEdit>

#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

void CUIEdit::Create(const pugi::xml_node& element, CUIPage& page) {
    const bool password = std::string(element.attribute("password").value()) == "true";
    kind = password ? kKindPassword : kKindEdit;
    auto* edit = new QLineEdit(ToQString(text), &page);
    if (password) edit->setEchoMode(QLineEdit::Password);
    if (length > 0) edit->setMaxLength(length);
    edit->setFocusPolicy(Qt::StrongFocus);
    AdoptWindow(edit, page, "text");
    // textEdited fires only for user edits, so text set by the program reaches OnTextChange
    // through SetWindowText instead.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { OnTextChange(); });
}

bool CUIEdit::SetWindowText(const QString& text) {
    // An unchanged text returns false here and starts no write-back.
    if (!CUIControl::SetWindowText(text)) return false;
    OnTextChange();  // a text set by the program is a text change like a typed one
    return true;
}

void CUIEdit::OnTextChange() {
    UserChange(*this, WriteBackRule::Edit);
}

}  // namespace quillon::editor
