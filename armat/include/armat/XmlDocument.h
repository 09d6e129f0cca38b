// The XML document object that a host hands to the component through XMLDOM: a counted
// dispatch object that can be queried for IXmlDocument, which gives the parsed tree.
// Both sides hold counted references to one document.
#pragma once

#include <atomic>

#include <pugixml.hpp>

#include "armat/Com.h"
#include "armat/ComPtr.h"

namespace armat {

constexpr IID IID_IXmlDocument = {0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x10}};

struct IXmlDocument : IDispatch {
    virtual pugi::xml_document& Document() = 0;

protected:
    ~IXmlDocument() = default;
};

// Parse options of every reader: whitespace text nodes are kept, as the model loader wants.
constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

class XmlDocumentObject final : public IXmlDocument {
public:
    // Returns a new document with one reference owned by the caller.
    static ComPtr<IXmlDocument> Create() {
        return ComPtr<IXmlDocument>::Attach(new XmlDocumentObject());
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IXmlDocument) {
            *out = static_cast<IXmlDocument*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const char16_t**, std::uint32_t, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DispParams*, Variant*, void*,
                   std::uint32_t*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    pugi::xml_document& Document() override { return doc_; }

private:
    XmlDocumentObject() = default;
    ~XmlDocumentObject() = default;

    std::atomic<ULONG> refs_{1};
    pugi::xml_document doc_;
};

}  // namespace armat
