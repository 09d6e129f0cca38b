// The LPR job numbers (000 .. 999) of every program of the user, kept in one file of the user
// folder, so that jobs sent at the same time by the window, the command line and watchers never
// share a number on a daemon, and a daemon does not see a number again soon after a restart.
#pragma once

#include <filesystem>

#include "core/platform/MessageSink.h"

namespace quillon {

// Takes the number of the next job and stores the one after it, under a lock beside the file.
// A missing or unreadable file starts at 0; when the lock cannot be had or the file cannot be
// written, the number is still given, after one message.
int TakeLprJobNumber(const std::filesystem::path& file, const MessageSink& sink);

}  // namespace quillon
