/*
 * Builds the Qt widgets for labels, group-box frames, push buttons and hyperlinks from a
 * description element, each parented to the page and handed to AdoptWindow with the name of the
 * property it shows. Labels and buttons report a click as a user change under the Click write-back
 * rule. Hyperlinks instead work out a target URL and open it through the host. ClickLabel supplies
 * the click signal that plain QLabel lacks.
 */
#include "gui/editor/controls/UIStaticControls.h"

#include <QGroupBox>
#include <QPushButton>

#include "gui/editor/ControlHost.h"
#include "gui/editor/EditorServices.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/WriteBack.h"

namespace quillon::editor {

namespace {

// Maps the stored justification code to a Qt alignment, always top-aligned; 1 gives center, 2
// gives right, and 0 or any other value falls to left.
Qt::Alignment AlignmentOf(int justification) {
    switch (justification) {
        case 1:
            return Qt::AlignHCenter | Qt::AlignTop;
        case 2:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

}  // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Runs the base handler first, then emits only for a left-button release inside the label, so
    // a press dragged off the label and released outside does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void CUILabel::Create(const pugi::xml_node& element, CUIPage& page) {
    // Lower-cased before comparing, so "Right" or "CENTER" match too; a missing or unknown Justify
    // gives 0, left.
    const QString justify = QString::fromUtf8(element.attribute("Justify").value()).toLower();
    justification = justify == QLatin1String("right")    ? 2
                    : justify == QLatin1String("center") ? 1
                                                         : 0;
    auto* label = new ClickLabel(ToQString(text), &page);
    label->setAlignment(AlignmentOf(justification));
    label->setWordWrap(true);
    // Plain text, so markup-like characters in the caption are shown as written rather than
    // rendered.
    label->setTextFormat(Qt::PlainText);
    AdoptWindow(label, page, "text");
    // The label is the connection's context object, so the lambda that captures this is dropped
    // together with the label.
    QObject::connect(label, &ClickLabel::clicked, label,
                     [this] { UserChange(*this, WriteBackRule::Click); });
}

bool CUILabel::SetWindowText(const QString& text) {
    // When the base refuses the text, false is passed on and the accessible description is left as
    // it was.
    if (!CUIControl::SetWindowText(text)) return false;
    if (!linkKey.empty()) window_->setAccessibleDescription(text);
    return true;
}

bool CUILabel::EvaluateCondition(const std::string& relation, const std::string& value) {
    // Labels and buttons answer conditions the same way, from the window's enabled state.
    return EnabledEqualsNonZero(WindowEnabled(), relation, value);
}

void CUIFrame::Create(const pugi::xml_node& element, CUIPage& page) {
    attributes = element.attribute("Attributes").value();
    auto* box = new QGroupBox(ToQString(text), &page);
    // The edge styles: a sunken client edge, a thin static edge, a raised modal frame.
    QString border;
    // Substring tests on the Attributes text: clientedge wins over staticedge, and modalframe is
    // tested separately so it overrides either; "clientedge modalframe" gives 2px outset.
    if (attributes.find("clientedge") != std::string::npos)
        border = QStringLiteral("2px inset");
    else if (attributes.find("staticedge") != std::string::npos)
        border = QStringLiteral("1px inset");
    if (attributes.find("modalframe") != std::string::npos) border = QStringLiteral("2px outset");
    // With none of the three edge words, no style sheet is set and the group box keeps its default
    // look; the margin and title rules keep the title on the drawn border.
    if (!border.isEmpty())
        box->setStyleSheet(
            QStringLiteral("QGroupBox { border: %1 palette(mid); margin-top: 1ex; }"
                           " QGroupBox::title { subcontrol-origin: margin; left: 6px; }")
                .arg(border));
    AdoptWindow(box, page, "title");
    box->lower();  // frames lie under the controls they surround
}

void CUIButton::Create(const pugi::xml_node&, CUIPage& page) {
    auto* button = new QPushButton(ToQString(text), &page);
    // StrongFocus lets the button take focus both by Tab and by click.
    button->setFocusPolicy(Qt::StrongFocus);
    AdoptWindow(button, page, "text");
    QObject::connect(button, &QPushButton::clicked, button,
                     [this] { UserChange(*this, WriteBackRule::Click); });
}

bool CUIButton::EvaluateCondition(const std::string& relation, const std::string& value) {
    return EnabledEqualsNonZero(WindowEnabled(), relation, value);
}

void CUIHyperlink::Create(const pugi::xml_node& element, CUIPage& page) {
    href = element.attribute("HRef").value();
    const std::string justify = element.attribute("Justify").value();
    // Exact, case-sensitive match here, so "Center" gives 0, left.
    justification = justify == "right" ? 2 : justify == "center" ? 1 : 0;
    auto* label = new ClickLabel(ToQString(text), &page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(AlignmentOf(justification));
    AdoptWindow(label, page, "text");
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // Blue, underlined and transparent, with the hand cursor below, so the text looks like a link
    // over whatever lies beneath it.
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); background: transparent;"));
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &ClickLabel::clicked, label, [this] { Open(); });
}

QString CUIHyperlink::Target() const {
    // An empty HRef falls back to the shown text; any target holding '@' that does not already
    // start with "mailto:" gets that prefix.
    QString target = href.empty() ? ReadWindowText() : ToQString(href);
    if (target.contains(QLatin1Char('@')) && !target.startsWith(QLatin1String("mailto:")))
        target.prepend(QLatin1String("mailto:"));
    return target;
}

void CUIHyperlink::Open() {
    const QUrl url(Target());
    // Does nothing when there is no host or IsOpenableLink refuses the URL.
    if (Host() && IsOpenableLink(url)) Host()->OpenUrl(url);
}

}  // namespace quillon::editor
