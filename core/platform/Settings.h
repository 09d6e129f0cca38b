// The two settings files: Quillon.ini beside the program (read only) and Ferrule.ini in the
// user folder with the main window's values.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/platform/TransferTimeouts.h"

namespace quillon {

inline constexpr char kDefaultCopyright[] =
    "Quillon - job tickets for production printers. Copyright (c) the Quillon developers.";

struct InstallSettings {
    std::string folder = "Generic";             // at most 19 characters
    std::string copyright = kDefaultCopyright;  // at most 254 characters
};

// Reads section "Quillon" of Quillon.ini; a missing file or key gives the defaults.
InstallSettings ReadInstallSettings(const std::filesystem::path& iniPath);

// The main window's values, held from LoadWindowSettings to SaveWindowSettings.
struct WindowSettings {
    int queueNameColumnSize = 102;
    int queueNameDescriptionSize = 305;
    int jtNameColumnSize = 215;
    int jtNameDescriptionSize = 258;
    int currentTab = 0;
    int currentQueue = 0;
    int expandedView = 1;
    int left = 200;
    int top = 200;
    // The window's size in pixels when not maximised (0: the default size) and whether it is
    // maximised.
    int width = 0;
    int height = 0;
    int maximized = 0;
    int dontShowErrors = 0;
    // Transfer timeouts in seconds (ConnectTimeout, IdleTimeout), written by SaveOptionSettings
    // when the Options dialog confirms; TransferTimeouts::FromSeconds takes out-of-range values.
    int connectTimeout = TransferTimeouts::kDefaultConnectSeconds;
    int idleTimeout = TransferTimeouts::kDefaultIdleSeconds;
    // IPP: whether a send from the window follows each job until the printer ends it
    // (IppWaitForJobs, 0 or 1) and for how many seconds at most (IppWaitTimeout); written with
    // the timeouts.
    int ippWaitForJobs = 0;
    int ippWaitTimeout = 3600;
    // How long the job history keeps a job (HistoryDays) and how many it keeps (HistoryMaxJobs);
    // 0 or below: no limit of that kind. Written by SaveOptionSettings.
    int historyDays = 90;
    int historyMaxJobs = 100'000;
    // Whether the window runs the hot folders while it is open (RunHotFolders, 0 or 1); written
    // by SaveOptionSettings.
    int runHotFolders = 0;
};

// What the default window position is computed from.
struct ScreenGeometry {
    int screenWidth = 0;
    int screenHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

// Reads section "Ferrule" of Ferrule.ini. Absent keys take their defaults (Left and Top centre
// the window on the screen, at its saved size or else screen's window size); Left and Top below 0
// or above 4000 become 200, a negative Width or Height 0.
WindowSettings LoadWindowSettings(const std::filesystem::path& iniPath,
                                  const ScreenGeometry& screen);

// Writes the window keys in their order, keeping the rest of the file. Returns the error
// text, empty on success.
std::string SaveWindowSettings(const std::filesystem::path& iniPath, const WindowSettings& s);
// Writes what the Options dialog sets at once, in the same way: ConnectTimeout, IdleTimeout,
// IppWaitForJobs, IppWaitTimeout, HistoryDays, HistoryMaxJobs and RunHotFolders.
std::string SaveOptionSettings(const std::filesystem::path& iniPath, const WindowSettings& s);

// The queue row that CurrentQueue selects: row 0 when the value lies outside the list.
std::size_t SelectedQueueRow(int currentQueue, std::size_t queueCount);

}  // namespace quillon
