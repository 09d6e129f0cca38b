// The automation class "Ferrule.Application" as a D-Bus session service. It exposes nothing:
// the bus can start the program by its name, and no client can hold or drive it. A missing
// session bus costs only this. Its service file is written at start (core/workspace/Startup.h).
#pragma once

#include "core/workspace/Startup.h"

namespace quillon::app {

// A start by the bus: takes the service name on the session bus. False without a bus.
bool ServeAutomation();

}  // namespace quillon::app
