// An engine with recording hooks, a description loaded from inline XML and a record buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "armat/Text.h"
#include "armat/Variant.h"
#include "armat/XmlDocument.h"
#include "engine/ArmatureEngine.h"

namespace armat::test {

// A model description with one Version [1.0, 1.9] holding one DataItem named Main.
inline std::string Model(const std::string& items) {
    return "<JTDescription><Version MinVersion='1.0' MaxVersion='1.9'><Data><JTData>"
           "<DataItem name='Main'>" +
           items + "</DataItem></JTData></Data></Version></JTDescription>";
}

struct Harness {
    std::vector<std::string> traces;
    std::vector<std::string> errors;
    std::vector<std::string> events;
    ArmatureEngine engine{EngineHooks{
        [this](std::string_view t) { traces.emplace_back(t); },
        [this](BSTR name) { events.push_back(BstrToUtf8(name)); },
        [this](std::string_view t) { errors.emplace_back(t); },
    }};
    std::vector<std::uint8_t> record;

    // Hands the XML to the engine as its document and lays out DataItem of version.
    HRESULT Attach(const std::string& xml, const char* version = "1.0", const char* dataItem = "",
                   const char* xpath = "/JTDescription") {
        ComPtr<IXmlDocument> doc = XmlDocumentObject::Create();
        if (!doc->Document().load_string(xml.c_str(), kXmlParseOptions)) return E_FAIL;
        HRESULT hr = engine.put_XMLDOM(doc.Get());
        if (FAILED(hr)) return hr;
        engine.SetVersion(Bstr(version));
        return engine.AttachItems(Bstr(xpath), Bstr(dataItem));
    }

    // Attach, then a zero-filled record of GetSize bytes filled with the defaults.
    HRESULT Load(const std::string& xml, const char* version = "1.0", const char* dataItem = "") {
        const HRESULT hr = Attach(xml, version, dataItem);
        if (FAILED(hr)) return hr;
        std::int32_t size = 0;
        engine.GetSize(&size);
        record.assign(static_cast<std::size_t>(size) + 1, 0);  // never empty, so never null
        return engine.GetDefaultData(record.data());
    }

    std::int32_t Size() {
        std::int32_t size = -1;
        engine.GetSize(&size);
        return size;
    }

    Variant Get(const char* name, std::uint16_t index = 0) {
        Variant v;
        engine.get_FieldValue(Bstr(name), index, &v);
        return v;
    }
    HRESULT Put(const char* name, std::uint16_t index, const Variant& v) {
        return engine.put_FieldValue(Bstr(name), index, v);
    }
    HRESULT PutText(const char* name, std::uint16_t index, const char* text) {
        return Put(name, index, Variant::Str(Utf8ToUtf16(text)));
    }
    std::string Text(const char* name, std::uint16_t index = 0) {
        const Variant v = Get(name, index);
        return v.vt == VT_BSTR ? Utf16ToUtf8(v.bstrVal) : "<vt " + std::to_string(v.vt) + ">";
    }
    std::uint16_t Kind(const char* name) {
        std::uint16_t vt = 0xFFFF;
        engine.GetFieldType(Bstr(name), &vt);
        return vt;
    }
    std::int32_t ItemsCount(const char* name) {
        std::int32_t n = -1;
        engine.GetItemsCount(Bstr(name), &n);
        return n;
    }
    std::int32_t FieldCount(const char* name) {
        std::int32_t n = -1;
        engine.GetFieldCount(Bstr(name), &n);
        return n;
    }
};

}  // namespace armat::test
