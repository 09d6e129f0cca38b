// Where the program's files live: the installation folder (the executable's folder, with
// Models/, Sniffers/, Help/ and Quillon.ini) and the user folder under the XDG data home
// (<data home>/Quillon/<Folder>, with Ferrule.ini, Queues/ and JobTickets/).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/MessageSink.h"

namespace quillon {

// A path built from a name, or the message saying why the name cannot be used.
struct PathResult {
    std::filesystem::path path;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

struct Folders {
    std::filesystem::path installFolder;
    std::filesystem::path userFolder;
    std::filesystem::path ticketRoot;      // userFolder/JobTickets
    std::filesystem::path queueFolder;     // userFolder/Queues
    std::filesystem::path modelsFolder;    // installFolder/Models
    std::filesystem::path sniffersFolder;  // installFolder/Sniffers
    std::filesystem::path helpFolder;      // installFolder/Help

    std::filesystem::path InstallSettingsFile() const { return installFolder / "Quillon.ini"; }
    std::filesystem::path SettingsFile() const { return userFolder / "Ferrule.ini"; }
    std::filesystem::path QueueListFile() const { return queueFolder / "Ferrule.que"; }
    // The number of the next LPR job, shared by every program of the user.
    std::filesystem::path LprJobNumberFile() const { return userFolder / "LprJobNumber"; }
    // ticketRoot/<model>; the model name must stay inside the ticket root.
    PathResult ModelTicketFolder(std::string_view model) const;
    // modelsFolder/<model>.xml
    PathResult ModelFile(std::string_view model) const;
};

// The folder of the running executable (/proc/self/exe).
std::filesystem::path ExecutableFolder();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (HOME from the
// password database when unset); none when neither can be found.
std::optional<std::filesystem::path> DataHome();

// Resolves and creates the folders. installOverride and userOverride replace the executable's
// folder and the user folder when not empty. A folder that cannot be created does not stop
// the program (a missing queue folder only means an empty queue list); one warning names the
// first such folder. Fails, with one message, only when no user folder can be found.
std::optional<Folders> ResolveFolders(const std::string& installOverride,
                                      const std::string& userOverride, const MessageSink& sink);

}  // namespace quillon
