// How long a transfer waits on a printer, and the defaults the settings fall back to.
#pragma once

#include <chrono>

namespace quillon {

// How long a transfer waits on a printer. Idle means that no byte moved either way: nothing
// was taken from what was sent and nothing arrived.
struct TransferTimeouts {
    static constexpr int kDefaultConnectSeconds = 30;
    static constexpr int kDefaultIdleSeconds = 60;
    static constexpr int kMaxSeconds = 24 * 60 * 60;

    std::chrono::milliseconds connect{kDefaultConnectSeconds * 1000};
    std::chrono::milliseconds idle{kDefaultIdleSeconds * 1000};

    // From whole seconds as the settings keep them; a value outside 1 .. kMaxSeconds gives
    // the default.
    static TransferTimeouts FromSeconds(int connectSeconds, int idleSeconds);
};

}  // namespace quillon
