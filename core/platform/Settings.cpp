/*
 * Reads and writes the program's two INI profiles through IniFile. ReadInstallSettings takes the
 * install values with their length caps, and LoadWindowSettings fills WindowSettings key by key
 * from section Ferrule. The two save functions load the file again and set only their own keys
 * before saving, so each save leaves every other key as the file has it now.
 */
#include "core/platform/Settings.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/platform/IniFile.h"

namespace quillon {

namespace {

constexpr std::string_view kQuillon = "Quillon";
constexpr std::string_view kFerrule = "Ferrule";

int ClampPosition(int v) {
    // Example: -5 or 4001 become 200, while 0 and 4000 are kept.
    return (v < 0 || v > 4000) ? 200 : v;
}

}  // namespace

InstallSettings ReadInstallSettings(const std::filesystem::path& iniPath) {
    const IniFile ini = IniFile::Load(iniPath);
    InstallSettings s;
    // The 19- and 254-character caps are the limits the header gives for these fields.
    s.folder = ini.GetString(kQuillon, "Folder", "Generic", 19);
    s.copyright = ini.GetString(kQuillon, "Copyright", kDefaultCopyright, 254);
    return s;
}

WindowSettings LoadWindowSettings(const std::filesystem::path& iniPath,
                                  const ScreenGeometry& screen) {
    const IniFile ini = IniFile::Load(iniPath);
    WindowSettings s;
    // Each key falls back to the value the struct starts with.
    const auto get = [&](std::string_view key, int& value) {
        value = ini.GetInt(kFerrule, key, std::to_string(value));
    };
    get("QueueNameColumnSize", s.queueNameColumnSize);
    get("QueueNameDescriptionSize", s.queueNameDescriptionSize);
    get("JTNameColumnSize", s.jtNameColumnSize);
    get("JTNameDescriptionSize", s.jtNameDescriptionSize);
    get("CurrentTab", s.currentTab);
    get("CurrentQueue", s.currentQueue);
    get("ExpandedView", s.expandedView);
    get("Width", s.width);
    get("Height", s.height);
    get("Maximized", s.maximized);
    // A negative size becomes 0, meaning the default size, before it is used for centring.
    s.width = std::max(s.width, 0);
    s.height = std::max(s.height, 0);
    // Centring needs the saved size, which is why Width and Height are read before Left and Top.
    // Example: on a 1920-wide screen with no saved width and a window width of 800, left = (1920 -
    // 800) / 2 = 560.
    s.left = (screen.screenWidth - (s.width > 0 ? s.width : screen.windowWidth)) / 2;
    s.top = (screen.screenHeight - (s.height > 0 ? s.height : screen.windowHeight)) / 2;
    get("Left", s.left);
    get("Top", s.top);
    // The clamp also catches a centred position below 0, as when the window is wider than the
    // screen; it becomes 200.
    s.left = ClampPosition(s.left);
    s.top = ClampPosition(s.top);
    get("DontShowErrors", s.dontShowErrors);
    get("ConnectTimeout", s.connectTimeout);
    get("IdleTimeout", s.idleTimeout);
    get("IppWaitForJobs", s.ippWaitForJobs);
    get("IppWaitTimeout", s.ippWaitTimeout);
    get("HistoryDays", s.historyDays);
    get("HistoryMaxJobs", s.historyMaxJobs);
    get("RunHotFolders", s.runHotFolders);
    return s;
}

namespace {

// Sets each key of section Ferrule to its value, keeping the rest of the file.
std::string SaveKeys(const std::filesystem::path& iniPath,
                     std::initializer_list<std::pair<std::string_view, int>> keys) {
    // The file is read again at each save, so keys written by the other save function in the
    // meantime survive. If it cannot be read, Save returns the load error and nothing is written.
    IniFile ini = IniFile::Load(iniPath);
    // Each key is replaced in place or added after the last key of the section, so new keys keep
    // the list's order; the first key creates a missing section.
    for (const auto& [key, value] : keys)
        ini.SetString(kFerrule, key, std::to_string(value));
    return ini.Save(iniPath);
}

}  // namespace

std::string SaveWindowSettings(const std::filesystem::path& iniPath, const WindowSettings& s) {
    return SaveKeys(iniPath, {{"QueueNameColumnSize", s.queueNameColumnSize},
                              {"QueueNameDescriptionSize", s.queueNameDescriptionSize},
                              {"JTNameColumnSize", s.jtNameColumnSize},
                              {"JTNameDescriptionSize", s.jtNameDescriptionSize},
                              {"CurrentTab", s.currentTab},
                              {"CurrentQueue", s.currentQueue},
                              {"ExpandedView", s.expandedView},
                              {"Left", s.left},
                              {"Top", s.top},
                              {"DontShowErrors", s.dontShowErrors},
                              {"Width", s.width},
                              {"Height", s.height},
                              {"Maximized", s.maximized}});
}

std::string SaveOptionSettings(const std::filesystem::path& iniPath, const WindowSettings& s) {
    return SaveKeys(iniPath, {{"ConnectTimeout", s.connectTimeout},
                              {"IdleTimeout", s.idleTimeout},
                              {"IppWaitForJobs", s.ippWaitForJobs},
                              {"IppWaitTimeout", s.ippWaitTimeout},
                              {"HistoryDays", s.historyDays},
                              {"HistoryMaxJobs", s.historyMaxJobs},
                              {"RunHotFolders", s.runHotFolders}});
}

std::size_t SelectedQueueRow(int currentQueue, std::size_t queueCount) {
    // Negative or too large values give row 0, and so does any value when the list is empty.
    if (currentQueue < 0 || static_cast<std::size_t>(currentQueue) >= queueCount) return 0;
    return static_cast<std::size_t>(currentQueue);
}

}  // namespace quillon
