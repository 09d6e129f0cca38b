/*
 * Defines SnapshotEnum and explicitly instantiates it for the two enumerator types. The Referenced
 * overloads map each item kind to the IUnknown that carries its count, so the constructor,
 * destructor and Next manage references the same way, and IidOf picks the interface IID by
 * overload on the pointer type. A new enumerator starts with one reference that Create hands to
 * the caller, and it holds one reference per item until it is destroyed.
 */
#include "frame/Enumerators.h"

#include <new>
#include <utility>

namespace armat::frame {

namespace {

IUnknown* Referenced(const ConnectData& c) {
    return c.unk;
}

IUnknown* Referenced(IConnectionPoint* p) {
    return p;
}

const IID& IidOf(const IEnumConnections*) {
    return IID_IEnumConnections;
}

const IID& IidOf(const IEnumConnectionPoints*) {
    return IID_IEnumConnectionPoints;
}

}  // namespace

template <typename Interface, typename Item>
SnapshotEnum<Interface, Item>::SnapshotEnum(std::vector<Item> items, std::size_t pos)
    : items_(std::move(items)), pos_(pos) {
    // Each item gets one reference here, balanced by the Release in the destructor; a Clone takes
    // its own set.
    for (const Item& item : items_)
        Referenced(item)->AddRef();
}

template <typename Interface, typename Item>
SnapshotEnum<Interface, Item>::~SnapshotEnum() {
    for (const Item& item : items_)
        Referenced(item)->Release();
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::Create(std::vector<Item> items, std::size_t pos,
                                              Interface** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        *out = new SnapshotEnum(std::move(items), pos);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::QueryInterface(const IID& asked, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The static_cast to Interface* selects the matching IidOf overload at compile time.
    if (!(asked == IID_IUnknown || asked == IidOf(static_cast<Interface*>(this))))
        return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
}

template <typename Interface, typename Item>
ULONG SnapshotEnum<Interface, Item>::Release() {
    const ULONG n = --refs_;
    // delete also releases every item and the module lock.
    if (n == 0) delete this;
    return n;
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::Next(ULONG count, Item* out, ULONG* fetched) {
    if (fetched) *fetched = 0;
    // fetched may be omitted only when one item is asked for.
    if (!out || !(fetched || count == 1)) return E_POINTER;
    ULONG n = 0;
    // Example: three items, pos_ 1 and count 5 copy items 1 and 2, leave pos_ at 3, set fetched to
    // 2 and return S_FALSE.
    for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
        out[n] = items_[pos_];
        // Each item handed out carries its own reference, which the caller must release.
        Referenced(out[n])->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::Skip(ULONG count) {
    // Next, Skip and Reset keep pos_ within the item count; with 3 items at pos_ 2, Skip(5) moves
    // to the end and returns S_FALSE.
    const std::size_t left = items_.size() - pos_;
    if (count > left) {
        pos_ = items_.size();
        return S_FALSE;
    }
    pos_ += count;
    return S_OK;
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::Reset() {
    pos_ = 0;
    return S_OK;
}

template <typename Interface, typename Item>
HRESULT SnapshotEnum<Interface, Item>::Clone(Interface** out) {
    try {
        // Create takes items_ by value, so the clone starts at the same position with its own list
        // and its own references.
        return Create(items_, pos_, out);
    } catch (const std::bad_alloc&) {
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

// Explicit instantiation is needed because the template's members are defined in this file.
template class SnapshotEnum<IEnumConnections, ConnectData>;
template class SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*>;

}  // namespace armat::frame
