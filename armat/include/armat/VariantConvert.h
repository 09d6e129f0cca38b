// Value conversions between the VT kinds that cross the component boundary, following the
// automation rules that hosts and the component both rely on: text is read as a number with a
// range check, VT_BOOL reads "True"/"False" in any case or a number, and every value can be
// written as text ("True"/"False" for VT_BOOL, decimal for the integer kinds).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "armat/Com.h"
#include "armat/Text.h"
#include "armat/Variant.h"

namespace armat {

namespace detail {

template <class Char>
constexpr bool IsSpace(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char>
constexpr bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <class Char>
constexpr std::int64_t ReadDecimalImpl(std::basic_string_view<Char> s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(s[i] - '0');
        if (magnitude > (kLimit - digit) / 10) {
            magnitude = kLimit;
            continue;  // saturated; keep consuming digits
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
    return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max()
                               : static_cast<std::int64_t>(magnitude);
}

// A number as automation reads it from text: surrounding white space, an optional sign,
// digits with an optional fraction, rounded half to even. Too large for 64 bits is an overflow.
template <class Char>
constexpr HRESULT ParseNumberText(std::basic_string_view<Char> s, std::int64_t* value,
                                  bool* nonZero) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    bool negative = false;
    if (b < e && (s[b] == '+' || s[b] == '-')) negative = s[b++] == '-';
    std::uint64_t magnitude = 0;
    bool overflow = false;
    bool anyDigit = false;
    bool fractionNonZero = false;
    int firstFraction = -1;  // first digit after the point
    bool restNonZero = false;
    std::size_t i = b;
    for (; i < e && IsDigit(s[i]); ++i) {
        anyDigit = true;
        const std::uint64_t digit = static_cast<std::uint64_t>(s[i] - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (i < e && s[i] == '.') {
        for (++i; i < e && IsDigit(s[i]); ++i) {
            anyDigit = true;
            const int digit = static_cast<int>(s[i] - '0');
            if (digit != 0) fractionNonZero = true;
            if (firstFraction < 0)
                firstFraction = digit;
            else if (digit != 0)
                restNonZero = true;
        }
    }
    if (!anyDigit || i != e) return DISP_E_TYPEMISMATCH;
    if (overflow) return DISP_E_OVERFLOW;
    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || (magnitude & 1) != 0))) {
        if (magnitude == std::numeric_limits<std::uint64_t>::max()) return DISP_E_OVERFLOW;
        ++magnitude;
    }
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    if (negative ? magnitude > kLimit : magnitude >= kLimit) return DISP_E_OVERFLOW;
    *value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    *nonZero = magnitude != 0 || fractionNonZero;
    return S_OK;
}

template <class Char>
constexpr bool EqualsNoCase(std::basic_string_view<Char> text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
        if (c != static_cast<Char>(word[i])) return false;
    }
    return true;
}

constexpr bool IsIntegerKind(std::uint16_t vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

constexpr bool IsUnsignedKind(std::uint16_t vt) {
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UINT;
}

// The value of an integer or VT_BOOL variant, widened with its own sign.
constexpr std::int64_t IntegerValue(const Variant& v) {
    switch (v.vt) {
        case VT_I1:
            return v.cVal;
        case VT_UI1:
            return v.bVal;
        case VT_I2:
            return v.iVal;
        case VT_UI2:
            return v.uiVal;
        case VT_I4:
        case VT_INT:
            return v.lVal;
        case VT_UI4:
        case VT_UINT:
            return v.ulVal;
        case VT_BOOL:
            return v.boolVal;
        default:
            return 0;
    }
}

constexpr bool FitsKind(std::int64_t value, std::uint16_t vt) {
    switch (vt) {
        case VT_I1:
            return value >= -128 && value <= 127;
        case VT_UI1:
            return value >= 0 && value <= 255;
        case VT_I2:
            return value >= -32768 && value <= 32767;
        case VT_UI2:
            return value >= 0 && value <= 65535;
        case VT_I4:
        case VT_INT:
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        case VT_UI4:
        case VT_UINT:
            return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
        default:
            return false;
    }
}

// Stores the low bits of value in the member of the integer kind vt.
inline void SetInteger(Variant& v, std::uint16_t vt, std::int64_t value) {
    v.vt = vt;
    v.raw = 0;
    switch (vt) {
        case VT_I1:
            v.cVal = static_cast<std::int8_t>(value);
            break;
        case VT_UI1:
            v.bVal = static_cast<std::uint8_t>(value);
            break;
        case VT_I2:
            v.iVal = static_cast<std::int16_t>(value);
            break;
        case VT_UI2:
            v.uiVal = static_cast<std::uint16_t>(value);
            break;
        case VT_UI4:
        case VT_UINT:
            v.ulVal = static_cast<std::uint32_t>(value);
            break;
        default:
            v.lVal = static_cast<std::int32_t>(value);
            break;
    }
}

}  // namespace detail

// Decimal reading with the usual rule: leading white space, an optional sign, digits up to the
// first non-digit; no digits gives 0. Digits accumulate in 64 bits and saturate there, so a
// caller that keeps the low 8, 16 or 32 bits gets the low bits of the number written.
constexpr std::int64_t ReadDecimal(std::string_view s) {
    return detail::ReadDecimalImpl(s);
}
constexpr std::int64_t ReadDecimal(std::u16string_view s) {
    return detail::ReadDecimalImpl(s);
}

// Converts a text (UTF-8 or UTF-16) to the kind vt into dst, as ChangeType does for a
// VT_BSTR value; saves building the VT_BSTR first.
template <class Char>
inline HRESULT ChangeTypeFromText(Variant& dst, std::basic_string_view<Char> text,
                                  std::uint16_t vt) {
    Variant r;
    if (vt == VT_EMPTY) {
    } else if (vt == VT_BSTR) {
        r.vt = VT_BSTR;
        if constexpr (sizeof(Char) == 1) {
            r.bstrVal = Utf8ToUtf16(std::string_view(text.data(), text.size()));
        } else {
            r.bstrVal.assign(text.begin(), text.end());
        }
    } else if (vt == VT_BOOL) {
        bool value = false;
        if (detail::EqualsNoCase(text, "true")) {
            value = true;
        } else if (!detail::EqualsNoCase(text, "false")) {
            std::int64_t n = 0;
            const HRESULT hr = detail::ParseNumberText(text, &n, &value);
            if (FAILED(hr) && hr != DISP_E_OVERFLOW) return hr;
            if (hr == DISP_E_OVERFLOW) value = true;  // a huge number is still not zero
        }
        r.vt = VT_BOOL;
        r.raw = 0;
        r.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (detail::IsIntegerKind(vt)) {
        std::int64_t value = 0;
        bool nonZero = false;
        const HRESULT hr = detail::ParseNumberText(text, &value, &nonZero);
        if (FAILED(hr)) return hr;
        if (!detail::FitsKind(value, vt)) return DISP_E_OVERFLOW;
        detail::SetInteger(r, vt, value);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    dst = std::move(r);
    return S_OK;
}

// Converts src to the kind vt into dst (dst may be src). On failure dst is left unchanged and
// the result is DISP_E_TYPEMISMATCH (not a number, or a kind that cannot be converted) or
// DISP_E_OVERFLOW (outside the range of vt).
inline HRESULT ChangeType(Variant& dst, const Variant& src, std::uint16_t vt) {
    if (src.vt == VT_BSTR && vt != VT_BSTR) {
        return ChangeTypeFromText(dst, std::u16string_view(src.bstrVal), vt);
    }
    Variant r;
    if (src.vt == vt) {
        r = src;
    } else if (vt == VT_EMPTY) {
        // an empty variant
    } else if (vt == VT_BSTR) {
        r.vt = VT_BSTR;
        if (src.vt == VT_EMPTY) {
        } else if (src.vt == VT_BOOL) {
            r.bstrVal = src.boolVal ? u"True" : u"False";
        } else if (detail::IsIntegerKind(src.vt)) {
            const std::string digits = std::to_string(detail::IntegerValue(src));
            r.bstrVal.assign(digits.begin(), digits.end());
        } else {
            return DISP_E_TYPEMISMATCH;
        }
    } else if (vt == VT_BOOL) {
        bool value = false;
        if (src.vt == VT_EMPTY) {
        } else if (detail::IsIntegerKind(src.vt)) {
            value = detail::IntegerValue(src) != 0;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        r.vt = VT_BOOL;
        r.raw = 0;
        r.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (detail::IsIntegerKind(vt)) {
        std::int64_t value = 0;
        if (src.vt == VT_EMPTY) {
        } else if (src.vt == VT_BOOL) {
            // True is -1; the unsigned kinds take its bits (255, 65535, 0xFFFFFFFF).
            value = src.boolVal;
            if (detail::IsUnsignedKind(vt) && value < 0) {
                detail::SetInteger(r, vt, value);
                dst = std::move(r);
                return S_OK;
            }
        } else if (detail::IsIntegerKind(src.vt)) {
            value = detail::IntegerValue(src);
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        if (!detail::FitsKind(value, vt)) return DISP_E_OVERFLOW;
        detail::SetInteger(r, vt, value);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    dst = std::move(r);
    return S_OK;
}

// The text of a value as ChangeType to VT_BSTR gives it, in UTF-8.
inline HRESULT VariantToUtf8(const Variant& v, std::string* out) {
    if (v.vt == VT_BSTR) {
        *out = Utf16ToUtf8(v.bstrVal);
        return S_OK;
    }
    Variant text;
    const HRESULT hr = ChangeType(text, v, VT_BSTR);
    if (FAILED(hr)) return hr;
    *out = Utf16ToUtf8(text.bstrVal);
    return S_OK;
}

}  // namespace armat
