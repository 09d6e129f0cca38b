/*
 * Supplies the single static factory that creates Armature objects by handing CreateInstance
 * straight to CArmature::Create. It answers only IUnknown and IClassFactory, keeps a mutex-guarded
 * count that never frees it, and maps LockServer onto the module lock count.
 */
#include "frame/ClassFactory.h"

#include "frame/CArmature.h"
#include "frame/Module.h"

namespace armat::frame {

ClassFactory& ClassFactory::Instance() {
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe.
    static ClassFactory factory;
    return factory;
}

HRESULT ClassFactory::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG ClassFactory::AddRef() {
    std::lock_guard lock(mutex_);
    return ++refs_;
}

// The factory is part of the library and is never freed; the count only tells callers.
ULONG ClassFactory::Release() {
    std::lock_guard lock(mutex_);
    return refs_ > 0 ? --refs_ : 0;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    return CArmature::Create(outer, iid, out);
}

HRESULT ClassFactory::LockServer(bool lock) {
    if (lock)
        LockModule();
    else
        UnlockModule();
    return S_OK;
}

}  // namespace armat::frame
