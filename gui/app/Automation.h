// The automation class "Ferrule.Application" as a D-Bus session service. It exposes nothing:
// the bus can start the program by its name, and no client can hold or drive it. A missing
// session bus costs only this.
#pragma once

#include <filesystem>
#include <string>

namespace quillon::app {

inline constexpr char kAutomationName[] = "Ferrule.Application";

// <data home>/dbus-1/services/Ferrule.Application.service
std::filesystem::path AutomationServiceFile(const std::filesystem::path& dataHome);

// Writes the service file that lets the bus start executable; the error text, empty on success.
std::string RegisterAutomation(const std::filesystem::path& dataHome,
                               const std::filesystem::path& executable);
// Removes it; a missing file is no error.
std::string UnregisterAutomation(const std::filesystem::path& dataHome);

// A start by the bus: takes the service name on the session bus. False without a bus.
bool ServeAutomation();

}  // namespace quillon::app
