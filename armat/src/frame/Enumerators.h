// The enumerators an Armature object hands out. Each holds a module lock while it lives.
#pragma once

#include <cstddef>
#include <vector>

#include "armat/Com.h"
#include "frame/Module.h"

namespace armat::frame {

// A snapshot of items taken when it was made, holding one reference to each; Next hands out
// counted references.
template <typename Interface, typename Item>
class SnapshotEnum final : public Interface {
public:
    static HRESULT Create(std::vector<Item> items, std::size_t pos, Interface** out);

    HRESULT QueryInterface(const IID& asked, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(Interface** out) override;

private:
    SnapshotEnum(std::vector<Item> items, std::size_t pos);
    ~SnapshotEnum();

    ModuleLock lock_;
    ULONG refs_ = 1;
    std::vector<Item> items_;
    std::size_t pos_;
};

// The connections of the events point.
using ConnectionsEnum = SnapshotEnum<IEnumConnections, ConnectData>;

// The container's connection points (there is one).
using ConnectionPointsEnum = SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*>;

}  // namespace armat::frame
