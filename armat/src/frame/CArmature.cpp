/*
 * Implements the Armature COM object by forwarding each IArmature method to an owned
 * ArmatureEngine, with Guarded turning any C++ exception into an HRESULT. Create and the private
 * InnerUnknown give the object its own identity and count, while the public IUnknown methods
 * forward to outer_, which is either the aggregating object or inner_. The engine reports field
 * changes through a hook that makes point_ deliver FieldChanged to sinks, so events are raised
 * from inside engine calls such as Validate. The layout interface hands a visitor a copy of the
 * engine's ordered field table.
 */
#include "frame/CArmature.h"

#include <new>
#include <string>
#include <vector>

#include "engine/FieldTable.h"

#include "frame/Enumerators.h"

namespace armat::frame {

namespace {

// No exception crosses the interface.
template <class F>
HRESULT Guarded(F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        // bad_alloc is caught first so memory exhaustion keeps its own code; an exception of any
        // other type becomes E_FAIL.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

HRESULT CArmature::Create(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An outer object must receive the non-delegating inner_, so with an outer any iid other than
    // IID_IUnknown fails before anything is allocated.
    if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    CArmature* obj = nullptr;
    // The constructor also builds the engine, so exceptions from the engine's construction are
    // caught here too.
    try {
        obj = new CArmature(outer);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    // refs_ starts at 0: this temporary reference lifts it to 1, a successful QueryInterface to 2,
    // and the Release brings it back to 1, held by the caller; if QueryInterface fails, the
    // Release takes it to 0 and deletes the object, so nothing leaks.
    obj->inner_.AddRef();
    const HRESULT hr = obj->inner_.QueryInterface(iid, out);
    obj->inner_.Release();
    return hr;
}

// Without an outer object outer_ points at inner_, so the delegating IUnknown methods reach the
// object's own count either way.
CArmature::CArmature(IUnknown* outer) : outer_(outer ? outer : &inner_) {
    EngineHooks hooks;
    hooks.trace = [](std::string_view text) { Trace(text); };
    // The hook captures this; engine_ is declared after point_, so the engine is destroyed before
    // the point it notifies.
    hooks.fieldChanged = [this](BSTR name) { point_.FireFieldChanged(name); };
    hooks.errorMessage = [](std::string_view text) { ShowError(text); };
    // The engine traces the construction and the destruction, once each.
    engine_ = std::make_unique<ArmatureEngine>(std::move(hooks));
}

// Members are destroyed in reverse order: engine_ first, then point_, and the ModuleLock last.
CArmature::~CArmature() = default;

HRESULT CArmature::InnerUnknown::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    IUnknown* p = nullptr;
    // Only IUnknown returns inner_ itself; every other interface is a view of the object whose
    // AddRef goes through outer_, so in an aggregate the outer count rises.
    if (iid == IID_IUnknown) {
        p = this;
    } else if (iid == IID_IArmature || iid == IID_IDispatch) {
        p = static_cast<IArmature*>(self);
    } else if (iid == IID_ISupportErrorInfo) {
        p = static_cast<ISupportErrorInfo*>(self);
    } else if (iid == IID_IConnectionPointContainer) {
        p = static_cast<IConnectionPointContainer*>(self);
    } else if (iid == IID_IArmatureLayout) {
        p = static_cast<IArmatureLayout*>(self);
    } else {
        return E_NOINTERFACE;
    }
    p->AddRef();
    *out = p;
    return S_OK;
}

ULONG CArmature::InnerUnknown::Release() {
    // Returns the new count; at zero the object deletes itself, inner_ included, so only the local
    // n is used afterwards.
    const ULONG n = --self->refs_;
    if (n == 0) {
        // Guards against a release during destruction coming back here.
        self->refs_ = 1;
        delete self;
    }
    return n;
}

HRESULT CArmature::AttachPTR(std::uint8_t* data) {
    return Guarded([&] { return engine_->AttachPTR(data); });
}

HRESULT CArmature::Validate(BSTR bstrFieldName) {
    // A sink may drop the host's last reference while the event is delivered.
    outer_->AddRef();
    // Attach adopts the reference just added without adding another, so it is released when
    // Validate returns, after Guarded has finished.
    const auto keep = ComPtr<IUnknown>::Attach(outer_);
    return Guarded([&] { return engine_->Validate(bstrFieldName); });
}

HRESULT CArmature::Detach() {
    return Guarded([&] { return engine_->Detach(); });
}

HRESULT CArmature::AttachItems(BSTR XPath, BSTR DataItem) {
    return Guarded([&] { return engine_->AttachItems(XPath, DataItem); });
}

HRESULT CArmature::GetSize(std::int32_t* nSize) {
    return Guarded([&] { return engine_->GetSize(nSize); });
}

HRESULT CArmature::AttachCF(BSTR bstrConfigurationFile) {
    return Guarded([&] { return engine_->AttachCF(bstrConfigurationFile); });
}

HRESULT CArmature::get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal) {
    return Guarded([&] { return engine_->get_FieldValue(name, index, pVal); });
}

HRESULT CArmature::put_FieldValue(BSTR name, std::uint16_t index, const Variant& newVal) {
    return Guarded([&] { return engine_->put_FieldValue(name, index, newVal); });
}

HRESULT CArmature::GetAttachedPtr(std::uint8_t** pAddr) {
    return Guarded([&] { return engine_->GetAttachedPtr(pAddr); });
}

HRESULT CArmature::GetFieldType(BSTR name, std::uint16_t* vt) {
    return Guarded([&] { return engine_->GetFieldType(name, vt); });
}

HRESULT CArmature::GetDefaultData(std::uint8_t* data) {
    return Guarded([&] { return engine_->GetDefaultData(data); });
}

HRESULT CArmature::put_XMLDOM(IDispatch* newVal) {
    return Guarded([&] { return engine_->put_XMLDOM(newVal); });
}

HRESULT CArmature::GetItemsCount(BSTR name, std::int32_t* count) {
    return Guarded([&] { return engine_->GetItemsCount(name, count); });
}

HRESULT CArmature::GetFieldCount(BSTR name, std::int32_t* count) {
    return Guarded([&] { return engine_->GetFieldCount(name, count); });
}

HRESULT CArmature::SetVersion(BSTR version) {
    return Guarded([&] { return engine_->SetVersion(version); });
}

HRESULT CArmature::SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2) {
    return Guarded([&] { return engine_->SwapRows(bstrName, row1, row2); });
}

HRESULT CArmature::CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                               BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual) {
    return Guarded(
        [&] { return engine_->CompareRows(bstrName, row1, row2, bstrExcludedColumn, bEqual); });
}

HRESULT CArmature::LoadFromTXTFile(BSTR bstrFileName) {
    return Guarded([&] { return engine_->LoadFromTXTFile(bstrFileName); });
}

HRESULT CArmature::SaveToTXTFile(BSTR bstrFileName) {
    return Guarded([&] { return engine_->SaveToTXTFile(bstrFileName); });
}

HRESULT CArmature::InterfaceSupportsErrorInfo(const IID& iid) {
    // Only IArmature reports error information; every other iid, IDispatch included, gets S_FALSE.
    return iid == IID_IArmature ? S_OK : S_FALSE;
}

HRESULT CArmature::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        // The snapshot AddRefs point_, which forwards to the container, so the object lives as
        // long as the enumerator; only bad_alloc is caught here.
        return ConnectionPointsEnum::Create({&point_}, 0, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CArmature::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the _IArmatureEvents dispinterface has a point; the AddRef on point_ counts against the
    // containing object.
    if (!(iid == DIID__IArmatureEvents)) return CONNECT_E_NOCONNECTION;
    point_.AddRef();
    *out = &point_;
    return S_OK;
}

HRESULT CArmature::EnumFields(FieldLayoutVisitor visit, void* context) {
    if (!visit) return E_POINTER;
    return Guarded([&] {
        // A copy: the visitor may call back into the object and change the layout.
        std::vector<std::pair<std::string, FieldDescriptor>> fields;
        for (const FieldTable::Entry* e : engine_->LaidOutFields().Ordered())
            fields.emplace_back(e->key, e->field);
        for (const auto& [name, f] : fields) {
            // layout.name points into the copied string, so it stays valid only for that call of
            // the visitor.
            const FieldLayout layout{name.c_str(), f.offset, f.kind, f.elementSize, f.elementCount};
            // A visitor returning false stops the walk early; the method still returns S_OK.
            if (!visit(context, layout)) break;
        }
        return S_OK;
    });
}

}  // namespace armat::frame
