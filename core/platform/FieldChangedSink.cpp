/*
 * Implements a minimal IDispatch event sink whose only method, FieldChanged, converts its one
 * string argument to UTF-8 and passes it to a stored function. A connection object finds the
 * _IArmatureEvents point of an object, advises a new sink there, and keeps the point and cookie
 * for Unadvise. The sink counts its references atomically and deletes itself when the count
 * reaches zero. The connection disconnects before every Connect, on move-assignment and at
 * destruction.
 */
#include "core/platform/FieldChangedSink.h"

#include <utility>

#include "armat/Text.h"

namespace quillon {

using namespace armat;

ComPtr<FieldChangedSink> FieldChangedSink::Create(Handler handler) {
    return ComPtr<FieldChangedSink>::Attach(new FieldChangedSink(std::move(handler)));
}

HRESULT FieldChangedSink::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // All three accepted interfaces are answered with the same IDispatch pointer.
    if (!(iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IArmatureEvents))
        return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG FieldChangedSink::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT FieldChangedSink::GetTypeInfoCount(std::uint32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT FieldChangedSink::GetTypeInfo(std::uint32_t, LCID, void** typeInfo) {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT FieldChangedSink::GetIDsOfNames(const IID&, const char16_t** names, std::uint32_t count,
                                        LCID, DISPID* ids) {
    if (count == 0) return S_OK;
    if (!names || !ids || !names[0]) return E_POINTER;
    // Every id starts as unknown and only the first name, the method, can be known. Extra names,
    // such as parameter names, therefore make the call return DISP_E_UNKNOWNNAME while ids[0]
    // still holds the method's id.
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = -1;
    if (std::u16string_view(names[0]) != u"FieldChanged") return DISP_E_UNKNOWNNAME;
    ids[0] = DISPID_FieldChanged;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT FieldChangedSink::Invoke(DISPID id, const IID&, LCID, std::uint16_t flags,
                                 DispParams* params, Variant* result, void*,
                                 std::uint32_t* argErr) {
    if (id != DISPID_FieldChanged || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
    const Variant& arg = params->rgvarg[0];
    if (arg.vt != VT_BSTR && arg.vt != VT_EMPTY) {
        // Index 0 tells the caller that the first and only argument has the wrong type.
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
    }
    if (result) *result = Variant();
    try {
        if (handler_) handler_(Utf16ToUtf8(arg.bstrVal));
    } catch (...) {
        return E_FAIL;  // the handler's failure stays on this side
    }
    return S_OK;
}

FieldChangedConnection::FieldChangedConnection(FieldChangedConnection&& o) noexcept
    : point_(std::move(o.point_)), cookie_(std::exchange(o.cookie_, 0)) {}

FieldChangedConnection& FieldChangedConnection::operator=(FieldChangedConnection&& o) noexcept {
    if (this != &o) {
        Disconnect();
        point_ = std::move(o.point_);
        cookie_ = std::exchange(o.cookie_, 0);
    }
    return *this;
}

HRESULT FieldChangedConnection::Connect(IUnknown* object, FieldChangedSink::Handler handler) {
    // Disconnect comes first, so a failed Connect leaves this object unconnected rather than
    // holding the old connection.
    Disconnect();
    if (!object) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(DIID__IArmatureEvents, point.Put());
    if (FAILED(hr)) return hr;
    ComPtr<FieldChangedSink> sink;
    try {
        sink = FieldChangedSink::Create(std::move(handler));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::uint32_t cookie = 0;
    hr = point->Advise(sink.Get(), &cookie);
    if (FAILED(hr)) return hr;
    point_ = std::move(point);
    // Stored only after Advise succeeds, so Connected() is true only for a live advise.
    cookie_ = cookie;
    return S_OK;
}

void FieldChangedConnection::Disconnect() {
    if (!point_) return;
    // Take the point out first: the unadvise may release the last reference to the object.
    ComPtr<IConnectionPoint> point = std::move(point_);
    point_.Reset();
    point->Unadvise(std::exchange(cookie_, 0));
}

}  // namespace quillon
