// How core code tells the person something: the GUI shows a message box, the command line
// writes to stderr, tests record. The icon says how serious it is.
#pragma once

#include <functional>
#include <string>

namespace quillon {

enum class MessageIcon { Information, Warning, Error };

using MessageSink = std::function<void(MessageIcon icon, const std::string& text)>;

// Calls the sink when there is one; core code never requires a sink.
inline void Report(const MessageSink& sink, MessageIcon icon, const std::string& text) {
    if (sink) sink(icon, text);
}

}  // namespace quillon
