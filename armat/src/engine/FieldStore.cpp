/*
 * Lays fields out one after another in a single record and reads and writes their elements in a
 * buffer the host attaches. Place computes a field's offset from the running size and grows that
 * size; Append places the field and then stores its descriptor in the table. Every access goes
 * through Element, which bounds the element against the record size before handing the bytes to
 * the element codec. Clear drops the table, the size and the buffer together, so a buffer must be
 * attached again after a new layout.
 */
#include "engine/FieldStore.h"

#include <algorithm>
#include <limits>

namespace armat {

void FieldStore::Clear() {
    table_.Clear();
    size_ = 0;
    buffer_ = nullptr;
}

bool FieldStore::Place(std::uint16_t kind, std::int64_t elementSize, std::int64_t elements,
                       FieldDescriptor* f) {
    constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max();
    // A field needs at least one element. An element size of 0 is allowed and takes no bytes.
    if (elementSize < 0 || elements < 1) return false;
    std::int64_t bytes = 0;
    // Both the product and the sum are checked. 70000 elements of 40000 bytes come to 2.8e9 and
    // are refused, and so is a field that fits alone but would push size_ past 2^31 - 1.
    if (__builtin_mul_overflow(elementSize, elements, &bytes) || bytes > kMaxSize - size_) {
        return false;
    }
    f->offset = static_cast<std::uint32_t>(size_);
    f->kind = kind;
    f->elementSize = static_cast<std::int32_t>(elementSize);
    // Only the count is clipped, not the bytes reserved: a field of 70000 elements keeps its full
    // length but can address only its first 65535.
    f->elementCount = static_cast<std::uint16_t>(std::min<std::int64_t>(elements, 65535));
    size_ += static_cast<std::int32_t>(bytes);
    return true;
}

std::int64_t FieldStore::Append(std::string_view key, std::uint16_t kind, std::int64_t elementSize,
                                std::int64_t elements, bool* replaced) {
    return Append(FieldTable::Hash(key), key, kind, elementSize, elements, replaced);
}

std::int64_t FieldStore::Append(std::uint32_t hash, std::string_view key, std::uint16_t kind,
                                std::int64_t elementSize, std::int64_t elements, bool* replaced) {
    FieldDescriptor f;
    // A refused placement returns before anything changes, so size_ and the table stay as they
    // were. A key stored again takes new room, and its descriptor points there.
    if (!Place(kind, elementSize, elements, &f)) return -1;
    return table_.Store(hash, key, f, replaced);
}

ElementRef FieldStore::Element(const FieldDescriptor& f, std::uint16_t index) const {
    if (!buffer_ || f.elementCount == 0 || f.elementSize < 0) return {nullptr, 0};
    // An index past the end maps to the last element: index 7 of a 3-element field uses element 2.
    const std::uint64_t e = index < f.elementCount ? index : f.elementCount - 1u;
    const std::uint64_t size = static_cast<std::uint64_t>(f.elementSize);
    // 64-bit arithmetic keeps offset + 65534 * elementSize from wrapping before the bound test.
    const std::uint64_t at = f.offset + e * size;
    if (at + size > static_cast<std::uint64_t>(size_)) return {nullptr, 0};
    return {buffer_ + at, static_cast<std::size_t>(size)};
}

HRESULT FieldStore::Get(const FieldDescriptor& f, std::uint16_t index, Variant* out) const {
    const ElementRef e = Element(f, index);
    // Null data means either no buffer (kNoRecordBuffer) or an element outside the record
    // (E_UNEXPECTED).
    if (!e.data) return buffer_ ? E_UNEXPECTED : kNoRecordBuffer;
    ReadElement(f.kind, e, out);
    return S_OK;
}

HRESULT FieldStore::Put(const FieldDescriptor& f, std::uint16_t index, const Variant& v) {
    const ElementRef e = Element(f, index);
    if (!e.data) return buffer_ ? E_UNEXPECTED : kNoRecordBuffer;
    return WriteElement(f.kind, e, v);
}

HRESULT FieldStore::PutText(const FieldDescriptor& f, std::uint16_t index, std::string_view utf8) {
    const ElementRef e = Element(f, index);
    if (!e.data) return buffer_ ? E_UNEXPECTED : kNoRecordBuffer;
    return WriteElementText(f.kind, e, utf8);
}

HRESULT FieldStore::PutNumber(const FieldDescriptor& f, std::uint16_t index, std::int64_t value) {
    const ElementRef e = Element(f, index);
    if (!e.data) return buffer_ ? E_UNEXPECTED : kNoRecordBuffer;
    return WriteElementNumber(f.kind, e, value);
}

}  // namespace armat
