// The laid-out record: the FieldTable, the running record size and the host's buffer. Every
// element address is checked against the record size, so no access leaves the record, and
// no access happens while no buffer is attached.
#pragma once

#include <cstdint>
#include <string_view>

#include "armat/Com.h"
#include "armat/Variant.h"
#include "engine/ElementCodec.h"
#include "engine/FieldTable.h"

namespace armat {

// Result of an access while no record buffer is attached.
constexpr HRESULT kNoRecordBuffer = E_POINTER;

class FieldStore {
public:
    FieldTable& Table() { return table_; }
    const FieldTable& Table() const { return table_; }
    std::int32_t Size() const { return size_; }
    std::uint8_t* Buffer() const { return buffer_; }
    void AttachBuffer(std::uint8_t* buffer) { buffer_ = buffer; }
    void Clear();

    // Places a field at the end of the record without storing it: f gets the descriptor and
    // the record grows. Refused (false) as Append refuses.
    bool Place(std::uint16_t kind, std::int64_t elementSize, std::int64_t elements,
               FieldDescriptor* f);

    // Lays a field out at the end of the record with the given element size and number of
    // elements (rows times count). A field that would take the record past 2^31 - 1 bytes is
    // refused and -1 returned, else the index of its table entry. Element counts above 65535
    // are held as 65535.
    std::int64_t Append(std::string_view key, std::uint16_t kind, std::int64_t elementSize,
                        std::int64_t elements, bool* replaced = nullptr);
    // The same with the key's hash already known (FieldTable::Hash).
    std::int64_t Append(std::uint32_t hash, std::string_view key, std::uint16_t kind,
                        std::int64_t elementSize, std::int64_t elements, bool* replaced);

    // The element used for index (the last one when index is beyond the count), or a null
    // data pointer when there is no buffer or the element would not lie inside the record.
    ElementRef Element(const FieldDescriptor& f, std::uint16_t index) const;

    HRESULT Get(const FieldDescriptor& f, std::uint16_t index, Variant* out) const;
    HRESULT Put(const FieldDescriptor& f, std::uint16_t index, const Variant& v);
    HRESULT PutText(const FieldDescriptor& f, std::uint16_t index, std::string_view utf8);
    HRESULT PutNumber(const FieldDescriptor& f, std::uint16_t index, std::int64_t value);

private:
    FieldTable table_;
    std::int32_t size_ = 0;
    std::uint8_t* buffer_ = nullptr;
};

}  // namespace armat
