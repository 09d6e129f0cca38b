/*
 * Stores field descriptors in chained hash buckets whose chains are index links into one entries
 * vector, with the key bytes copied into fixed blocks. Adding a key clears the cached iteration
 * order and text lists, because entries_ may reallocate, and bumps the generation so holders of
 * those lists know to ask again. Replacing a descriptor keeps them. Ordered and Containing rebuild
 * their lists lazily on the first call after that.
 */
#include "engine/FieldTable.h"

#include <algorithm>

namespace armat {

namespace {
// Queries with many different texts would otherwise grow the cache without end.
constexpr std::size_t kMaxCachedTexts = 512;
}  // namespace

FieldTable::FieldTable() : heads_(kBuckets, -1) {}

std::uint32_t FieldTable::Store(std::uint32_t h, std::string_view key, const FieldDescriptor& field,
                                bool* replaced) {
    if (replaced) *replaced = false;
    // A key already present gets the new descriptor in place and keeps its index, so nothing
    // cached needs invalidating.
    for (std::int32_t i = heads_[h % kBuckets]; i >= 0; i = entries_[i].next) {
        Entry& e = entries_[i];
        if (e.hash == h && e.key == key) {
            e.field = field;
            if (replaced) *replaced = true;
            return static_cast<std::uint32_t>(i);
        }
    }
    std::int32_t& head = heads_[h % kBuckets];
    // The new entry links to the old head, so the most recent key of a bucket is found and
    // iterated first.
    entries_.push_back(Entry{KeepKey(key), field, h, head});
    head = static_cast<std::int32_t>(entries_.size() - 1);
    Invalidate();
    return static_cast<std::uint32_t>(head);
}

const FieldDescriptor* FieldTable::Find(std::string_view key) const {
    return Find(Hash(key), [key](std::string_view k) { return k == key; });
}

std::string_view FieldTable::KeepKey(std::string_view key) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    // A key that does not fit opens a new block of 64 KiB, or of the key's own size when longer,
    // and the rest of the old block goes unused. Earlier blocks never move, so views into them
    // stay valid.
    if (key.size() > keyBlockFree_) {
        const std::size_t size = std::max(kBlockSize, key.size());
        keyBlocks_.push_back(std::make_unique<char[]>(size));
        keyBlockNext_ = keyBlocks_.back().get();
        keyBlockFree_ = size;
    }
    char* at = keyBlockNext_;
    std::copy(key.begin(), key.end(), at);
    keyBlockNext_ += key.size();
    keyBlockFree_ -= key.size();
    return {at, key.size()};
}

std::int64_t FieldTable::IndexOf(std::string_view key) const {
    const std::uint32_t h = Hash(key);
    for (std::int32_t i = heads_[h % kBuckets]; i >= 0; i = entries_[i].next) {
        if (entries_[i].hash == h && entries_[i].key == key) return i;
    }
    return -1;
}

void FieldTable::Clear() {
    heads_.assign(kBuckets, -1);
    entries_.clear();
    // Freeing the blocks ends every key view, which is why entries_ is cleared in the same step.
    keyBlocks_.clear();
    keyBlockFree_ = 0;
    keyBlockNext_ = nullptr;
    Invalidate();
}

void FieldTable::Invalidate() {
    // Entries may have moved when the vector grew, so every cached pointer goes.
    orderedValid_ = false;
    ordered_.clear();
    containing_.clear();
    ++generation_;
}

const std::vector<const FieldTable::Entry*>& FieldTable::Ordered() const {
    if (!orderedValid_) {
        ordered_.clear();
        ordered_.reserve(entries_.size());
        // Bucket order and then chain order, so the result follows the hashes rather than the
        // order in which keys were added.
        for (std::int32_t head : heads_) {
            for (std::int32_t i = head; i >= 0; i = entries_[i].next) {
                ordered_.push_back(&entries_[i]);
            }
        }
        orderedValid_ = true;
    }
    return ordered_;
}

const std::vector<const FieldTable::Entry*>& FieldTable::Containing(std::string_view text) const {
    if (auto it = containing_.find(text); it != containing_.end()) return it->second;
    // Dropping every list at the cap also bumps the generation, because references handed out
    // earlier no longer refer to live lists.
    if (containing_.size() >= kMaxCachedTexts) {
        containing_.clear();
        ++generation_;
    }
    std::vector<const Entry*> matches;
    for (const Entry* e : Ordered()) {
        // A plain substring test: "Pos." matches both "Pos.X" and "MyPos.X".
        if (e->key.find(text) != std::string_view::npos) matches.push_back(e);
    }
    // The reference returned points into a map node, which a later rehash does not move; it lasts
    // until the next clear.
    return containing_.emplace(std::string(text), std::move(matches)).first->second;
}

}  // namespace armat
