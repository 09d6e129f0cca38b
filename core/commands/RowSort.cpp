#include "core/commands/RowSort.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "armat/Text.h"

namespace quillon {

using namespace armat;

namespace {

enum class Kind { None, Number, Text };

// What a value compares as when the other value has the same type.
struct SortKey {
    Variant value;
    Kind kind = Kind::None;
    std::int64_t number = 0;
    std::string folded;
};

Kind KindOf(std::uint16_t vt) {
    switch (vt) {
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
        case VT_I4:
        case VT_INT:
        case VT_UI4:
        case VT_UINT:
        case VT_I1:
        case VT_UI1:
            return Kind::Number;
        case VT_BSTR:
            return Kind::Text;
        default:
            return Kind::None;
    }
}

// b's bits read at the width and signedness of a's type.
std::int64_t NumberAs(std::uint16_t vt, const Variant& b) {
    switch (vt) {
        case VT_I2:
        case VT_BOOL:
            return b.iVal;
        case VT_UI2:
            return b.uiVal;
        case VT_I4:
        case VT_INT:
            return b.lVal;
        case VT_UI4:
        case VT_UINT:
            return b.ulVal;
        default:
            return static_cast<std::int8_t>(b.bVal);
    }
}

std::string Folded(const Variant& v) {
    if (v.vt != VT_BSTR) return {};
    std::string s = Utf16ToUtf8(v.bstrVal);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Negative when a sorts before b, positive after, 0 when neither.
int Compare(const Variant& a, const Variant& b) {
    switch (KindOf(a.vt)) {
        case Kind::Number: {
            const std::int64_t x = NumberAs(a.vt, a), y = NumberAs(a.vt, b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case Kind::Text: {
            const int c = Folded(a).compare(Folded(b));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case Kind::None:
            break;
    }
    return 0;
}

SortKey MakeKey(Variant v) {
    SortKey k;
    k.kind = KindOf(v.vt);
    if (k.kind == Kind::Number) k.number = NumberAs(v.vt, v);
    if (k.kind == Kind::Text) k.folded = Folded(v);
    k.value = std::move(v);
    return k;
}

int CompareKeys(const SortKey& a, const SortKey& b) {
    if (a.value.vt != b.value.vt) return Compare(a.value, b.value);
    switch (a.kind) {
        case Kind::Number:
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        case Kind::Text: {
            const int c = a.folded.compare(b.folded);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case Kind::None:
            break;
    }
    return 0;
}

}  // namespace

bool IsGreater(const Variant& a, const Variant& b) {
    return Compare(a, b) > 0;
}
bool IsLess(const Variant& a, const Variant& b) {
    return Compare(a, b) < 0;
}

HRESULT SortRows(IArmature* component, std::string_view structure, std::string_view field,
                 bool ascending) {
    const Bstr s(structure), f(field);
    std::int32_t rows = 0, fieldRows = 0;
    HRESULT hr = component->GetFieldCount(s, &rows);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = component->GetFieldCount(f, &fieldRows))) return hr;
    // Rows are addressed with 16-bit indexes.
    const std::int32_t n = std::clamp<std::int32_t>(rows, 0, 0x10000);
    if (n < 2) return S_OK;

    auto read = [&](std::int32_t row, SortKey* key) {
        Variant v;
        const HRESULT r = component->get_FieldValue(f, static_cast<std::uint16_t>(row), &v);
        *key = MakeKey(std::move(v));
        return r;
    };
    // When the field has an element for every row, a swap changes only the two rows it
    // names, so the values can be kept and read again only after a swap. Otherwise indexes
    // share the field's last element and every pair is read afresh.
    const bool cached = fieldRows >= n;
    std::vector<SortKey> keys(cached ? n : 0);
    for (std::int32_t k = 0; cached && k < n; ++k)
        if (FAILED(hr = read(k, &keys[k]))) return hr;

    SortKey a, b;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        for (std::int32_t j = i + 1; j < n; ++j) {
            const SortKey* x = &a;
            const SortKey* y = &b;
            if (cached) {
                x = &keys[i];
                y = &keys[j];
            } else {
                if (FAILED(hr = read(i, &a)) || FAILED(hr = read(j, &b))) return hr;
            }
            const int c = CompareKeys(*x, *y);
            if (ascending ? c <= 0 : c >= 0) continue;
            if (FAILED(hr = component->SwapRows(s, i, j))) return hr;
            if (cached && (FAILED(hr = read(i, &keys[i])) || FAILED(hr = read(j, &keys[j]))))
                return hr;
        }
    }
    return S_OK;
}

}  // namespace quillon
