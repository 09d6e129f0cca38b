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

// Each key's place among the distinct keys, so that the exchanges compare integers. Only
// keys of one type order totally; with mixed types the result is empty.
std::vector<std::int32_t> Ranks(const std::vector<SortKey>& keys) {
    const std::size_t n = keys.size();
    for (const SortKey& k : keys)
        if (k.value.vt != keys.front().value.vt) return {};
    std::vector<std::int32_t> byKey(n);
    for (std::size_t k = 0; k < n; ++k)
        byKey[k] = static_cast<std::int32_t>(k);
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::int32_t a, std::int32_t b) {
        return CompareKeys(keys[a], keys[b]) < 0;
    });
    std::vector<std::int32_t> rank(n);
    std::int32_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && CompareKeys(keys[byKey[k - 1]], keys[byKey[k]]) != 0) ++next;
        rank[byKey[k]] = next;
    }
    return rank;
}

}  // namespace

bool IsGreater(const Variant& a, const Variant& b) {
    return Compare(a, b) > 0;
}
bool IsLess(const Variant& a, const Variant& b) {
    return Compare(a, b) < 0;
}

namespace {

// Values that a swap writes back unchanged: numbers, and texts that hold no replaced
// characters (those could come back shorter when the element is full).
bool SurvivesSwap(const Variant& v) {
    switch (v.vt) {
        case VT_I2:
        case VT_I4:
        case VT_UI1:
            return true;
        case VT_BSTR:
            return v.bstrVal.find(u'\uFFFD') == std::u16string::npos;
        default:
            return false;
    }
}

HRESULT SortByExchanges(IArmature* component, BSTR s, BSTR f, std::int32_t n, bool ascending) {
    HRESULT hr = S_OK;
    Variant a, b;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        for (std::int32_t j = i + 1; j < n; ++j) {
            if (FAILED(hr = component->get_FieldValue(f, static_cast<std::uint16_t>(i), &a)) ||
                FAILED(hr = component->get_FieldValue(f, static_cast<std::uint16_t>(j), &b)))
                return hr;
            const int c = Compare(a, b);
            if (ascending ? c <= 0 : c >= 0) continue;
            if (FAILED(hr = component->SwapRows(s, i, j))) return hr;
        }
    }
    return S_OK;
}

}  // namespace

HRESULT SortRowsByExchanges(IArmature* component, std::string_view structure,
                            std::string_view field, bool ascending) {
    const Bstr s(structure), f(field);
    std::int32_t rows = 0;
    const HRESULT hr = component->GetFieldCount(s, &rows);
    if (FAILED(hr)) return hr;
    return SortByExchanges(component, s, f, std::clamp<std::int32_t>(rows, 0, 0x10000), ascending);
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
    // With fewer elements than rows, indexes share the field's last element and only the
    // exchanges themselves tell what the field holds afterwards.
    if (fieldRows < n) return SortByExchanges(component, s, f, n, ascending);

    std::vector<SortKey> keys(n);
    for (std::int32_t k = 0; k < n; ++k) {
        Variant v;
        if (FAILED(hr = component->get_FieldValue(f, static_cast<std::uint16_t>(k), &v))) return hr;
        if (!SurvivesSwap(v)) return SortByExchanges(component, s, f, n, ascending);
        keys[k] = MakeKey(std::move(v));
    }

    // The exchanges are played on the row numbers alone; the record then receives the
    // resulting order with at most n - 1 swaps. The order is the same as exchanging rows in
    // the record at every step, which costs a pass over the structure per exchange.
    std::vector<std::int32_t> order(n);
    for (std::int32_t k = 0; k < n; ++k)
        order[k] = k;
    const std::vector<std::int32_t> rank = Ranks(keys);
    if (!rank.empty()) {
        // Descending is ascending by negated rank.
        std::vector<std::int32_t> r(rank);
        if (!ascending)
            for (std::int32_t& x : r)
                x = -x;
        for (std::int32_t i = 0; i + 1 < n; ++i) {
            std::int32_t at = order[i];
            for (std::int32_t j = i + 1; j < n; ++j) {
                if (r[at] > r[order[j]]) std::swap(at, order[j]);
            }
            order[i] = at;
        }
    } else {
        for (std::int32_t i = 0; i + 1 < n; ++i) {
            for (std::int32_t j = i + 1; j < n; ++j) {
                const int c = CompareKeys(keys[order[i]], keys[order[j]]);
                if (ascending ? c > 0 : c < 0) std::swap(order[i], order[j]);
            }
        }
    }
    std::vector<std::int32_t> at(n), where(n);  // row at each position, position of each row
    for (std::int32_t k = 0; k < n; ++k)
        at[k] = where[k] = k;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t from = where[order[k]];
        if (from == k) continue;
        if (FAILED(hr = component->SwapRows(s, k, from))) return hr;
        std::swap(at[k], at[from]);
        where[at[k]] = k;
        where[at[from]] = from;
    }
    return S_OK;
}

}  // namespace quillon
