/*
 * Keeps the process-wide count of module locks that DllCanUnloadNow reads, and writes trace and
 * error texts to stderr, flushing after each write.
 */
#include "frame/Module.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace armat::frame {

namespace {

std::atomic<long> g_locks{0};

bool TraceEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("ARMAT_TRACE");
        // Any non-empty value except "0" turns tracing on; the variable is read once, on the first
        // Trace call.
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
}

}  // namespace

void LockModule() {
    g_locks.fetch_add(1, std::memory_order_relaxed);
}
void UnlockModule() {
    // The acquire-release decrement pairs with the acquire load in ModuleLockCount.
    g_locks.fetch_sub(1, std::memory_order_acq_rel);
}
long ModuleLockCount() {
    return g_locks.load(std::memory_order_acquire);
}

void Trace(std::string_view text) {
    if (!TraceEnabled()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void ShowError(std::string_view text) {
    std::string line = "Armat: ";
    line.append(text);
    if (line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace armat::frame
