// Filling a record with the default values of the description.
#include <algorithm>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "engine/ArmatureEngine.h"
#include "engine/DefaultValues.h"
#include "engine/EngineImpl.h"
#include "engine/LayoutWalk.h"

namespace armat {

// Without a ready document, nothing is written and the result is S_OK. A non-null buffer becomes
// the record first. A plan whose key matches is applied by copying its images.
HRESULT ArmatureEngine::GetDefaultData(std::uint8_t* data) {
    return Guarded([&]() -> HRESULT {
        Impl& s = *impl_;
        if (!s.documentReady) {
            s.Trace("[Armature] -  GetDefaultData - DOM Document not initialized\n ");
            return S_OK;
        }
        if (data) s.store.AttachBuffer(data);
        if (s.defaults.Matches(s.PlanKey())) {
            s.defaults.Apply(s.store);
            return S_OK;
        }
        pugi::xml_node root;
        // Without a plan, the description is walked again and each field already in the table gets
        // its default. An unmatched root gives E_POINTER.
        if (s.SelectRoot(&root) != S_OK) return E_POINTER;
        const pugi::xml_node version = SelectVersion(root, s.version);
        if (!version) return S_OK;
        DataItemWalk(version).Run(s.dataItem, [&s](const FieldVisit& v) {
            const FieldDescriptor* f = s.store.Table().Find(v.key);
            if (f) WriteDefault(s.store, *f, DefaultOf(*f, DefaultSourceOf(v)));
        });
        return S_OK;
    });
}

}  // namespace armat
