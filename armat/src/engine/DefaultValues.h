// Default values of the description: which elements of a field a default fills and with
// what, and a plan that keeps the result of the layout walk as ready element images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "armat/Variant.h"
#include "engine/FieldStore.h"

namespace armat {

// One field as the walk meets it, with what its default needs.
struct DefaultSource {
    bool insideStructure;
    std::int64_t count;
    std::int64_t rows;
    bool hasDefault;
    std::string_view text;  // the defaultValue attribute, empty when missing
};

// Elements 0 .. elements - 1 get the value; no elements when nothing is written, also when
// the default does not convert to the field's kind (not a number, out of range).
struct FieldDefault {
    std::int64_t elements = 0;
    bool isText = false;
    std::string_view text;
    Variant value;
};

FieldDefault DefaultOf(const FieldDescriptor& f, const DefaultSource& source);

// Writes a default through the write rules of the field's kind.
void WriteDefault(FieldStore& store, const FieldDescriptor& f, const FieldDefault& d);

// The defaults of the last layout walk, as the bytes each element gets. A description is not
// changed once handed over, so when the document, root path, version and DataItem are those of
// that walk, filling a record needs no second walk of the document. Walks in which a field
// replaced another of the same name, or was refused, are not kept: their defaults depend on
// the finished table, and the document is walked again for them.
class DefaultsPlan {
public:
    static constexpr std::size_t kMaxImageBytes = std::size_t{16} << 20;

    struct Key {
        const void* document = nullptr;
        std::string rootXPath;
        std::string version;
        std::string dataItem;
        bool operator==(const Key&) const = default;
    };

    void Reset();
    void Begin(Key key);
    // Records the default of a field just laid out as entry of the table.
    void Add(std::uint32_t entry, const FieldDescriptor& f, const DefaultSource& source);
    // The walk met a field whose default cannot be settled yet.
    void Spoil() { spoiled_ = true; }
    void Finish() { ready_ = !spoiled_; }

    bool Matches(const Key& key) const { return ready_ && key == key_; }
    void Apply(FieldStore& store) const;

private:
    struct Item {
        std::uint32_t entry;
        std::uint32_t elements;
        std::uint32_t image;  // offset of the element image
        std::uint32_t size;
    };

    Key key_;
    bool ready_ = false;
    bool spoiled_ = false;
    std::vector<Item> items_;
    std::vector<std::uint8_t> images_;
};

}  // namespace armat
