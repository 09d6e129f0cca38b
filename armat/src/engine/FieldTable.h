// The table of full field names: 7919 chained buckets, the bucket of a key chosen by
// h = h * 33 + b over its bytes (b signed). New keys go to the head of their chain; storing a
// key again replaces its descriptor in place. Iteration visits the buckets in ascending order
// and each chain from its head. The iteration order and the lists of keys holding a given
// text are kept as indexes, rebuilt after a key is added, so that the row and count
// operations do not walk the buckets on every call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace armat {

struct FieldDescriptor {
    std::uint32_t offset = 0;
    std::uint16_t kind = 0;
    std::int32_t elementSize = 0;
    std::uint16_t elementCount = 0;
};

class FieldTable {
public:
    static constexpr std::uint32_t kBuckets = 7919;

    struct Entry {
        std::string key;
        FieldDescriptor field;
        std::uint32_t hash;
        std::int32_t next;  // next entry of the chain, -1 at its end
    };

    FieldTable();

    static constexpr std::uint32_t HashStep(std::uint32_t h, char b) {
        return h * 33u +
               static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(b)));
    }
    static std::uint32_t Hash(std::string_view key);

    void Store(std::string_view key, const FieldDescriptor& field);
    const FieldDescriptor* Find(std::string_view key) const;

    // Looks up a key by its hash and an equality test on the stored key.
    template <class Equal>
    const FieldDescriptor* Find(std::uint32_t hash, Equal&& equal) const {
        for (std::int32_t i = heads_[hash % kBuckets]; i >= 0; i = entries_[i].next) {
            const Entry& e = entries_[i];
            if (e.hash == hash && equal(std::string_view(e.key))) return &e.field;
        }
        return nullptr;
    }

    std::size_t Size() const { return entries_.size(); }
    void Clear();

    // Entries in iteration order.
    const std::vector<const Entry*>& Ordered() const;
    // Entries whose key contains text, in iteration order.
    const std::vector<const Entry*>& Containing(std::string_view text) const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    void Invalidate();

    std::vector<std::int32_t> heads_;
    std::vector<Entry> entries_;
    mutable std::vector<const Entry*> ordered_;
    mutable bool orderedValid_ = false;
    mutable std::unordered_map<std::string, std::vector<const Entry*>, TextHash, std::equal_to<>>
        containing_;
};

}  // namespace armat
