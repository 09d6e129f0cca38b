// Labels, frames, push buttons and hyperlinks: controls whose value is their text.
#pragma once

#include <QLabel>
#include <QMouseEvent>

#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

// A static text that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class CUILabel : public CUIControl {
public:
    const char* ClassName() const override { return "CUILabel"; }
    QString Caption() const override { return ToQString(text); }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
    int justification = 0;  // 0 left, 1 center, 2 right

protected:
    // A bound label is read by its own label; what it shows is its description.
    bool SetWindowText(const QString& text) override;
};

class CUIFrame : public CUIControl {
public:
    const char* ClassName() const override { return "CUIFrame"; }
    QString Caption() const override { return ToQString(text); }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    std::string attributes;
};

class CUIButton : public CUIControl {
public:
    const char* ClassName() const override { return "CUIButton"; }
    QString Caption() const override { return ToQString(text); }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
};

class CUIHyperlink : public CUIControl {
public:
    const char* ClassName() const override { return "CUIHyperlink"; }
    QString Caption() const override { return ToQString(text); }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    // Opens the target through the editor's services when it is an http, https or mailto link.
    void Open();
    // The target of a click: HRef or the text, "mailto:" put in front of an address.
    QString Target() const;

    std::string href;
    int justification = 0;
};

}  // namespace quillon::editor
