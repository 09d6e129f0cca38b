#include "core/platform/Settings.h"

#include <string_view>

#include "core/platform/IniFile.h"

namespace quillon {

namespace {

constexpr std::string_view kQuillon = "Quillon";
constexpr std::string_view kFerrule = "Ferrule";

int ClampPosition(int v) {
    return (v < 0 || v > 4000) ? 200 : v;
}

}  // namespace

InstallSettings ReadInstallSettings(const std::filesystem::path& iniPath) {
    const IniFile ini = IniFile::Load(iniPath);
    InstallSettings s;
    s.folder = ini.GetString(kQuillon, "Folder", "Generic", 19);
    s.copyright = ini.GetString(kQuillon, "Copyright", kDefaultCopyright, 254);
    return s;
}

WindowSettings LoadWindowSettings(const std::filesystem::path& iniPath,
                                  const ScreenGeometry& screen) {
    const IniFile ini = IniFile::Load(iniPath);
    WindowSettings s;
    s.queueNameColumnSize = ini.GetInt(kFerrule, "QueueNameColumnSize", "102");
    s.queueNameDescriptionSize = ini.GetInt(kFerrule, "QueueNameDescriptionSize", "305");
    s.jtNameColumnSize = ini.GetInt(kFerrule, "JTNameColumnSize", "215");
    s.jtNameDescriptionSize = ini.GetInt(kFerrule, "JTNameDescriptionSize", "258");
    s.currentTab = ini.GetInt(kFerrule, "CurrentTab", "0");
    s.currentQueue = ini.GetInt(kFerrule, "CurrentQueue", "0");
    s.expandedView = ini.GetInt(kFerrule, "ExpandedView", "1");
    const int defaultLeft = (screen.screenWidth - screen.windowWidth) / 2;
    const int defaultTop = (screen.screenHeight - screen.windowHeight) / 2;
    s.left = ClampPosition(ini.GetInt(kFerrule, "Left", std::to_string(defaultLeft)));
    s.top = ClampPosition(ini.GetInt(kFerrule, "Top", std::to_string(defaultTop)));
    s.dontShowErrors = ini.GetInt(kFerrule, "DontShowErrors", "0");
    s.connectTimeout = ini.GetInt(kFerrule, "ConnectTimeout", "30");
    s.idleTimeout = ini.GetInt(kFerrule, "IdleTimeout", "60");
    return s;
}

std::string SaveWindowSettings(const std::filesystem::path& iniPath, const WindowSettings& s) {
    IniFile ini = IniFile::Load(iniPath);
    const auto put = [&](std::string_view key, int v) {
        ini.SetString(kFerrule, key, std::to_string(v));
    };
    put("QueueNameColumnSize", s.queueNameColumnSize);
    put("QueueNameDescriptionSize", s.queueNameDescriptionSize);
    put("JTNameColumnSize", s.jtNameColumnSize);
    put("JTNameDescriptionSize", s.jtNameDescriptionSize);
    put("CurrentTab", s.currentTab);
    put("CurrentQueue", s.currentQueue);
    put("ExpandedView", s.expandedView);
    put("Left", s.left);
    put("Top", s.top);
    put("DontShowErrors", s.dontShowErrors);
    return ini.Save(iniPath);
}

std::size_t SelectedQueueRow(int currentQueue, std::size_t queueCount) {
    if (currentQueue < 0 || static_cast<std::size_t>(currentQueue) >= queueCount) return 0;
    return static_cast<std::size_t>(currentQueue);
}

}  // namespace quillon
