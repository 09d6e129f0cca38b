// Field kinds of the record: the kind code of each xsi:type name and how many bytes at the
// start of an element a read or write of that kind touches.
#pragma once

#include <cstdint>
#include <string_view>

#include "armat/Variant.h"

namespace armat {

constexpr std::uint16_t kUnicodeStringKind = VT_BYREF | VT_BSTR;

// The kind code for an xsi:type value; anything unknown (or missing) is a text field.
std::uint16_t KindOfType(std::string_view xsiType);
std::uint16_t KindOfType(const char* xsiType);

// Bytes that a value access of this kind touches; 0 for the text kinds, which use the
// whole element.
constexpr int AccessWidth(std::uint16_t kind) {
    switch (kind) {
        case VT_I1:
        case VT_BOOL:
            return 1;
        case VT_I2:
        case VT_UI2:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return 4;
        default:
            return 0;
    }
}

constexpr bool IsNumericKind(std::uint16_t kind) {
    return AccessWidth(kind) != 0;
}

}  // namespace armat
