// State shared by every object of the library: the lock count that decides whether the
// library may be unloaded, and the channels for diagnostic and user-facing texts.
#pragma once

#include <string_view>

namespace armat::frame {

// Raised by every live object, every live enumerator and every lock on the class factory.
void LockModule();
void UnlockModule();
long ModuleLockCount();

// Diagnostic texts; written to stderr only when ARMAT_TRACE is set to a value other than 0.
void Trace(std::string_view text);

// User-facing failures: there are no message boxes here, so they go to stderr.
void ShowError(std::string_view text);

// Holds one module lock for the lifetime of the owner.
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace armat::frame
