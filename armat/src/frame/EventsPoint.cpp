/*
 * Keeps the sinks of the events dispinterface as cookie-and-pointer slots. Advise stores the
 * sink's events interface under the next cookie, counting up from 1, and Unadvise empties its
 * slot. Slots are compacted only when no FireFieldChanged is running, because firing walks slots_
 * by index. AddRef and Release of the point go to the container, so a reference to the point keeps
 * the whole object alive.
 */
#include "frame/EventsPoint.h"

#include <new>
#include <string>

#include "frame/Enumerators.h"

namespace armat::frame {

HRESULT EventsPoint::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IConnectionPoint)) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT EventsPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = DIID__IArmatureEvents;
    return S_OK;
}

HRESULT EventsPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = container_;
    // The caller receives a counted reference to the owning container.
    container_->AddRef();
    return S_OK;
}

HRESULT EventsPoint::Advise(IUnknown* sink, std::uint32_t* cookie) {
    if (cookie) *cookie = 0;
    if (!sink || !cookie) return E_POINTER;
    ComPtr<IDispatch> events;
    // A sink without the events interface, or one that reports success with a null pointer, is
    // refused.
    if (FAILED(sink->QueryInterface(DIID__IArmatureEvents, events.PutVoid())) || !events)
        return CONNECT_E_CANNOTCONNECT;
    try {
        // The cookie advances only after the slot is stored, so a failed push_back uses up no
        // cookie.
        slots_.push_back(Slot{nextCookie_, std::move(events)});
    } catch (const std::bad_alloc&) {
        return CONNECT_E_ADVISELIMIT;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT EventsPoint::Unadvise(std::uint32_t cookie) {
    for (Slot& s : slots_) {
        // Emptied slots are skipped, so unadvising the same cookie a second time returns
        // CONNECT_E_NOCONNECTION.
        if (s.cookie != cookie || !s.sink) continue;
        // Releasing the sink may call back into this point; take it out of the slot first.
        ComPtr<IDispatch> gone = std::move(s.sink);
        s.sink.Reset();
        // During delivery the emptied slot is left for FireFieldChanged to remove, since erasing
        // would shift the indices it is walking.
        if (firing_ == 0) std::erase_if(slots_, [](const Slot& x) { return !x.sink; });
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EventsPoint::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        std::vector<ConnectData> items;
        for (const Slot& s : slots_)
            if (s.sink) items.push_back(ConnectData{s.sink.Get(), s.cookie});
        return ConnectionsEnum::Create(std::move(items), 0, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void EventsPoint::FireFieldChanged(BSTR name) {
    // The count is taken once, so sinks advised during delivery first receive the next event.
    const std::size_t count = slots_.size();
    // firing_ counts nested deliveries, e.g. a sink whose handler triggers another field change;
    // only the outermost one compacts.
    ++firing_;
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        // The local copy keeps the sink alive even if it unadvises itself inside Invoke.
        ComPtr<IDispatch> sink = slots_[i].sink;
        if (!sink) continue;
        try {
            // Each sink gets its own copy: a sink may keep or change what it is given.
            Variant arg = Variant::Str(name ? std::u16string(name) : std::u16string());
            DispParams params{&arg, 1};
            // The result of Invoke is ignored, so a failing sink does not stop delivery to the
            // rest.
            sink->Invoke(DISPID_FieldChanged, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                         &params, nullptr, nullptr, nullptr);
        } catch (...) {
            // A failing sink never reaches the caller of Validate.
        }
    }
    if (--firing_ == 0) std::erase_if(slots_, [](const Slot& x) { return !x.sink; });
}

}  // namespace armat::frame
