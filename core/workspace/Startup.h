// What the desktop program settles before its workspace exists: its folders, and the D-Bus
// session service file through which the bus can start it ("Ferrule.Application", which exposes
// nothing; the window serves the name when the bus starts it).
#pragma once

#include <filesystem>
#include <string>

#include "core/platform/Folders.h"

namespace quillon {

inline constexpr char kAutomationName[] = "Ferrule.Application";

// <data home>/dbus-1/services/Ferrule.Application.service
std::filesystem::path AutomationServiceFile(const std::filesystem::path& dataHome);

// Writes the service file that lets the bus start executable; the error text, empty on success.
std::string RegisterAutomation(const std::filesystem::path& dataHome,
                               const std::filesystem::path& executable);
// Removes it; a missing file is no error.
std::string UnregisterAutomation(const std::filesystem::path& dataHome);

}  // namespace quillon
