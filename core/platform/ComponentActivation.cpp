/*
 * Finds the library for a class identifier, first in the per-user registry file and then beside
 * the executable, loads it through a path-keyed handle cache, and calls its DllGetClassObject and
 * class factory to make the object. CreateInstance adds handles to the cache and
 * FreeUnusedLibraries closes those whose DllCanUnloadNow returns S_OK. Both hold the same mutex,
 * so each path is opened once until it is freed.
 */
#include "core/platform/ComponentActivation.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/RegistryFile.h"

namespace quillon {

using namespace armat;
namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
// Keyed by the exact path text, so one library reached through two spellings gets two entries.
std::map<std::string, void*> g_libraries;  // path → handle, guarded by g_mutex

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // On failure the result is an empty path, and an empty path / kArmatLibraryFile is the bare
    // file name, so the caller then checks the current working folder.
    return ec ? fs::path() : exe.parent_path();
}

std::optional<std::string> RegisteredLibrary(const CLSID& clsid) {
    const auto file = RegistryFile::Load(RegistryFile::DefaultPath(), nullptr);
    if (!file) return std::nullopt;  // unreadable: as if nothing were registered
    auto path = file->GetValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    // A value that is present but empty counts as unregistered, so the library beside the
    // executable is tried instead.
    if (path && path->empty()) return std::nullopt;
    return path;
}

void* LoadLibrary(const std::string& path, std::string* why) {
    std::lock_guard lock(g_mutex);
    // A cached handle is returned without a new dlopen, so each path is loaded once until
    // FreeUnusedLibraries closes it.
    if (auto it = g_libraries.find(path); it != g_libraries.end()) return it->second;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        if (why) *why = "cannot load " + path + ": " + (err ? err : "unknown error");
        return nullptr;
    }
    g_libraries.emplace(path, handle);
    return handle;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out) {
    return CreateInstance(clsid, iid, out, nullptr);
}

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out, std::string* why) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        const std::optional<std::string> registered = RegisteredLibrary(clsid);
        std::string library;
        // A registered library is used only when its file exists; otherwise the one beside the
        // executable is used, and the error code then tells a missing registered file apart from
        // no registration at all.
        if (registered && Exists(*registered)) {
            library = *registered;
        } else if (const fs::path beside = ExecutableDir() / kArmatLibraryFile; Exists(beside)) {
            library = beside.string();
        } else {
            if (why) {
                *why = registered ? "the registered library " + *registered + " is missing"
                                  : "the class " + GuidToString(clsid) + " is not registered";
            }
            return registered ? CO_E_DLLNOTFOUND : REGDB_E_CLASSNOTREG;
        }
        void* handle = LoadLibrary(library, why);
        if (!handle) return CO_E_ERRORINDLL;
        auto getClassObject =
            reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        if (!getClassObject) {
            if (why) *why = library + " has no entry point DllGetClassObject";
            return CO_E_ERRORINDLL;
        }
        ComPtr<IClassFactory> factory;
        HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.PutVoid());
        // Without a registry entry, the class is reported as not registered rather than as unknown
        // to the fallback library.
        if (hr == CLASS_E_CLASSNOTAVAILABLE && !registered) hr = REGDB_E_CLASSNOTREG;
        if (FAILED(hr) || !factory) {
            if (why) *why = library + " does not offer the class " + GuidToString(clsid);
            return FAILED(hr) ? hr : E_UNEXPECTED;
        }
        // No outer object is passed, so the created object is not aggregated.
        hr = factory->CreateInstance(nullptr, iid, out);
        if (FAILED(hr) && why) *why = "the class factory of " + library + " failed";
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void FreeUnusedLibraries() {
    std::lock_guard lock(g_mutex);
    for (auto it = g_libraries.begin(); it != g_libraries.end();) {
        // A library without DllCanUnloadNow is never closed here.
        auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(it->second, "DllCanUnloadNow"));
        if (canUnload && canUnload() == S_OK) {
            dlclose(it->second);
            it = g_libraries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillon
