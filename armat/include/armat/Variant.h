// A tagged value as it crosses the component boundary, with the VT codes of automation.
#pragma once

#include <cstdint>
#include <string>

#include "armat/Com.h"

namespace armat {

enum : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

// A BSTR passed into a call: UTF-16, zero-terminated; a null BSTR is an empty text.
using BSTR = const char16_t*;

struct Variant {
    std::uint16_t vt = VT_EMPTY;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        VARIANT_BOOL boolVal;
        std::uint8_t* pbVal;  // VT_UI1 | VT_BYREF: a record buffer handed through Invoke
        IDispatch* pdispVal;  // VT_DISPATCH: not owned by the Variant
        std::int64_t raw = 0;
    };
    std::u16string bstrVal;  // VT_BSTR

    static Variant I2(std::int16_t v) {
        Variant r;
        r.vt = VT_I2;
        r.iVal = v;
        return r;
    }
    static Variant I4(std::int32_t v) {
        Variant r;
        r.vt = VT_I4;
        r.lVal = v;
        return r;
    }
    static Variant UI1(std::uint8_t v) {
        Variant r;
        r.vt = VT_UI1;
        r.bVal = v;
        return r;
    }
    static Variant Bool(bool v) {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    static Variant Str(std::u16string v) {
        Variant r;
        r.vt = VT_BSTR;
        r.bstrVal = std::move(v);
        return r;
    }
    static Variant Bytes(std::uint8_t* p) {
        Variant r;
        r.vt = VT_UI1 | VT_BYREF;
        r.pbVal = p;
        return r;
    }
    static Variant Dispatch(IDispatch* p) {
        Variant r;
        r.vt = VT_DISPATCH;
        r.pdispVal = p;
        return r;
    }
};

}  // namespace armat
