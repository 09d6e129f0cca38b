/*
 * Wraps a QCheckBox as a bound control. Its first state comes from the element's Value attribute.
 * A click stores the state and validates. The check and uncheck actions set the box and store it
 * without Validate.
 */
#include "gui/editor/controls/UICheck.h"

#include <QCheckBox>

#include "armat/VariantConvert.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

void CUICheck::Create(const pugi::xml_node& element, CUIPage& page) {
    initialState =
        static_cast<int>(armat::ReadDecimal(std::string_view(element.attribute("Value").value())));
    auto* box = new QCheckBox(ToQString(text), &page);
    box->setChecked(initialState != 0);
    box->setFocusPolicy(Qt::StrongFocus);
    AdoptWindow(box, page, "text");
    QObject::connect(box, &QCheckBox::clicked, box, [this] { OnClick(); });
}

bool CUICheck::Checked() const {
    const auto* box = qobject_cast<QCheckBox*>(window_.data());
    return box && box->isChecked();
}

bool CUICheck::SetChecked(bool on) {
    auto* box = qobject_cast<QCheckBox*>(window_.data());
    if (!box || box->isChecked() == on) return false;
    box->setChecked(on);
    return true;
}

armat::Variant CUICheck::GetValue() {
    return armat::Variant::I2(Checked() ? 1 : 0);
}

void CUICheck::SetValue(const armat::Variant& v) {
    value = v;
    armat::Variant on;
    if (armat::FAILED(armat::ChangeType(on, v, armat::VT_BOOL))) return;
    SetChecked(on.boolVal != armat::VARIANT_FALSE);
}

bool CUICheck::EvaluateCondition(const std::string& relation, const std::string& v) {
    // A disabled box meets no condition, not even "!=".
    if (!WindowEnabled()) return false;
    // The state, as 1 or 0, is compared with the decimal value; a checked box against "1" is
    // equal.
    const bool equal = (Checked() ? 1 : 0) == armat::ReadDecimal(v);
    if (relation == "==") return equal;
    if (relation == "!=") return !equal;
    return false;
}

int CUICheck::ApplyAction(const std::string& action) {
    if (action != "check" && action != "uncheck") return CUIControl::ApplyAction(action);
    const bool changed = SetChecked(action == "check");
    // Stored without Validate: an action is not the person's change.
    StoreUserChange(*this, WriteBackRule::Silent);
    // The store runs even when the state did not change; the return tells the engine only whether
    // the box changed.
    return changed;
}

void CUICheck::OnClick() {
    UserChange(*this, WriteBackRule::Validating);
}

}  // namespace quillon::editor
