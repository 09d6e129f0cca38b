/*
 * Encodes and decodes single record elements. Numeric kinds go through low-byte-first loops
 * limited to the kind's access width and the element size. Text kinds go through zero-terminated
 * UTF-8 bytes cut on a character boundary. Every writer zero-fills the element before it stores
 * anything, so a refused or short value leaves zeros rather than old bytes. WriteElement picks the
 * path by the field's kind and converts the Variant to fit it, while ReadElement maps each kind
 * onto the four Variant types callers receive.
 */
#include "engine/ElementCodec.h"

#include <algorithm>
#include <cstring>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "engine/FieldKinds.h"

namespace armat {

namespace {

// A 2-byte kind on a 1-byte element touches one byte. A text kind has width 0 and touches none
// here.
std::size_t TouchedBytes(std::uint16_t kind, ElementRef e) {
    return std::min<std::size_t>(static_cast<std::size_t>(AccessWidth(kind)), e.size);
}

// Stores bytes low first: bits 0x1234 on a VT_I2 element of size 2 give 34 12, and on size 1 only
// 34.
void StoreBits(std::uint16_t kind, ElementRef e, std::uint32_t bits) {
    const std::size_t n = TouchedBytes(kind, e);
    for (std::size_t i = 0; i < n; ++i)
        e.data[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

bool IsTextKind(std::uint16_t kind) {
    return kind == VT_BSTR;
}

bool EqualsAscii(std::u16string_view s, std::string_view ascii) {
    if (s.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != static_cast<char16_t>(ascii[i])) return false;
    }
    return true;
}

// A field of length 0 has no bytes, and its element may have no address at all.
void ZeroFill(ElementRef e) {
    if (e.size) std::memset(e.data, 0, e.size);
}

}  // namespace

// Reverses StoreBits: bytes 34 12 read as 0x1234. Missing high bytes stay zero, so no sign
// extension happens at this step.
std::uint32_t ElementBits(std::uint16_t kind, ElementRef e) {
    const std::size_t n = TouchedBytes(kind, e);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < n; ++i)
        bits |= static_cast<std::uint32_t>(e.data[i]) << (8 * i);
    return bits;
}

std::string_view ElementText(ElementRef e) {
    const auto* p = reinterpret_cast<const char*>(e.data);
    // An element filled to its last byte has no terminator, and then the whole element is the
    // text.
    const void* zero = std::memchr(p, 0, e.size);
    return {p, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : e.size};
}

// Unsigned kinds come back as the signed type of the same width, so 0xFFFF in a VT_UI2 reads as
// -1. VT_I1 and VT_BOOL come back as an unsigned byte. Every other kind, the Unicode string kind
// included, is read as UTF-8 text.
void ReadElement(std::uint16_t kind, ElementRef e, Variant* out) {
    out->raw = 0;
    switch (kind) {
        case VT_I2:
        case VT_UI2:
            out->vt = VT_I2;
            out->iVal = static_cast<std::int16_t>(ElementBits(kind, e));
            return;
        case VT_I4:
        case VT_INT:
        case VT_UI4:
        case VT_UINT:
            out->vt = VT_I4;
            out->lVal = static_cast<std::int32_t>(ElementBits(kind, e));
            return;
        case VT_I1:
        case VT_BOOL:
            out->vt = VT_UI1;
            out->bVal = static_cast<std::uint8_t>(ElementBits(kind, e));
            return;
        default:
            out->vt = VT_BSTR;
            out->bstrVal = Utf8ToUtf16(ElementText(e));
            return;
    }
}

std::string_view CutUtf8(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    // Example: "aé" (61 C3 A9) cut at 2 looks at s[2] = A9, a continuation byte, backs up to n = 1
    // and returns "a".
    std::size_t n = max;
    // Back up over at most three continuation bytes to the start of the cut character.
    for (int step = 0; step < 3 && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80;
         ++step) {
        --n;
    }
    if (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n = max;  // not UTF-8
    return s.substr(0, n);
}

HRESULT WriteElementText(std::uint16_t kind, ElementRef e, std::string_view utf8) {
    ZeroFill(e);
    // A numeric field is refused here after being zeroed; WriteElement turns numbers into text
    // itself before it calls this for text kinds.
    if (!IsTextKind(kind)) return E_INVALIDARG;
    const std::string_view fit = CutUtf8(utf8, e.size);
    if (!fit.empty()) std::memcpy(e.data, fit.data(), fit.size());
    return S_OK;
}

HRESULT WriteElementNumber(std::uint16_t kind, ElementRef e, std::int64_t value) {
    ZeroFill(e);
    if (!IsNumericKind(kind)) return E_INVALIDARG;
    // Only the low 32 bits pass on, and StoreBits keeps only as many bytes as the width allows:
    // 70000 into a 2-byte field stores 0x1170.
    StoreBits(kind, e, static_cast<std::uint32_t>(value));
    return S_OK;
}

HRESULT WriteElement(std::uint16_t kind, ElementRef e, const Variant& v) {
    if (IsNumericKind(kind)) {
        if (v.vt == VT_BSTR) {
            if (kind == VT_BOOL) {
                // Any text other than exactly "true" or "True", such as "TRUE" or "1", stores 0.
                const bool yes = EqualsAscii(v.bstrVal, "true") || EqualsAscii(v.bstrVal, "True");
                return WriteElementNumber(kind, e, yes ? 1 : 0);
            }
            // Only ASCII digits matter, so the UTF-16 text reads the same as its UTF-8 form.
            return WriteElementNumber(kind, e, ReadDecimal(std::u16string_view(v.bstrVal)));
        }
        // Empty values, booleans and integer types go through IntegerValue. Any other type is
        // refused with the element zeroed.
        if (v.vt != VT_EMPTY && v.vt != VT_BOOL && !detail::IsIntegerKind(v.vt)) {
            ZeroFill(e);
            return E_INVALIDARG;
        }
        return WriteElementNumber(kind, e, detail::IntegerValue(v));
    }
    if (IsTextKind(kind)) {
        if (v.vt == VT_BSTR) return WriteElementText(kind, e, Utf16ToUtf8(v.bstrVal));
        // Other values are stored as their text ("True"/"False", decimal numbers).
        Variant text;
        if (FAILED(ChangeType(text, v, VT_BSTR))) {
            ZeroFill(e);
            return E_INVALIDARG;
        }
        return WriteElementText(kind, e, Utf16ToUtf8(text.bstrVal));
    }
    // Kinds that are neither numeric nor VT_BSTR, such as the Unicode string kind, cannot be
    // written.
    ZeroFill(e);
    return E_INVALIDARG;
}

}  // namespace armat
