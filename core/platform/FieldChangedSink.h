// The host's side of _IArmatureEvents: a sink that passes each FieldChanged name to a
// function, and a connection that advises it on an object and unadvises it when it ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "armat/Armature.h"
#include "armat/ComPtr.h"

namespace quillon {

class FieldChangedSink final : public armat::IDispatch {
public:
    using Handler = std::function<void(const std::string& fieldName)>;

    // A new sink with one reference owned by the caller.
    static armat::ComPtr<FieldChangedSink> Create(Handler handler);

    armat::HRESULT QueryInterface(const armat::IID& iid, void** out) override;
    armat::ULONG AddRef() override { return ++refs_; }
    armat::ULONG Release() override;
    armat::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    armat::HRESULT GetTypeInfo(std::uint32_t, armat::LCID, void** typeInfo) override;
    armat::HRESULT GetIDsOfNames(const armat::IID& iid, const char16_t** names, std::uint32_t count,
                                 armat::LCID, armat::DISPID* ids) override;
    armat::HRESULT Invoke(armat::DISPID id, const armat::IID& iid, armat::LCID, std::uint16_t flags,
                          armat::DispParams* params, armat::Variant* result, void*,
                          std::uint32_t* argErr) override;

private:
    explicit FieldChangedSink(Handler handler) : handler_(std::move(handler)) {}
    ~FieldChangedSink() = default;

    std::atomic<armat::ULONG> refs_{1};
    Handler handler_;
};

// Keeps a FieldChanged handler connected to one object; disconnects on destruction.
class FieldChangedConnection {
public:
    FieldChangedConnection() = default;
    ~FieldChangedConnection() { Disconnect(); }
    FieldChangedConnection(FieldChangedConnection&& o) noexcept;
    FieldChangedConnection& operator=(FieldChangedConnection&& o) noexcept;
    FieldChangedConnection(const FieldChangedConnection&) = delete;
    FieldChangedConnection& operator=(const FieldChangedConnection&) = delete;

    // Advises a new sink on the object's _IArmatureEvents connection point, replacing an
    // earlier connection of this one. Returns the failure of the lookup or of Advise.
    armat::HRESULT Connect(armat::IUnknown* object, FieldChangedSink::Handler handler);
    void Disconnect();
    bool Connected() const { return static_cast<bool>(point_); }

private:
    armat::ComPtr<armat::IConnectionPoint> point_;
    std::uint32_t cookie_ = 0;
};

}  // namespace quillon
