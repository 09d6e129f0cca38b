#include "frame/Enumerators.h"

#include <new>
#include <utility>

namespace armat::frame {

namespace {

// Next's contract: fetched may be omitted only when one item is asked for.
bool NextArgsOk(ULONG count, const void* out, const ULONG* fetched) {
    return out && (fetched || count == 1);
}

}  // namespace

ConnectionsEnum::ConnectionsEnum(std::vector<ConnectData> items, std::size_t pos)
    : items_(std::move(items)), pos_(pos) {
    for (ConnectData& c : items_)
        c.unk->AddRef();
}

ConnectionsEnum::~ConnectionsEnum() {
    for (ConnectData& c : items_)
        c.unk->Release();
}

HRESULT ConnectionsEnum::Create(std::vector<ConnectData> items, std::size_t pos,
                                IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        *out = new ConnectionsEnum(std::move(items), pos);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ConnectionsEnum::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IEnumConnections)) return E_NOINTERFACE;
    *out = static_cast<IEnumConnections*>(this);
    AddRef();
    return S_OK;
}

ULONG ConnectionsEnum::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT ConnectionsEnum::Next(ULONG count, ConnectData* out, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!NextArgsOk(count, out, fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
        out[n] = items_[pos_];
        out[n].unk->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT ConnectionsEnum::Skip(ULONG count) {
    const std::size_t left = items_.size() - pos_;
    if (count > left) {
        pos_ = items_.size();
        return S_FALSE;
    }
    pos_ += count;
    return S_OK;
}

HRESULT ConnectionsEnum::Reset() {
    pos_ = 0;
    return S_OK;
}

HRESULT ConnectionsEnum::Clone(IEnumConnections** out) {
    try {
        return Create(items_, pos_, out);
    } catch (const std::bad_alloc&) {
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT ConnectionPointsEnum::Create(std::vector<ComPtr<IConnectionPoint>> items, std::size_t pos,
                                     IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        *out = new ConnectionPointsEnum(std::move(items), pos);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ConnectionPointsEnum::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IEnumConnectionPoints)) return E_NOINTERFACE;
    *out = static_cast<IEnumConnectionPoints*>(this);
    AddRef();
    return S_OK;
}

ULONG ConnectionPointsEnum::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT ConnectionPointsEnum::Next(ULONG count, IConnectionPoint** out, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!NextArgsOk(count, out, fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
        out[n] = items_[pos_].Get();
        out[n]->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT ConnectionPointsEnum::Skip(ULONG count) {
    const std::size_t left = items_.size() - pos_;
    if (count > left) {
        pos_ = items_.size();
        return S_FALSE;
    }
    pos_ += count;
    return S_OK;
}

HRESULT ConnectionPointsEnum::Reset() {
    pos_ = 0;
    return S_OK;
}

HRESULT ConnectionPointsEnum::Clone(IEnumConnectionPoints** out) {
    try {
        return Create(items_, pos_, out);
    } catch (const std::bad_alloc&) {
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

}  // namespace armat::frame
