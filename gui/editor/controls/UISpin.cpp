/*
 * Implements a spin as an edit field plus a separate arrow widget, both on the page, sharing one
 * CUISpin. An arrow press, its held-button repeat and the Up/Down keys all go through Step. Step
 * parses the edit text, adds step × delta, clamps the result into the range and writes the
 * formatted number back through SetWindowText. SetWindowText triggers OnEditChange and so the
 * write-back; typing reaches the same write-back through textEdited. The value field caches
 * GetValue's separator-stripped text, and EvaluateCondition compares against that cache.
 */
#include "gui/editor/controls/UISpin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "armat/VariantConvert.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

namespace {

// The arrow widget's width; it shrinks to the control's width when the control is narrower.
constexpr int kArrowWidth = 16;

}  // namespace

// "%f" always prints six decimals, which are then trimmed: "0.000000" gives "0", "100.000000"
// gives "100" because the point stops the zero chopping, and "-2.500000" gives "-2.5".
QString FormatSpinNumber(double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    QString s = QString::fromLatin1(buffer);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Each separator is removed everywhere, but only when its first occurrence has index above 0. So
// "1,234.5" gives "12345", while ".5" stays ".5".
QString StripSpinSeparators(const QString& text) {
    QString s = text;
    for (const QChar c : {QChar(u','), QChar(u'.'), QChar(u' '), QChar(char16_t(160))}) {
        const qsizetype first = s.indexOf(c);
        if (first > 0) s.remove(c);
    }
    return s;
}

CUIUpDown::CUIUpDown(CUISpin& spin, QWidget* parent) : QWidget(parent), spin_(spin) {
    // While a button is held, the spin steps every 100 ms, starting 100 ms after the immediate
    // first step.
    repeat_.setInterval(100);
    connect(&repeat_, &QTimer::timeout, this, [this] { spin_.Step(delta_); });
}

void CUIUpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int half = height() / 2;
    // The widget is split into two halves, and an odd height gives the lower half the extra pixel:
    // height 21 gives 10 and 11.
    for (const QRect r : {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = r;
        // A half is drawn sunken only while the repeat runs in its direction; the upper half
        // stands for delta 1.
        const bool pressed = repeat_.isActive() && (r.top() == 0) == (delta_ > 0);
        button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &p, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = r.adjusted(2, 1, -2, -1);
        style()->drawPrimitive(
            r.top() == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p,
            this);
    }
}

void CUIUpDown::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A press above the middle steps up, otherwise down, and it steps once at once, before any
    // repeat.
    delta_ = e->position().y() < height() / 2 ? 1 : -1;
    spin_.Step(delta_);
    repeat_.start();
    update();
}

// Releasing any mouse button stops the repeat and redraws both halves raised.
void CUIUpDown::mouseReleaseEvent(QMouseEvent*) {
    repeat_.stop();
    update();
}

void CUISpinEdit::keyPressEvent(QKeyEvent* e) {
    // Up and Down are used up here and never reach QLineEdit.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        spin_.Step(e->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

CUISpin::~CUISpin() {
    delete edit_;
}

void CUISpin::Create(const pugi::xml_node& element, CUIPage& page) {
    // Minimum and maximum are read as integers, while the step goes through strtod, so a range of
    // 0 to 10 can have a step of 0.5.
    minimum = static_cast<double>(
        armat::ReadDecimal(std::string_view(element.attribute("SpinMin").value())));
    maximum = static_cast<double>(
        armat::ReadDecimal(std::string_view(element.attribute("SpinMax").value())));
    step = std::strtod(element.attribute("SpinStep").value(), nullptr);

    edit_ = new CUISpinEdit(*this, &page);
    if (!text.empty()) edit_->setText(ToQString(text));
    edit_->setFocusPolicy(Qt::StrongFocus);
    const int width = rect.right - rect.left;
    // The arrows take 16 pixels, or the whole width when it is narrower; a width of 60 leaves 44
    // for the edit.
    const int arrows = std::min(kArrowWidth, width);
    edit_->setGeometry(rect.left, rect.top, width - arrows, rect.bottom - rect.top);
    NameWindow(edit_, *this, QStringLiteral("edit"));
    if (edit_->isHidden()) edit_->show();
    // textEdited fires only for user edits, so program changes reach OnEditChange through
    // SetWindowText instead.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { OnEditChange(); });

    auto* updown = new CUIUpDown(*this, &page);
    AdoptWindow(updown, page, "toolTip");  // its text is the edit's: see WindowText
    updown->setGeometry(rect.right - arrows, rect.top, arrows, rect.bottom - rect.top);
}

// Lists the edit first, then the control's own window, leaving out whichever is absent.
std::vector<QWidget*> CUISpin::NamedWindows() const {
    std::vector<QWidget*> windows;
    if (edit_) windows.push_back(edit_);
    if (window_) windows.push_back(window_);
    return windows;
}

// The value is the stripped text as a string variant, not a number.
armat::Variant CUISpin::GetValue() {
    if (!edit_) return {};
    return armat::Variant::Str(StripSpinSeparators(edit_->text()).toStdU16String());
}

std::string CUISpin::WindowText() const {
    return edit_ ? ToStd(edit_->text()) : std::string();
}

bool CUISpin::SetWindowText(const QString& text) {
    // Unchanged text gives false and no write-back, so a step clamped at a limit that repeats the
    // same text changes nothing.
    if (!edit_ || edit_->text() == text) return false;
    edit_->setText(text);
    // Moves the cursor to the end of the new text.
    edit_->end(false);
    OnEditChange();
    return true;
}

void CUISpin::SetValue(const armat::Variant& v) {
    SetWindowText(VariantText(v));
    // The cache holds the stripped edit text, which can differ from v.
    value = GetValue();
}

void CUISpin::Step(int delta) {
    if (!edit_) return;
    QString shown = edit_->text();
    // Commas, blanks and non-breaking spaces are dropped but the point is kept as the decimal
    // point. With "1,250", step 10 and delta 1 in the range 0 to 2000, the result is 1260; text
    // that is not a number parses as 0.
    shown.remove(QLatin1Char(',')).remove(QLatin1Char(' ')).remove(QChar(char16_t(160)));
    double v = std::strtod(shown.toLatin1().constData(), nullptr);
    // The bounds are ordered first, so a swapped minimum and maximum still clamp; with both at 0
    // every step gives 0.
    v = std::clamp(v + step * delta, std::min(minimum, maximum), std::max(minimum, maximum));
    // The stepped value is the one that stays: no second update by the arrows' own position.
    SetWindowText(FormatSpinNumber(v));
    value = GetValue();
}

void CUISpin::OnEditChange() {
    UserChange(*this, WriteBackRule::Spin);
}

bool CUISpin::EvaluateCondition(const std::string& relation, const std::string& v) {
    // A missing or disabled edit makes every relation false.
    if (!edit_ || edit_->testAttribute(Qt::WA_Disabled)) return false;
    const std::string cached = ToStd(VariantText(value));
    // Equality compares the cached text exactly, while the ordered relations compare it as
    // decimals, so "9" < "10" holds.
    if (relation == "==") return cached == v;
    if (relation == "!=") return cached != v;
    const std::int64_t a = armat::ReadDecimal(std::string_view(cached));
    const std::int64_t b = armat::ReadDecimal(std::string_view(v));
    if (relation == "<") return a < b;
    if (relation == "<=") return a <= b;
    if (relation == ">") return a > b;
    if (relation == ">=") return a >= b;
    return false;
}

int CUISpin::ApplyAction(const std::string& action) {
    // Enabling acts on the edit too; showing and hiding on the arrows only.
    if (edit_ && (action == "enable" || action == "disable")) edit_->setEnabled(action == "enable");
    return CUIControl::ApplyAction(action);
}

}  // namespace quillon::editor
