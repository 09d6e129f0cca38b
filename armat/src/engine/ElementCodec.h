// Reading and writing one element of a field, given its kind and its bytes. A field whose
// element is shorter than its kind's access width touches only its own bytes: reads take the
// bytes present as the low bytes of the value, writes store the low bytes that fit.
#pragma once

#include <cstdint>
#include <string_view>

#include "armat/Com.h"
#include "armat/Variant.h"

namespace armat {

struct ElementRef {
    std::uint8_t* data;
    std::size_t size;
};

// The element's value as FieldValue gives it: VT_I2, VT_I4, VT_UI1 or VT_BSTR.
void ReadElement(std::uint16_t kind, ElementRef e, Variant* out);

// The text of a text element: its bytes up to the first zero byte.
std::string_view ElementText(ElementRef e);

// The bits that a numeric read takes, zero-extended.
std::uint32_t ElementBits(std::uint16_t kind, ElementRef e);

// Zero-fills the element and stores v by the write rules of its kind. Returns E_INVALIDARG
// for kinds that cannot be written and for values that have no integer or text form.
HRESULT WriteElement(std::uint16_t kind, ElementRef e, const Variant& v);

// Zero-fills the element and stores text (UTF-8) in a text element, cut to fit.
HRESULT WriteElementText(std::uint16_t kind, ElementRef e, std::string_view utf8);

// Zero-fills the element and stores the low bits of a number in a numeric element.
HRESULT WriteElementNumber(std::uint16_t kind, ElementRef e, std::int64_t value);

// The longest prefix of s of at most max bytes that does not end inside a UTF-8 character.
std::string_view CutUtf8(std::string_view s, std::size_t max);

}  // namespace armat
