// How the program talks to the person: a question with its answers, or a message with an icon.
// The window shows message boxes, the command line writes to stderr, tests follow a script.
#pragma once

#include <string>

#include "core/platform/MessageSink.h"

namespace quillon {

enum class PromptAnswer { Yes, No, Cancel };

enum class PromptButtons { YesNo, YesNoCancel };

enum class QuestionIcon { None, Question, Warning };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows text with the icon and the buttons and returns the person's answer.
    virtual PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) = 0;
    // Shows text with the icon and an OK button, under caption (empty: the program's own).
    virtual void Tell(const std::string& text, MessageIcon icon, const std::string& caption) = 0;
    void Tell(const std::string& text, MessageIcon icon) { Tell(text, icon, {}); }

    // The same as a sink for core functions that report through one.
    MessageSink Sink() {
        return [this](MessageIcon icon, const std::string& text) { Tell(text, icon); };
    }
};

}  // namespace quillon
