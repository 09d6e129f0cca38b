// An extra interface of Armature for tools: the laid-out fields with their place in the
// record, in the order the FieldTable iterates them (the order of the text form).
#pragma once

#include <cstdint>

#include "armat/Com.h"

namespace armat {

constexpr IID IID_IArmatureLayout = {
    0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x11}};

struct FieldLayout {
    const char* name;  // full field name, UTF-8, valid during the callback only
    std::uint32_t offset;
    std::uint16_t kind;
    std::int32_t elementSize;
    std::uint16_t elementCount;
};

// Called once per field; returning false stops the enumeration.
using FieldLayoutVisitor = bool (*)(void* context, const FieldLayout& field);

struct IArmatureLayout : IUnknown {
    virtual HRESULT EnumFields(FieldLayoutVisitor visit, void* context) = 0;

protected:
    ~IArmatureLayout() = default;
};

}  // namespace armat
