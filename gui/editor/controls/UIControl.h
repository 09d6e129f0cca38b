// The base of the Qt controls: the CUIElement that the engine sees, joined to the control's own
// window on its page. Holds the common actions and the text value of a window.
#pragma once

#include <vector>

#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <pugixml.hpp>

#include "gui/editor/constraints/UIElement.h"

namespace quillon::editor {

class CUIPage;
class IControlHost;

// One line of the form dump; value and items are already escaped, items joined.
struct DumpLine {
    QString name;
    int kind = 0;
    QString className;
    PixelRect rect;
    bool enabled = true;
    bool visible = true;
    QString value;
    QString items;
};

class CUIControl : public CUIElement {
public:
    ~CUIControl() override;

    // Reads the kind's own attributes of element and creates the window(s) on page.
    virtual void Create(const pugi::xml_node& element, CUIPage& page) = 0;

    int ApplyAction(const std::string& action) override;
    armat::Variant GetValue() override;
    void SetValue(const armat::Variant& v) override;
    std::string WindowText() const override;

    // The window that actions and the dump see; null for controls without one.
    QWidget* Window() const { return window_; }
    // The entries the control offers now, for the form dump, the selected one with a leading
    // "*"; none for single-value controls.
    virtual QStringList Items() const { return {}; }
    // The control's lines in the form dump: one for a control with a window, none without.
    virtual std::vector<DumpLine> DumpLines();

    // The text the control shows as its own name (a check box's or a button's); empty for kinds
    // whose text is a value or that have none.
    virtual QString Caption() const { return {}; }
    // label was declared just before the control on its page: a control without a caption of
    // its own is named after it, and becomes the label's buddy, so its access key reaches it.
    void TakeLabel(QLabel& label);

    // The editor that holds the control; the builder sets it before Create.
    IControlHost* Host() const { return host_; }
    void SetHost(IControlHost* host) { host_ = host; }

protected:
    CUIControl() = default;

    // Places w on page in the element's rectangle with the page font and names it.
    void AdoptWindow(QWidget* w, CUIPage& page, const char* textProperty);
    // Sets the window text; true when it changed. Edits handle the change as a user change.
    virtual bool SetWindowText(const QString& text);
    QString ReadWindowText() const;
    bool WindowEnabled() const;
    // "setText SOURCE": the window text of the control named SOURCE, else SOURCE itself.
    QString SetTextSource(const std::string& action) const;
    // The control's dump line with the given window state.
    DumpLine MakeDumpLine(bool enabled, bool visible);
    // The windows that carry the control's accessible name, the one taking the focus first.
    virtual std::vector<QWidget*> NamedWindows() const;

    QPointer<QWidget> window_;

private:
    IControlHost* host_ = nullptr;
    QMetaProperty textProperty_;  // looked up once: a lookup by name walks every class's list
};

// "enable", "disable", "show" and "hide" on w; non-zero when the state changed. Other texts: 0.
int ApplyWindowAction(QWidget* w, const std::string& action);

// Names a window of control: the object name is the control's name (its class when unnamed)
// and role; the accessible name its caption, else its field's or its name in words.
void NameWindow(QWidget* w, const CUIControl& control, const QString& role = {});

// The label/button condition: enabled, relation "==" and a non-zero integer value.
bool EnabledEqualsNonZero(bool enabled, const std::string& relation, const std::string& value);

QString ToQString(const std::string& s);
std::string ToStd(const QString& s);
// The variant's text ("" for values without one).
QString VariantText(const armat::Variant& v);

}  // namespace quillon::editor
