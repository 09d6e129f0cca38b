// The workspace's questions and messages as message boxes over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/workspace/Prompt.h"

namespace quillon::app {

class MessageBoxPrompt : public IPrompt {
public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override;
    void Tell(const std::string& text, MessageIcon icon) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace quillon::app
