/*
 * Shows modal Qt message boxes for prompts. The two BoxIcon overloads turn the program's icon
 * kinds into Qt icons. AskMessageBox turns a Yes/No or Yes/No/Cancel question into a PromptAnswer,
 * and ShowMessageBox shows a notice with a single Ok button. MessageBoxPrompt forwards to both
 * over its parent, which reads null once that widget is destroyed.
 */
#include "gui/adapters/MessageBoxPrompt.h"

#include <QMessageBox>

#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return QMessageBox::NoIcon;
}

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

}  // namespace

PromptAnswer MessageBoxPrompt::Ask(const std::string& text, QuestionIcon icon,
                                   PromptButtons buttons) {
    return AskMessageBox(parent_, text, icon, buttons);
}

void MessageBoxPrompt::Tell(const std::string& text, MessageIcon icon, const std::string& caption) {
    ShowMessageBox(parent_, text, caption, icon);
}

PromptAnswer AskMessageBox(QWidget* parent, const std::string& text, QuestionIcon icon,
                           PromptButtons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == PromptButtons::YesNoCancel) set |= QMessageBox::Cancel;
    QMessageBox box(BoxIcon(icon), kProgramCaption, QString::fromStdString(text), set, parent);
    // Esc and the title bar's close answer Cancel when it is offered, else No.
    box.setEscapeButton(buttons == PromptButtons::YesNoCancel ? QMessageBox::Cancel
                                                              : QMessageBox::No);
    Named(&box, "question", QString::fromStdString(text));
    switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        // Cancel lands here, and so would any result other than Yes or No.
        default:
            return PromptAnswer::Cancel;
    }
}

void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                    MessageIcon icon) {
    // Both branches of the ternary are const char*, which then converts to the QString title, so
    // an empty caption falls back to the program's own.
    QMessageBox box(BoxIcon(icon), caption.empty() ? kProgramCaption : caption.c_str(),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    Named(&box, "message", QString::fromStdString(text));
    box.exec();
}

}  // namespace quillon
