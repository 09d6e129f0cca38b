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
    const pugi::xml_attribute attr = v.field.attribute("defaultValue");
    const std::string_view text = attr.value();
    std::int64_t elements = v.rows;
    Variant source;
    if (!v.insideStructure) {
        if (!attr) return;
        elements = v.count;
        if (text.empty()) {
            if (f->kind != VT_BSTR) return;
        } else {
            source = Variant::Str(Utf8ToUtf16(text));
        }
    } else if (attr) {
        source = Variant::Str(Utf8ToUtf16(text));
    }
    // A missing attribute is the empty value, which converts to 0, false or an empty text.
    // A default that does not convert (not a number, out of range) is passed over.
    Variant value;
    if (FAILED(ChangeType(value, source, f->kind & ~VT_BYREF))) return;
    // Indexes past the element count land on the last element, which gets the same value.
    const std::int64_t n = std::min<std::int64_t>(elements, f->elementCount);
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
