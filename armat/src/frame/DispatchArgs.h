// Reading the arguments of an Invoke call: positional arguments arrive in reverse order,
// and a value is converted to the type the member takes, as automation callers expect.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "armat/Variant.h"

namespace armat::frame {

class DispArgs {
public:
    // Holds references only: the DispParams and argErr must outlive this reader, which copies no
    // arguments.
    DispArgs(const DispParams& p, std::uint32_t* argErr) : p_(p), argErr_(argErr) {}

    std::uint32_t Count() const { return p_.cArgs; }

    // i counts in declaration order (0 = first parameter of the member).
    const Variant& At(std::uint32_t i) const { return p_.rgvarg[p_.cArgs - 1 - i]; }

    // A BSTR is copied as is, VT_EMPTY gives an empty string and any value Integer accepts is
    // written in decimal, e.g. VT_I2 holding -5 gives "-5"; since VT_BSTR is handled first,
    // ParseDecimal never runs on this path.
    HRESULT Text(std::uint32_t i, std::u16string* out) const {
        const Variant& v = At(i);
        std::int64_t n = 0;
        if (v.vt == VT_BSTR) {
            *out = v.bstrVal;
        } else if (v.vt == VT_EMPTY) {
            out->clear();
        } else if (Integer(v, &n)) {
            const std::string s = std::to_string(n);
            out->assign(s.begin(), s.end());
        } else {
            return Fail(i, DISP_E_TYPEMISMATCH);
        }
        return S_OK;
    }

    // Reads through Integer, then checks T's range: with T = std::uint16_t, 70000 or -1 fails with
    // DISP_E_OVERFLOW, while the BSTR "42" yields 42.
    template <class T>
    HRESULT Number(std::uint32_t i, T* out) const {
        std::int64_t n = 0;
        if (!Integer(At(i), &n)) return Fail(i, DISP_E_TYPEMISMATCH);
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
            return Fail(i, DISP_E_OVERFLOW);
        *out = static_cast<T>(n);
        return S_OK;
    }

    // Only a by-reference unsigned byte pointer is accepted, and VT_EMPTY gives nullptr; the
    // pointer is passed on, not the bytes.
    HRESULT Bytes(std::uint32_t i, std::uint8_t** out) const {
        const Variant& v = At(i);
        if (v.vt == (VT_UI1 | VT_BYREF))
            *out = v.pbVal;
        else if (v.vt == VT_EMPTY)
            *out = nullptr;
        else
            return Fail(i, DISP_E_TYPEMISMATCH);
        return S_OK;
    }

    // The pointer is handed out with no AddRef here, so it stays valid only while the caller's
    // argument does.
    HRESULT Dispatch(std::uint32_t i, IDispatch** out) const {
        const Variant& v = At(i);
        if (v.vt == VT_DISPATCH)
            *out = v.pdispVal;
        else if (v.vt == VT_EMPTY)
            *out = nullptr;
        else
            return Fail(i, DISP_E_TYPEMISMATCH);
        return S_OK;
    }

private:
    // Widens each supported type to int64: VT_EMPTY reads as 0, a BSTR is parsed as decimal, and
    // any other type, floating-point included, fails.
    static bool Integer(const Variant& v, std::int64_t* out) {
        switch (v.vt) {
            case VT_EMPTY:
                *out = 0;
                return true;
            case VT_I1:
                *out = v.cVal;
                return true;
            case VT_UI1:
                *out = v.bVal;
                return true;
            case VT_I2:
                *out = v.iVal;
                return true;
            case VT_UI2:
                *out = v.uiVal;
                return true;
            case VT_I4:
            case VT_INT:
                *out = v.lVal;
                return true;
            case VT_UI4:
            case VT_UINT:
                *out = v.ulVal;
                return true;
            case VT_BOOL:
                *out = v.boolVal;
                return true;
            case VT_BSTR:
                return ParseDecimal(v.bstrVal, out);
            default:
                return false;
        }
    }

    // Optional blanks, an optional sign, digits, optional blanks; nothing else.
    static bool ParseDecimal(const std::u16string& s, std::int64_t* out) {
        std::size_t i = 0;
        while (i < s.size() && s[i] == u' ')
            ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
        const std::size_t start = i;
        std::int64_t n = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            // Rejects once the value already exceeds 2^40 before another digit, so n*10+9 stays
            // far below the int64 limit; at most about 1.1e13 gets through.
            if (n > (std::int64_t{1} << 40)) return false;
            n = n * 10 + (s[i++] - u'0');
        }
        // No digits after the blanks and sign, as in "", "  " or "-", fails; " -12 " gives -12.
        if (i == start) return false;
        while (i < s.size() && s[i] == u' ')
            ++i;
        // Trailing text other than blanks, as in "1.5" or "12a", rejects the whole string.
        if (i != s.size()) return false;
        *out = neg ? -n : n;
        return true;
    }

    HRESULT Fail(std::uint32_t i, HRESULT hr) const {
        // argErr is indexed in rgvarg order, so argument i is reported as cArgs-1-i, matching At.
        if (argErr_) *argErr_ = p_.cArgs - 1 - i;
        return hr;
    }

    const DispParams& p_;
    std::uint32_t* argErr_;
};

}  // namespace armat::frame
