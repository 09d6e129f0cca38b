// Who and where this computer is, as the print transports name it.
#pragma once

#include <string>

namespace quillon {

// The host name the system reports; empty when it reports none.
std::string LocalHostName();

// The name of the user running the program; empty when the system knows none.
std::string LoggedOnUserName();

// The first IPv4 address of the host's interfaces that is up and not loopback, in dotted
// decimal; a loopback address only when there is no other; empty when there is none.
std::string OwnIPv4Address();

}  // namespace quillon
