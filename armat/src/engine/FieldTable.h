// The table of full field names: 7919 chained buckets, the bucket of a key chosen by
// h = h * 33 + b over its bytes (b signed). New keys go to the head of their chain; storing a
// key again replaces its descriptor in place. Iteration visits the buckets in ascending order
// and each chain from its head. The iteration order and the lists of keys holding a given
// text are kept as indexes, rebuilt after a key is added, so that the row and count
// operations do not walk the buckets on every call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
        std::string_view key;  // held in the table's key blocks
        FieldDescriptor field;
        std::uint32_t hash = 0;
        std::int32_t next = -1;  // next entry of the chain, -1 at its end
    };

    FieldTable();

    static constexpr std::uint32_t HashStep(std::uint32_t h, char b) {
        return h * 33u +
               static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(b)));
    }
    static constexpr std::uint32_t Byte(char b) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(b)));
    }
    // Four steps at once: h * 33^4 + b0 * 33^3 + b1 * 33^2 + b2 * 33 + b3, which shortens the
    // chain of dependent operations.
    static constexpr std::uint32_t HashStep4(std::uint32_t h, std::uint32_t b0, std::uint32_t b1,
                                             std::uint32_t b2, std::uint32_t b3) {
        return h * 1185921u + b0 * 35937u + b1 * 1089u + b2 * 33u + b3;
    }
    static std::uint32_t Hash(std::string_view key) {
        std::uint32_t h = 0;
        std::size_t i = 0;
        for (; i + 4 <= key.size(); i += 4) {
            h = HashStep4(h, Byte(key[i]), Byte(key[i + 1]), Byte(key[i + 2]), Byte(key[i + 3]));
        }
        for (; i < key.size(); ++i)
            h = HashStep(h, key[i]);
        return h;
    }

    // Stores a key and gives the index of its entry (the same index when it was present, in
    // which case replaced is set).
    std::uint32_t Store(std::string_view key, const FieldDescriptor& field,
                        bool* replaced = nullptr) {
        return Store(Hash(key), key, field, replaced);
    }
    // The same with the key's hash already known.
    std::uint32_t Store(std::uint32_t hash, std::string_view key, const FieldDescriptor& field,
                        bool* replaced);
    // Asks for the bucket of a hash ahead of a Store.
    void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&heads_[hash % kBuckets]); }

    const Entry& At(std::uint32_t index) const { return entries_[index]; }
    const FieldDescriptor* Find(std::string_view key) const;
    // The index of a key's entry, -1 when it is not present.
    std::int64_t IndexOf(std::string_view key) const;

    // Looks up a key by its hash and an equality test on the stored key.
    template <class Equal>
    const FieldDescriptor* Find(std::uint32_t hash, Equal&& equal) const {
        for (std::int32_t i = heads_[hash % kBuckets]; i >= 0; i = entries_[i].next) {
            const Entry& e = entries_[i];
            if (e.hash == hash && equal(e.key)) return &e.field;
        }
        return nullptr;
    }

    std::size_t Size() const { return entries_.size(); }
    void Clear();

    // Entries in iteration order.
    const std::vector<const Entry*>& Ordered() const;
    // Changes whenever lists given out by Ordered or Containing may no longer be valid.
    std::uint64_t Generation() const { return generation_; }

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
    // A copy of key that lives as long as the table's keys (until Clear).
    std::string_view KeepKey(std::string_view key);

    std::vector<std::int32_t> heads_;
    // Key bytes live in blocks that never move, so entries can hold views of them and adding
    // a key costs no allocation of its own.
    std::vector<std::unique_ptr<char[]>> keyBlocks_;
    std::size_t keyBlockFree_ = 0;
    char* keyBlockNext_ = nullptr;
    std::vector<Entry> entries_;
    mutable std::vector<const Entry*> ordered_;
    mutable bool orderedValid_ = false;
    mutable std::uint64_t generation_ = 0;
    mutable std::unordered_map<std::string, std::vector<const Entry*>, TextHash, std::equal_to<>>
        containing_;
};

}  // namespace armat
