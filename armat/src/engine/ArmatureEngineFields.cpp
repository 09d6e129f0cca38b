// Field access, counts and row operations.
#include <cstring>
#include <string>

#include "engine/ArmatureEngine.h"
#include "engine/EngineImpl.h"
#include "engine/FieldKinds.h"
#include "engine/NameKey.h"

namespace armat {

namespace {

// The two elements of one field for a row operation; false when they cannot be reached.
bool RowElements(const FieldStore& store, const FieldDescriptor& f, std::int32_t row1,
                 std::int32_t row2, ElementRef* a, ElementRef* b) {
    *a = store.Element(f, static_cast<std::uint16_t>(row1));
    *b = store.Element(f, static_cast<std::uint16_t>(row2));
    // Rows are cast to 16 bits, so row -1 becomes index 65535. Both elements must be reachable.
    return a->data && b->data;
}

// With a buffer attached, an unreachable element is E_UNEXPECTED; without one, the result is
// kNoRecordBuffer.
HRESULT Unreachable(const FieldStore& store) {
    return store.Buffer() ? E_UNEXPECTED : kNoRecordBuffer;
}

// Gives a text element the text of another (bytes up to the first zero, the rest zero).
void SwapTexts(std::uint16_t kind, ElementRef a, ElementRef b) {
    if (kind != VT_BSTR) {  // not writable: both end up zero-filled
        std::memset(a.data, 0, a.size);
        std::memset(b.data, 0, b.size);
        return;
    }
    const std::string_view ta = ElementText(a);
    const std::string_view tb = ElementText(b);
    // ta views the bytes of a, which the write into a overwrites, so it is copied first: onto the
    // stack up to 256 bytes, into a heap string beyond that.
    char small[256];
    std::string large;
    char* keep = small;
    if (ta.size() > sizeof small) {
        large.assign(ta);
        keep = large.data();
    } else {
        std::memcpy(small, ta.data(), ta.size());
    }
    const std::size_t la = ta.size();
    const std::size_t lb = tb.size();
    std::memmove(a.data, tb.data(), lb);
    // Example: an 8-byte element given 3 bytes of text gets 5 trailing zeros.
    std::memset(a.data + lb, 0, a.size - lb);
    std::memcpy(b.data, keep, la);
    std::memset(b.data + la, 0, b.size - la);
}

}  // namespace

// The last few queries are kept in the ring rowQueries, keyed by name, mode and table generation.
// A hit skips building the key. Without comparePrefix, "Row.Col" looks for "Row.Col."; with it,
// "Row.Col" looks for "Row", while "Row" looks for "Row.".
const std::vector<const FieldTable::Entry*>& ArmatureEngine::Impl::RowFields(BSTR name,
                                                                             bool comparePrefix) {
    const std::u16string_view given = name ? std::u16string_view(name) : std::u16string_view();
    const std::uint64_t generation = store.Table().Generation();
    for (const RowQuery& q : rowQueries) {
        if (q.generation == generation && q.comparePrefix == comparePrefix && q.name == given) {
            return *q.fields;
        }
    }
    std::string text = NameKey(name).Text();
    if (!comparePrefix) {
        text.push_back('.');
    } else if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        text.resize(dot);
    } else {
        text.push_back('.');
    }
    const auto& fields = store.Table().Containing(text);
    // Slots are overwritten in turn, the oldest first.
    RowQuery& q = rowQueries[nextRowQuery++ % std::size(rowQueries)];
    q.name.assign(given);
    q.comparePrefix = comparePrefix;
    // Containing may have dropped its older lists; the generation says so.
    q.generation = store.Table().Generation();
    q.fields = &fields;
    return fields;
}

HRESULT ArmatureEngine::get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal) {
    if (!pVal) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        // The result is emptied first, so an unknown name returns S_OK with VT_EMPTY.
        pVal->vt = VT_EMPTY;
        pVal->raw = 0;
        pVal->bstrVal.clear();
        const FieldDescriptor* f = NameKey(name).FindIn(impl_->store.Table());
        if (!f) return S_OK;
        return impl_->store.Get(*f, index, pVal);
    });
}

HRESULT ArmatureEngine::put_FieldValue(BSTR name, std::uint16_t index, const Variant& newVal) {
    return Guarded([&]() -> HRESULT {
        const FieldDescriptor* f = NameKey(name).FindIn(impl_->store.Table());
        // A write to an unknown name is ignored and still returns S_OK.
        if (!f) return S_OK;
        return impl_->store.Put(*f, index, newVal);
    });
}

HRESULT ArmatureEngine::GetFieldType(BSTR name, std::uint16_t* vt) {
    if (!vt) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        // For an unknown name, *vt is left unchanged.
        if (const FieldDescriptor* f = NameKey(name).FindIn(impl_->store.Table())) *vt = f->kind;
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetItemsCount(BSTR name, std::int32_t* count) {
    if (!count) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        const FieldTable& table = impl_->store.Table();
        const NameKey key(name);
        // An empty name counts every field in the table.
        if (key.Empty()) {
            *count = static_cast<std::int32_t>(table.Size());
            return S_OK;
        }
        // A key equal to the name cannot also contain the name followed by a point.
        const std::size_t within = impl_->RowFields(name, false).size();
        *count = static_cast<std::int32_t>(within + (key.FindIn(table) ? 1 : 0));
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetFieldCount(BSTR name, std::int32_t* count) {
    if (!count) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        const FieldTable& table = impl_->store.Table();
        const NameKey key(name);
        // A field's own element count is used first; otherwise the count of the first field within
        // the name, or 0 when there is none.
        if (const FieldDescriptor* f = key.FindIn(table)) {
            *count = f->elementCount;
            return S_OK;
        }
        const auto& within = impl_->RowFields(name, false);
        *count = within.empty() ? 0 : within.front()->field.elementCount;
        return S_OK;
    });
}

HRESULT ArmatureEngine::SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2) {
    return Guarded([&]() -> HRESULT {
        FieldStore& store = impl_->store;
        for (const FieldTable::Entry* entry : impl_->RowFields(bstrName, false)) {
            const FieldDescriptor& f = entry->field;
            ElementRef a;
            ElementRef b;
            // The swap stops at the first unreachable field; fields earlier in the list are
            // already swapped.
            if (!RowElements(store, f, row1, row2, &a, &b)) return Unreachable(store);
            // The same as reading both rows and writing each into the other: numbers keep
            // their access bits, texts their bytes up to the first zero, and a kind that
            // cannot be written ends up zero-filled in both rows.
            if (IsNumericKind(f.kind)) {
                const std::uint32_t bits1 = ElementBits(f.kind, a);
                const std::uint32_t bits2 = ElementBits(f.kind, b);
                WriteElementNumber(f.kind, a, bits2);
                WriteElementNumber(f.kind, b, bits1);
            } else {
                SwapTexts(f.kind, a, b);
            }
        }
        return S_OK;
    });
}

HRESULT ArmatureEngine::CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                                    BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual) {
    if (!bEqual) return E_POINTER;
    // The result starts as true, and the loop returns false at the first difference outside the
    // excluded column.
    return Guarded([&]() -> HRESULT {
        *bEqual = VARIANT_TRUE;
        const FieldStore& store = impl_->store;
        const std::u16string_view excluded =
            bstrExcludedColumn ? std::u16string_view(bstrExcludedColumn) : std::u16string_view();
        std::string excludedText;
        bool excludedConverted = false;
        // Prefix mode compares every field under the first part of the name.
        for (const FieldTable::Entry* entry : impl_->RowFields(bstrName, true)) {
            const FieldDescriptor& f = entry->field;
            ElementRef a;
            ElementRef b;
            if (!RowElements(store, f, row1, row2, &a, &b)) return Unreachable(store);
            const bool same = IsNumericKind(f.kind)
                                  ? ElementBits(f.kind, a) == ElementBits(f.kind, b)
                                  : ElementText(a) == ElementText(b);
            if (same) continue;
            // The excluded name is converted only once, and only when a difference is found.
            if (!excludedConverted) {
                excludedText = Utf16ToUtf8(excluded);
                excludedConverted = true;
            }
            // A difference in the excluded column does not count, so the loop goes on.
            if (entry->key != excludedText) {
                *bEqual = VARIANT_FALSE;
                return S_OK;
            }
        }
        return S_OK;
    });
}

}  // namespace armat
