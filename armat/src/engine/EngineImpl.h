// The state of one engine and the steps its members share.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "armat/ComPtr.h"
#include "armat/XmlDocument.h"
#include "engine/ArmatureEngine.h"
#include "engine/DefaultValues.h"
#include "engine/FieldStore.h"
#include "engine/LayoutWalk.h"
#include "engine/RuleSet.h"

namespace armat {

struct ArmatureEngine::Impl {
    EngineHooks hooks;
    std::string configFile = "modelrepo.xml";
    ComPtr<IXmlDocument> document;
    bool documentReady = false;
    std::string rootXPath;
    std::string dataItem;
    std::string version;
    FieldStore store;
    RuleSet rules;
    DefaultsPlan defaults;

    // The fields that the row operations visit for a name: the keys holding the name and a
    // point, or (for CompareRows) the part before the name's first point. The last few lists
    // are remembered by the name as it came in, so a grid that calls again and again does not
    // convert and search each time.
    const std::vector<const FieldTable::Entry*>& RowFields(BSTR name, bool comparePrefix);

    struct RowQuery {
        std::u16string name;
        bool comparePrefix = false;
        std::uint64_t generation = ~std::uint64_t{0};
        const std::vector<const FieldTable::Entry*>* fields = nullptr;
    };
    RowQuery rowQueries[4];
    std::size_t nextRowQuery = 0;

    DefaultsPlan::Key PlanKey() const { return {document.Get(), rootXPath, version, dataItem}; }

    void Trace(std::string_view text) const {
        if (hooks.trace) hooks.trace(text);
    }
    void ShowError(std::string_view text) const {
        if (hooks.errorMessage) hooks.errorMessage(text);
    }

    // The held document, or the configuration file loaded into a new one.
    HRESULT ObtainDocument();
    // The first node the stored root XPath selects: S_OK with the node, S_FALSE when it
    // selects nothing, E_POINTER without a document, E_INVALIDARG for a path that does not
    // parse.
    HRESULT SelectRoot(pugi::xml_node* out) const;
};

inline DefaultSource DefaultSourceOf(const FieldVisit& v) {
    return {v.insideStructure, v.count, v.rows, v.attributes.hasDefault, v.attributes.defaultValue};
}

// Members never let an exception out: memory exhaustion becomes E_OUTOFMEMORY.
template <class F>
HRESULT Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace armat
