// The class factory of Armature. One instance lives in the library; its reference count
// is guarded by a mutex because hosts may hold it from any thread.
#pragma once

#include <mutex>

#include "armat/Com.h"

namespace armat::frame {

class ClassFactory final : public IClassFactory {
public:
    static ClassFactory& Instance();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    ClassFactory() = default;
    ~ClassFactory() = default;

    std::mutex mutex_;
    ULONG refs_ = 0;
};

}  // namespace armat::frame
