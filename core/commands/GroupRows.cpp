#include "core/commands/GroupRows.h"

#include <algorithm>
#include <functional>

#include "armat/Text.h"

namespace quillon {

using namespace armat;

namespace {

// At most this many fields are read per row: enough to tell rows apart in practice.
constexpr std::size_t kMaxSignatureFields = 8;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001b3ull;
}

// Equal values hash alike; only the bytes the type uses are read.
std::uint64_t HashOf(const Variant& v) {
    const std::uint64_t h = Mix(0xcbf29ce484222325ull, v.vt);
    switch (v.vt) {
        case VT_BSTR:
            return Mix(h, std::hash<std::u16string>{}(v.bstrVal));
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return Mix(h, v.uiVal);
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return Mix(h, v.ulVal);
        case VT_I1:
        case VT_UI1:
            return Mix(h, v.bVal);
        default:
            return h;
    }
}

}  // namespace

GroupRows::GroupRows(IArmature* component, std::string_view groupBy, std::int32_t rows,
                     const std::vector<std::string>& fields) {
    if (rows < 2) return;
    // The component compares the fields whose names contain the text before the first dot
    // (or the whole name and a dot), except the grouping field itself. The line mark is
    // left out as well: grouping clears it while the rows are compared.
    const std::size_t dot = groupBy.find('.');
    const std::string within = dot == std::string_view::npos ? std::string(groupBy) + "."
                                                             : std::string(groupBy.substr(0, dot));
    const std::string mark =
        std::string(dot == std::string_view::npos ? std::string_view()
                                                  : groupBy.substr(0, dot + 1)) +
        "linemark";
    std::vector<Bstr> names;
    for (const std::string& f : fields) {
        if (names.size() == kMaxSignatureFields) break;
        if (f == groupBy || f == mark || f.find(within) == std::string::npos) continue;
        names.emplace_back(f);
    }
    if (names.empty()) return;
    // Where the component could not compare the last row with itself, it is asked about
    // every pair, so that its failure shows as before.
    const Bstr key(groupBy);
    VARIANT_BOOL same = VARIANT_FALSE;
    if (FAILED(component->CompareRows(key, rows - 1, rows - 1, key, &same))) return;

    std::vector<std::uint64_t> signature(static_cast<std::size_t>(rows), 0);
    Variant v;
    for (const Bstr& name : names) {
        for (std::int32_t r = 0; r < rows; ++r) {
            if (FAILED(component->get_FieldValue(name, static_cast<std::uint16_t>(r), &v))) return;
            signature[r] = Mix(signature[r], HashOf(v));
        }
    }
    signature_ = std::move(signature);
}

bool GroupRows::Differ(std::int32_t a, std::int32_t b) const {
    const auto n = static_cast<std::int32_t>(signature_.size());
    return a < n && b < n && signature_[a] != signature_[b];
}

std::vector<std::string> TemplateFieldNames(std::string_view tpl) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < tpl.size()) {
        const std::size_t p = tpl.find('%', pos);
        if (p == std::string_view::npos) break;
        if (p == pos || tpl[p - 1] == '\\') {
            pos = p + 1;
            continue;
        }
        const std::size_t q = tpl.find('%', p + 1);
        if (q == std::string_view::npos) break;
        const std::string_view token = tpl.substr(p + 1, q - p - 1);
        pos = q + 1;
        if (token.empty() || token.starts_with("loop") || token.starts_with("endloop")) continue;
        if (std::find(names.begin(), names.end(), token) == names.end()) names.emplace_back(token);
    }
    return names;
}

}  // namespace quillon
