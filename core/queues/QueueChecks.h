// The checks of the queue dialog's OK button, shared by the dialog and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/queues/PrintQueue.h"

namespace quillon {

// The values shown in the queue dialog when OK is pressed.
struct QueueDialogValues {
    std::string name;
    std::string description;
    std::string model;        // empty: no model chosen
    std::string versionText;  // the version list's text, e.g. "3.0 - 3.9 3.0,3.1"
    std::int16_t type = kQueueRaw;
    std::uint32_t ipAddress = 0;
    std::uint16_t port = 9100;
    std::string queueOrFolder;
};

inline constexpr std::size_t kMaxQueueNameChars = 40;
inline constexpr std::size_t kMaxQueueDescriptionChars = 255;
inline constexpr std::size_t kMaxQueueOrFolderChars = 255;

inline constexpr char kQueueNameControlCharacters[] =
    "The Queue name cannot contain tabs, line breaks or other control characters !";

// "The Output Folder <folder> does not exist !": said by the checks, and by a send whose
// folder is gone.
std::string OutputFolderMissing(const std::string& folder);

// Runs the checks in their order and returns the message of the first that fails (each is
// shown with a warning icon), or none. editing is the record being edited (skipped by the
// name check), or null for a new queue.
std::optional<std::string> CheckQueueDialog(const QueueDialogValues& v,
                                            const std::vector<CPrintQueue>& list,
                                            const CPrintQueue* editing);

// Writes the dialog's values into the record: version is the version text cut before its
// first " - ". An IPP queue's address and port come from its URI.
void ApplyQueueDialog(const QueueDialogValues& v, CPrintQueue& record);

// The stored version of a version list entry: the text before its first " - ".
std::string VersionOfEntry(const std::string& entryText);

}  // namespace quillon
