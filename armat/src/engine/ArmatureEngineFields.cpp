// Field access, counts and row operations.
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
    return a->data && b->data;
}

HRESULT Unreachable(const FieldStore& store) {
    return store.Buffer() ? E_UNEXPECTED : kNoRecordBuffer;
}

}  // namespace

HRESULT ArmatureEngine::get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal) {
    if (!pVal) return E_POINTER;
    return Guarded([&]() -> HRESULT {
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
        if (!f) return S_OK;
        return impl_->store.Put(*f, index, newVal);
    });
}

HRESULT ArmatureEngine::GetFieldType(BSTR name, std::uint16_t* vt) {
    if (!vt) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        if (const FieldDescriptor* f = NameKey(name).FindIn(impl_->store.Table())) *vt = f->kind;
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetItemsCount(BSTR name, std::int32_t* count) {
    if (!count) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        const FieldTable& table = impl_->store.Table();
        const NameKey key(name);
        if (key.Empty()) {
            *count = static_cast<std::int32_t>(table.Size());
            return S_OK;
        }
        // A key equal to the name cannot also contain the name followed by a point.
        const std::size_t within = table.Containing(key.Text() + ".").size();
        *count = static_cast<std::int32_t>(within + (key.FindIn(table) ? 1 : 0));
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetFieldCount(BSTR name, std::int32_t* count) {
    if (!count) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        const FieldTable& table = impl_->store.Table();
        const NameKey key(name);
        if (const FieldDescriptor* f = key.FindIn(table)) {
            *count = f->elementCount;
            return S_OK;
        }
        const auto& within = table.Containing(key.Text() + ".");
        *count = within.empty() ? 0 : within.front()->field.elementCount;
        return S_OK;
    });
}

HRESULT ArmatureEngine::SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2) {
    return Guarded([&]() -> HRESULT {
        FieldStore& store = impl_->store;
        const auto& fields = store.Table().Containing(NameKey(bstrName).Text() + ".");
        std::string text1;
        std::string text2;
        for (const FieldTable::Entry* entry : fields) {
            const FieldDescriptor& f = entry->field;
            ElementRef a;
            ElementRef b;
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
                text1.assign(ElementText(a));
                text2.assign(ElementText(b));
                WriteElementText(f.kind, a, text2);
                WriteElementText(f.kind, b, text1);
            }
        }
        return S_OK;
    });
}

HRESULT ArmatureEngine::CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                                    BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual) {
    if (!bEqual) return E_POINTER;
    return Guarded([&]() -> HRESULT {
        *bEqual = VARIANT_TRUE;
        const FieldStore& store = impl_->store;
        std::string prefix = NameKey(bstrName).Text();
        if (const std::size_t dot = prefix.find('.'); dot != std::string::npos) {
            prefix.resize(dot);
        } else {
            prefix.push_back('.');
        }
        const std::string excluded = BstrToUtf8(bstrExcludedColumn);
        for (const FieldTable::Entry* entry : store.Table().Containing(prefix)) {
            const FieldDescriptor& f = entry->field;
            ElementRef a;
            ElementRef b;
            if (!RowElements(store, f, row1, row2, &a, &b)) return Unreachable(store);
            const bool same = IsNumericKind(f.kind)
                                  ? ElementBits(f.kind, a) == ElementBits(f.kind, b)
                                  : ElementText(a) == ElementText(b);
            if (!same && entry->key != excluded) {
                *bEqual = VARIANT_FALSE;
                return S_OK;
            }
        }
        return S_OK;
    });
}

}  // namespace armat
