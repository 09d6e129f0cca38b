/*
 * Owns one dlopen handle: Open replaces any earlier handle, Close and the destructor dlclose it,
 * and a move hands it over and leaves the source empty, so only one object closes it.
 */
#include "core/platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace quillon {

DynamicLibrary::~DynamicLibrary() {
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path, std::string* error) {
    // Closed first, so a failed Open leaves the object empty rather than still holding the earlier
    // library.
    Close();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_ && error) {
        const char* why = ::dlerror();
        *error = why ? why : "the library cannot be loaded";
    }
    return handle_ != nullptr;
}

void DynamicLibrary::Close() {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace quillon
