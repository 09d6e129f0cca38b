// The person's side of IPrompt: modal message boxes over a parent window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/platform/Prompt.h"

namespace quillon {

inline constexpr char kProgramCaption[] = "Quillon";

class MessageBoxPrompt : public IPrompt {
public:
    explicit MessageBoxPrompt(QWidget* parent) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override;
    void Tell(const std::string& text, MessageIcon icon, const std::string& caption) override;

private:
    QPointer<QWidget> parent_;
};

// One modal question box with the program's caption.
PromptAnswer AskMessageBox(QWidget* parent, const std::string& text, QuestionIcon icon,
                           PromptButtons buttons);
// One modal message box; an empty caption is the program's own.
void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                    MessageIcon icon);

}  // namespace quillon
