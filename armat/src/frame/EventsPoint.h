// The one connection point of an Armature object: the sinks of _IArmatureEvents.
#pragma once

#include <cstdint>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"

namespace armat::frame {

class EventsPoint final : public IConnectionPoint {
public:
    // The container owns this point; the point's references are the container's.
    explicit EventsPoint(IConnectionPointContainer* container) : container_(container) {}
    ~EventsPoint() = default;
    EventsPoint(const EventsPoint&) = delete;
    EventsPoint& operator=(const EventsPoint&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return container_->AddRef(); }
    ULONG Release() override { return container_->Release(); }

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    // Calls FieldChanged(name) on every connected sink; sink failures are ignored.
    void FireFieldChanged(BSTR name);

private:
    struct Slot {
        std::uint32_t cookie;
        ComPtr<IDispatch> sink;  // empty once unadvised
    };

    IConnectionPointContainer* container_;
    std::vector<Slot> slots_;
    std::uint32_t nextCookie_ = 1;
    int firing_ = 0;  // slots are only compacted when no event is being delivered
};

}  // namespace armat::frame
