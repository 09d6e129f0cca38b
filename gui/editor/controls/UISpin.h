// Spins: an edit with up and down arrows at its right. An arrow steps the number in the edit
// by the step, kept within the range, and stores it.
#pragma once

#include <QLineEdit>

#include "gui/editor/controls/UIControl.h"

#include <QTimer>

namespace quillon::editor {

class CUISpin;

// The up and down arrows of a spin in one window: a press on the upper half steps up, on the
// lower half down, repeated while the button is held.
class CUIUpDown : public QWidget {
    Q_OBJECT
public:
    CUIUpDown(CUISpin& spin, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CUISpin& spin_;
    QTimer repeat_;
    int delta_ = 0;
};

// The spin's edit field; arrow keys step the spin.
class CUISpinEdit : public QLineEdit {
    Q_OBJECT
public:
    CUISpinEdit(CUISpin& spin, QWidget* parent) : QLineEdit(parent), spin_(spin) {}

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    CUISpin& spin_;
};

class CUISpin : public CUIControl {
public:
    ~CUISpin() override;
    const char* ClassName() const override { return "CUISpin"; }
    void Create(const pugi::xml_node& element, CUIPage& page) override;
    armat::Variant GetValue() override;
    void SetValue(const armat::Variant& v) override;
    bool EvaluateCondition(const std::string& relation, const std::string& value) override;
    int ApplyAction(const std::string& action) override;
    std::string WindowText() const override;

    // An arrow press: delta +1 up, -1 down.
    void Step(int delta);
    void OnEditChange();
    QLineEdit* Edit() const { return edit_; }

    double minimum = 0;
    double maximum = 0;
    double step = 0;

protected:
    bool SetWindowText(const QString& text) override;
    std::vector<QWidget*> NamedWindows() const override;

private:
    QPointer<CUISpinEdit> edit_;
};

// "%f" without trailing zeros and point: 12.000000 gives 12, 12.500000 gives 12.5.
QString FormatSpinNumber(double v);
// The edit text without ",", ".", blanks and non-breaking spaces, each removed only when its
// first occurrence is not the first character.
QString StripSpinSeparators(const QString& text);

}  // namespace quillon::editor
