/*
 * Holds the shared plumbing of the Qt controls: text conversions, window naming, the enable/show
 * actions and the dump line. A control gets its window through AdoptWindow, which also looks up
 * the property that holds the window's text. Reads, writes, GetValue, SetValue and setText all go
 * through that property. The control owns the window and deletes it when destroyed.
 */
#include "gui/editor/controls/UIControl.h"

#include "armat/VariantConvert.h"
#include "gui/editor/AccessibleName.h"
#include "gui/editor/ControlHost.h"
#include "gui/editor/FormDump.h"
#include "gui/editor/UIPage.h"

namespace quillon::editor {

QString ToQString(const std::string& s) {
    // The explicit size keeps the whole string, including any embedded NUL characters, rather than
    // stopping at the first one.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToStd(const QString& s) {
    return s.toStdString();
}

QString VariantText(const armat::Variant& v) {
    std::string text;
    // An empty variant or one that fails conversion yields an empty QString rather than an error.
    if (v.vt == armat::VT_EMPTY || armat::FAILED(armat::VariantToUtf8(v, &text))) return {};
    return ToQString(text);
}

void NameWindow(QWidget* w, const CUIControl& control, const QString& role) {
    const QString className = QString::fromLatin1(control.ClassName());
    QString name = control.name.empty() ? className : ToQString(control.name);
    // For example, a control named "total" with role "spin" is named "total.spin"; an unnamed one
    // takes its class name, as in "CUIList.spin".
    if (!role.isEmpty()) name += QLatin1Char('.') + role;
    w->setObjectName(name);
    const QString spoken =
        AccessibleNameOf({QString(), control.Caption(), control.linkKey, control.name});
    w->setAccessibleName(spoken.isEmpty() ? className : spoken);
}

bool EnabledEqualsNonZero(bool enabled, const std::string& relation, const std::string& value) {
    // For example, "==" with "3" gives true and with "0" gives false; any relation other than "=="
    // always gives false.
    return enabled && relation == "==" && armat::ReadDecimal(value) != 0;
}

CUIControl::~CUIControl() {
    // window_ is a QPointer, so it is null once the page has destroyed the widget, and deleting
    // null does nothing.
    delete window_;
}

std::vector<QWidget*> CUIControl::NamedWindows() const {
    if (!window_) return {};
    return {window_};
}

void CUIControl::TakeLabel(QLabel& label) {
    const std::vector<QWidget*> windows = NamedWindows();
    // A control with a caption keeps its own accessible name, and the label is not made its buddy.
    if (windows.empty() || !Caption().isEmpty()) return;
    const QString spoken = AccessibleNameOf({label.text(), {}, linkKey, name});
    if (spoken.isEmpty()) return;
    for (QWidget* w : windows)
        w->setAccessibleName(spoken);
    label.setBuddy(windows.front());
}

void CUIControl::AdoptWindow(QWidget* w, CUIPage& page, const char* textProperty) {
    window_ = w;
    // The property is found by name on the widget's own class, for example "text" for a line edit.
    textProperty_ = w->metaObject()->property(w->metaObject()->indexOfProperty(textProperty));
    if (w->parentWidget() != &page) w->setParent(&page);  // the page font is inherited
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    NameWindow(w, *this);
    // A child of a page not yet shown is shown with it; showing it now would polish it early.
    if (w->isHidden()) w->show();
}

QString CUIControl::ReadWindowText() const {
    return window_ ? textProperty_.read(window_).toString() : QString();
}

bool CUIControl::SetWindowText(const QString& text) {
    // Comparing first means an unchanged text writes nothing and returns false, so overrides such
    // as CUIEdit start no user change for it.
    if (!window_ || ReadWindowText() == text) return false;
    textProperty_.write(window_, text);
    return true;
}

std::string CUIControl::WindowText() const {
    return ToStd(ReadWindowText());
}

bool CUIControl::WindowEnabled() const {
    return window_ && !window_->testAttribute(Qt::WA_Disabled);
}

armat::Variant CUIControl::GetValue() {
    if (!window_) return {};
    // The value is always a string variant of the window text, whatever the kind of control.
    return armat::Variant::Str(ReadWindowText().toStdU16String());
}

void CUIControl::SetValue(const armat::Variant& v) {
    SetWindowText(VariantText(v));
}

QString CUIControl::SetTextSource(const std::string& action) const {
    // For example, "setText total" gives the window text of the control named "total", else the
    // literal "total". Without a blank, npos + 1 is 0, so the whole action is taken as the source.
    const std::string source = action.substr(action.find(' ') + 1);
    if (host_)
        if (CUIElement* named = host_->FindControl(source)) return ToQString(named->WindowText());
    return ToQString(source);
}

int ApplyWindowAction(QWidget* w, const std::string& action) {
    if (!w) return 0;
    const bool disabled = w->testAttribute(Qt::WA_Disabled);
    if (action == "enable") {
        w->setEnabled(true);
        // Returns 1 only when the window was disabled before, so repeating an action reports no
        // change.
        return disabled;
    }
    if (action == "disable") {
        w->setEnabled(false);
        return !disabled;
    }
    if (action == "show") {
        const bool hidden = w->isHidden();
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        return hidden;
    }
    if (action == "hide") {
        const bool hidden = w->isHidden();
        w->hide();
        return !hidden;
    }
    return 0;
}

int CUIControl::ApplyAction(const std::string& action) {
    if (!window_) return 0;
    // The rfind with position 0 tests for the "setText " prefix only.
    if (action.rfind("setText ", 0) == 0) return SetWindowText(SetTextSource(action));
    return ApplyWindowAction(window_, action);
}

DumpLine CUIControl::MakeDumpLine(bool enabled, bool visible) {
    QStringList items;
    for (const QString& item : Items())
        items << EscapeDumpText(item);
    return {ToQString(name),
            kind,
            QString::fromLatin1(ClassName()),
            rect,
            enabled,
            visible,
            EscapeDumpText(VariantText(GetValue())),
            items.join(QLatin1Char('|'))};
}

std::vector<DumpLine> CUIControl::DumpLines() {
    if (!window_) return {};  // groups: a name for actions, not a control on the page
    return {MakeDumpLine(!window_->testAttribute(Qt::WA_Disabled), !window_->isHidden())};
}

}  // namespace quillon::editor
