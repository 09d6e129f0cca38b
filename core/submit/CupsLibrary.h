// CUPS's client library is loaded the first time an IPP queue needs it. Linked at start, it
// and the libraries it pulls in (TLS, Kerberos, D-Bus, Avahi) cost every start of Quillon and
// quillon-cli about 12 ms, which a history query or a script's many runs feel, while most
// queues never speak IPP. The library's functions that we call are defined here and forward
// to the library, loading it at the first call; when it cannot be loaded they fail as the
// library does when it cannot reach a printer (null, 0, false).
#pragma once

#include <string>

namespace quillon {

// Loads libcups.so.2 once; false, with the reason, when it cannot be loaded.
bool LoadCupsLibrary(std::string* why = nullptr);

}  // namespace quillon
