// Life cycle, document and layout members.
#include "engine/ArmatureEngine.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "engine/EngineImpl.h"
#include "engine/FieldKinds.h"
#include "engine/LayoutWalk.h"

namespace armat {

// The hooks are moved into the Impl before the first Trace call, which runs through the Impl.
ArmatureEngine::ArmatureEngine(EngineHooks hooks) : impl_(std::make_unique<Impl>()) {
    impl_->hooks = std::move(hooks);
    impl_->Trace("[Armature] - CArmature -\n ");
}

ArmatureEngine::~ArmatureEngine() {
    impl_->Trace("[Armature] - ~CArmature -\n");
}

// Reads the configuration file only once. After a load succeeds, or after put_XMLDOM sets
// documentReady, it returns S_OK while a document is held and E_POINTER otherwise, without
// touching the file. A failed load leaves documentReady false, so the next AttachItems tries
// again.
HRESULT ArmatureEngine::Impl::ObtainDocument() {
    if (documentReady) return document ? S_OK : E_POINTER;
    // Drops any document left over from an earlier failed attempt before a new one is created.
    document.Reset();
    try {
        document = XmlDocumentObject::Create();
    } catch (const std::bad_alloc&) {
        ShowError("Cannot find MSXML!");
        return E_OUTOFMEMORY;
    }
    // The parser sizes a file by seeking to its end, which gives nonsense for a folder or a
    // device: only a regular file, or a missing one for the parser's own message, goes to it.
    std::error_code ec;
    // The error_code overload does not throw. A missing file gives a status for which exists is
    // false, so it passes on to load_file.
    const auto status = std::filesystem::status(configFile, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        ShowError(configFile + ": it is a folder or a device, not a file.");
        return E_FAIL;
    }
    const pugi::xml_parse_result result =
        document->Document().load_file(configFile.c_str(), kXmlParseOptions);
    if (!result) {
        ShowError(result.description());
        // The parser's description has already been shown. A missing file maps to
        // STG_E_FILENOTFOUND, exhausted memory to E_OUTOFMEMORY, and every other parse status to
        // E_FAIL.
        switch (result.status) {
            case pugi::status_file_not_found:
                return STG_E_FILENOTFOUND;
            case pugi::status_out_of_memory:
                return E_OUTOFMEMORY;
            default:
                return E_FAIL;
        }
    }
    documentReady = true;
    return S_OK;
}

// Callers treat any result other than S_OK as failure. E_POINTER means no document is held,
// E_INVALIDARG means the XPath does not compile, and S_FALSE means nothing matched. On S_OK, out
// gets the first match in document order.
HRESULT ArmatureEngine::Impl::SelectRoot(pugi::xml_node* out) const {
    if (!document) return E_POINTER;
    pugi::xpath_node found;
    try {
        found = document->Document().select_node(rootXPath.c_str());
    } catch (const pugi::xpath_exception&) {
        return E_INVALIDARG;
    }
    if (!found) return S_FALSE;
    *out = found.node();  // an attribute selected gives a node without children
    return S_OK;
}

// A null buffer is refused with E_INVALIDARG and the buffer attached before stays.
HRESULT ArmatureEngine::AttachPTR(std::uint8_t* data) {
    if (!data) return E_INVALIDARG;
    impl_->store.AttachBuffer(data);
    return S_OK;
}

// rootXPath, version and configFile are kept. Because the ready flag is cleared, the next
// AttachItems reloads the configuration file unless put_XMLDOM comes first.
HRESULT ArmatureEngine::Detach() {
    impl_->Trace("[Armature] - Detach -\n ");
    impl_->store.Clear();
    impl_->defaults.Reset();
    impl_->document.Reset();
    impl_->documentReady = false;
    impl_->dataItem.clear();
    return S_OK;
}

HRESULT ArmatureEngine::AttachItems(BSTR XPath, BSTR DataItem) {
    return Guarded([&]() -> HRESULT {
        Impl& s = *impl_;
        s.Trace("[Armature] -  AttachItems -\n ");
        // The plan is reset before anything can fail, so an early return leaves no old plan for
        // GetDefaultData to match.
        s.defaults.Reset();
        s.rootXPath = BstrToUtf8(XPath);
        s.dataItem = BstrToUtf8(DataItem);
        HRESULT hr = s.ObtainDocument();
        if (FAILED(hr)) return hr;
        pugi::xml_node root;
        hr = s.SelectRoot(&root);
        // S_FALSE (no node matched) is passed back as it stands, before a plan is begun.
        if (hr != S_OK) return hr;
        const pugi::xml_node version = SelectVersion(root, s.version);
        s.defaults.Begin(s.PlanKey());
        // An empty plan is still finished under the key, so GetDefaultData matches it and writes
        // nothing.
        if (!version) {
            s.defaults.Finish();
            return S_OK;
        }
        DataItemWalk(version).Run(s.dataItem, [&s](const FieldVisit& v) {
            // The bucket is fetched while the attributes are read.
            const std::uint32_t hash = FieldTable::Hash(v.key);
            s.store.Table().Prefetch(hash);
            const std::uint16_t kind = KindOfType(v.attributes.type);
            // A negative length lays the field out with no bytes; a field too large for the
            // record is not laid out at all.
            const std::int64_t length = std::max<std::int64_t>(ReadDecimal(v.attributes.length), 0);
            std::int64_t elements = 0;
            // A product of rows and count that overflows 64 bits is handed to Append as -1
            // elements.
            if (__builtin_mul_overflow(v.rows, v.count, &elements)) elements = -1;
            bool replaced = false;
            const std::int64_t entry =
                s.store.Append(hash, v.key, kind, length, elements, &replaced);
            // A refused field, or a key that replaced an earlier entry, spoils the plan. Every
            // later Add then returns at once.
            if (entry < 0 || replaced) {
                s.defaults.Spoil();
                return;
            }
            const auto index = static_cast<std::uint32_t>(entry);
            s.defaults.Add(index, s.store.Table().At(index).field, DefaultSourceOf(v));
        });
        s.defaults.Finish();
        // Rules are read only from a top-level Validation element. Without one, the rules read
        // earlier are left in place.
        if (const pugi::xml_node rules = s.document->Document().child("Validation")) {
            s.rules.Read(rules);
        }
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetSize(std::int32_t* nSize) {
    if (!nSize) return E_POINTER;
    *nSize = impl_->store.Size();
    // The text is formatted only when a trace hook is set.
    if (impl_->hooks.trace) {
        char text[64];
        std::snprintf(text, sizeof text, "[Armature] - getSize = %ld\n ",
                      static_cast<long>(*nSize));
        impl_->Trace(text);
    }
    return S_OK;
}

HRESULT ArmatureEngine::AttachCF(BSTR bstrConfigurationFile) {
    return Guarded([&]() -> HRESULT {
        impl_->Trace("[Armature] - AttachCF\n ");
        // A null name keeps the previous file. The file is read by the next ObtainDocument call
        // made while documentReady is false.
        if (bstrConfigurationFile) impl_->configFile = Utf16ToUtf8(bstrConfigurationFile);
        return S_OK;
    });
}

HRESULT ArmatureEngine::GetAttachedPtr(std::uint8_t** pAddr) {
    if (!pAddr) return E_POINTER;
    *pAddr = impl_->store.Buffer();
    return S_OK;
}

HRESULT ArmatureEngine::put_XMLDOM(IDispatch* newVal) {
    Impl& s = *impl_;
    s.defaults.Reset();
    s.document.Reset();
    // The flag is set whatever arrives, so a later AttachItems does not fall back to the
    // configuration file; without a document it fails with E_POINTER.
    s.documentReady = true;
    if (!newVal) return E_POINTER;
    ComPtr<IXmlDocument> document;
    const HRESULT hr = newVal->QueryInterface(IID_IXmlDocument, document.PutVoid());
    if (SUCCEEDED(hr)) s.document = std::move(document);
    // Example: an object that does not offer IXmlDocument gives E_NOINTERFACE, which becomes S_OK
    // with no document held, so a later AttachItems returns E_POINTER.
    return hr == E_NOINTERFACE ? S_OK : hr;
}

HRESULT ArmatureEngine::SetVersion(BSTR version) {
    return Guarded([&]() -> HRESULT {
        // The version is only stored here. It selects the version node at the next AttachItems or
        // GetDefaultData walk.
        impl_->version = BstrToUtf8(version);
        return S_OK;
    });
}

}  // namespace armat
