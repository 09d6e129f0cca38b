// Filling a record with the default values of the description.
#include <algorithm>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "engine/ArmatureEngine.h"
#include "engine/EngineImpl.h"
#include "engine/LayoutWalk.h"

namespace armat {

namespace {

void WriteDefault(FieldStore& store, const FieldVisit& v) {
    const FieldDescriptor* f = store.Table().Find(v.key);
    if (!f) return;
    const ItemAttributes& a = v.attributes;
    const std::string_view text = a.defaultValue;
    std::int64_t elements = v.rows;
    if (!v.insideStructure) {
        if (!a.hasDefault) return;
        if (text.empty() && f->kind != VT_BSTR) return;
        elements = v.count;
    }
    // Indexes past the element count land on the last element, which gets the same value.
    const std::int64_t n = std::min<std::int64_t>(elements, f->elementCount);
    const std::uint16_t kind = f->kind & ~VT_BYREF;
    if (kind == VT_BSTR) {
        // The text unchanged (a missing attribute is the empty text); the write rules of the
        // field's own kind then apply, so a UnicodeStringField stays zero-filled.
        for (std::int64_t i = 0; i < n; ++i)
            store.PutText(*f, static_cast<std::uint16_t>(i), text);
        return;
    }
    // A missing attribute is the empty value, which converts to 0 or false. A default that
    // does not convert (not a number, out of range) is passed over.
    Variant value;
    const HRESULT hr =
        a.hasDefault ? ChangeTypeFromText(value, text, kind) : ChangeType(value, Variant(), kind);
    if (FAILED(hr)) return;
    for (std::int64_t i = 0; i < n; ++i)
        store.Put(*f, static_cast<std::uint16_t>(i), value);
}

}  // namespace

HRESULT ArmatureEngine::GetDefaultData(std::uint8_t* data) {
    return Guarded([&]() -> HRESULT {
        Impl& s = *impl_;
        if (!s.documentReady) {
            s.Trace("[Armature] -  GetDefaultData - DOM Document not initialized\n ");
            return S_OK;
        }
        if (data) s.store.AttachBuffer(data);
        pugi::xml_node root;
        if (s.SelectRoot(&root) != S_OK) return E_POINTER;
        const pugi::xml_node version = SelectVersion(root, s.version);
        if (!version) return S_OK;
        DataItemWalk(version).Run(s.dataItem,
                                  [&s](const FieldVisit& v) { WriteDefault(s.store, v); });
        return S_OK;
    });
}

}  // namespace armat
