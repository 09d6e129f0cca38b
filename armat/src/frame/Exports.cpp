// The four entry points of libarmat.so; everything else in the library is hidden.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "armat/Armature.h"
#include "frame/ClassFactory.h"
#include "frame/Module.h"
#include "frame/Registration.h"

#define ARMAT_EXPORT extern "C" __attribute__((visibility("default")))

using namespace armat;

namespace {

// The full path of this library, as the registration entries name it.
std::string LibraryPath() {
    static const char anchor = 0;
    Dl_info info{};
    if (!dladdr(&anchor, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

}  // namespace

ARMAT_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(clsid == CLSID_Armature)) return CLASS_E_CLASSNOTAVAILABLE;
    return frame::ClassFactory::Instance().QueryInterface(iid, out);
}

ARMAT_EXPORT HRESULT DllCanUnloadNow() {
    return frame::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

ARMAT_EXPORT HRESULT DllRegisterServer() {
    const std::string path = LibraryPath();
    if (path.empty()) return SELFREG_E_CLASS;
    return frame::RegisterArmature(path);
}

ARMAT_EXPORT HRESULT DllUnregisterServer() {
    return frame::UnregisterArmature();
}
