/*
 * Turns the whole seconds kept in the settings into millisecond timeouts, replacing any value
 * outside 1 .. kMaxSeconds by its default.
 */
#include "core/platform/TransferTimeouts.h"

namespace quillon {

TransferTimeouts TransferTimeouts::FromSeconds(int connectSeconds, int idleSeconds) {
    // Example: FromSeconds(0, 120) gives connect 30000 ms (the default) and idle 120000 ms.
    auto pick = [](int seconds, int fallback) {
        return std::chrono::milliseconds(
            1000LL * (seconds >= 1 && seconds <= kMaxSeconds ? seconds : fallback));
    };
    TransferTimeouts t;
    t.connect = pick(connectSeconds, kDefaultConnectSeconds);
    t.idle = pick(idleSeconds, kDefaultIdleSeconds);
    return t;
}

}  // namespace quillon
