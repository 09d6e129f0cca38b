/*
 * Shows the workspace's questions and messages as modal message boxes over parent_, turning the
 * prompt's icons and buttons into Qt's and Qt's answers back into PromptAnswer. Each call runs the
 * box's own event loop and returns only once the operator has closed it.
 */
#include "gui/app/MessageBoxPrompt.h"

#include <QMessageBox>

namespace quillon::app {

namespace {

const QString kCaption = QStringLiteral("Quillon");

// QuestionIcon::None, and any value the switch does not name, shows no icon.
QMessageBox::Icon BoxIcon(QuestionIcon icon) {
    switch (icon) {
        case QuestionIcon::Question:
            return QMessageBox::Question;
        case QuestionIcon::Warning:
            return QMessageBox::Warning;
        case QuestionIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Error, and any value the switch does not name, shows the critical icon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            break;
    }
    return QMessageBox::Critical;
}

}  // namespace

PromptAnswer MessageBoxPrompt::Ask(const std::string& text, QuestionIcon icon,
                                   PromptButtons buttons) {
    // Yes and No are always offered; YesNoCancel adds Cancel.
    QMessageBox::StandardButtons shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == PromptButtons::YesNoCancel) shown |= QMessageBox::Cancel;
    // parent_ is a QPointer: once the parent widget is gone the box opens without one.
    QMessageBox box(BoxIcon(icon), kCaption, QString::fromStdString(text), shown, parent_);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setAccessibleName(kCaption);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        default:
            // Escape and the close button mean Cancel where there is one, else No.
            return buttons == PromptButtons::YesNoCancel ? PromptAnswer::Cancel : PromptAnswer::No;
    }
}

void MessageBoxPrompt::Tell(const std::string& text, MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), kCaption, QString::fromStdString(text), QMessageBox::Ok,
                    parent_);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setAccessibleName(kCaption);
    box.exec();
}

}  // namespace quillon::app
