// The hot folder list, HotFolders.ini in the user folder, shared by the window and the command
// line: one section per hot folder, named after it, with its settings as key=value lines.
// Written through a temporary file like the queue list, and changed under the same kind of
// lock (HotFolders.ini.lock, flock) from reading to writing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hotfolders/HotFolder.h"
#include "core/platform/MessageSink.h"

namespace quillon {

inline constexpr char kHotFolderListName[] = "HotFolders.ini";

struct HotFolderListLoad {
    std::vector<HotFolder> hotFolders;
    // A list that is there but cannot be read: which file and why. Such a list is never saved
    // over.
    std::string error;
};

// A missing file is an empty list.
HotFolderListLoad LoadHotFolders(const std::filesystem::path& file);
std::vector<HotFolder> ParseHotFolders(std::string_view text);
std::string FormatHotFolders(const std::vector<HotFolder>& hotFolders);

// The first hot folder of that name, or null.
const HotFolder* FindHotFolder(const std::vector<HotFolder>& list, const std::string& name);

// Puts hot in the place of the hot folder named replacing, or adds it when replacing is empty.
// The problem, and list unchanged, when another hot folder has its name or replacing is gone.
std::optional<std::string> PutHotFolder(std::vector<HotFolder>& list, const HotFolder& hot,
                                        const std::string& replacing);
// The problem, and list unchanged, when no hot folder has that name.
std::optional<std::string> RemoveHotFolder(std::vector<HotFolder>& list, const std::string& name);
// Holds the hot folder of that name, or lets it go on; the problem when there is none.
std::optional<std::string> PauseHotFolder(std::vector<HotFolder>& list, const std::string& name,
                                          bool paused);

// Lock, load, change, save. False, after one message, when the lock cannot be had, the list
// cannot be read or the save fails; false without a message when change returns false (it has
// said why), and then nothing is saved.
bool UpdateHotFolders(const std::filesystem::path& file,
                      const std::function<bool(std::vector<HotFolder>&)>& change,
                      const MessageSink& sink);

// Tells a running watcher when the list file was saved again: its identity (a save renames a
// new file over it), size and time.
class HotFolderListStamp {
public:
    explicit HotFolderListStamp(std::filesystem::path file) : file_(std::move(file)) {}
    // True when the file is not as it was at the last call; the first call is always true.
    bool Changed();

private:
    std::filesystem::path file_;
    std::optional<std::string> stamp_;
};

}  // namespace quillon
