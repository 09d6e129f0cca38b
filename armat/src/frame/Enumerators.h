// The enumerators an Armature object hands out. Each holds a module lock while it lives.
#pragma once

#include <cstddef>
#include <vector>

#include "armat/Com.h"
#include "armat/ComPtr.h"
#include "frame/Module.h"

namespace armat::frame {

// A snapshot of the connections at the time it was made; Next hands out counted references.
class ConnectionsEnum final : public IEnumConnections {
public:
    static HRESULT Create(std::vector<ConnectData> items, std::size_t pos, IEnumConnections** out);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Next(ULONG count, ConnectData* out, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnections** out) override;

private:
    ConnectionsEnum(std::vector<ConnectData> items, std::size_t pos);
    ~ConnectionsEnum();

    ModuleLock lock_;
    ULONG refs_ = 1;
    std::vector<ConnectData> items_;  // each unk holds one reference of ours
    std::size_t pos_;
};

// Enumerates the container's connection points (there is one).
class ConnectionPointsEnum final : public IEnumConnectionPoints {
public:
    static HRESULT Create(std::vector<ComPtr<IConnectionPoint>> items, std::size_t pos,
                          IEnumConnectionPoints** out);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnectionPoints** out) override;

private:
    ConnectionPointsEnum(std::vector<ComPtr<IConnectionPoint>> items, std::size_t pos)
        : items_(std::move(items)), pos_(pos) {}
    ~ConnectionPointsEnum() = default;

    ModuleLock lock_;
    ULONG refs_ = 1;
    std::vector<ComPtr<IConnectionPoint>> items_;
    std::size_t pos_;
};

}  // namespace armat::frame
