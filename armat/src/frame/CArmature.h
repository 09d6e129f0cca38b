// The Armature object: the record engine behind IArmature, its dispatch table, the error
// information answer and the connection point for _IArmatureEvents. It can be the inner
// object of an aggregate: then its IUnknown calls go to the outer object, and the outer
// object holds it through a separate, non-delegating IUnknown.
#pragma once

#include <memory>

#include "armat/Armature.h"
#include "armat/ArmatureLayout.h"
#include "engine/ArmatureEngine.h"
#include "frame/EventsPoint.h"
#include "frame/Module.h"

namespace armat::frame {

class CArmature final : public IArmature,
                        public ISupportErrorInfo,
                        public IConnectionPointContainer,
                        public IArmatureLayout {
public:
    // The class factory's creation: a new object asked for iid. With an outer object iid
    // must be IID_IUnknown, and out receives the non-delegating IUnknown.
    static HRESULT Create(IUnknown* outer, const IID& iid, void** out);

    CArmature(const CArmature&) = delete;
    CArmature& operator=(const CArmature&) = delete;

    // IUnknown, delegating to the controlling unknown.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        return outer_->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }

    // IDispatch
    HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, void** typeInfo) override;
    HRESULT GetIDsOfNames(const IID& iid, const char16_t** names, std::uint32_t count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DispParams* params,
                   Variant* result, void* excepInfo, std::uint32_t* argErr) override;

    // IArmature
    HRESULT AttachPTR(std::uint8_t* data) override;
    HRESULT Validate(BSTR bstrFieldName) override;
    HRESULT Detach() override;
    HRESULT AttachItems(BSTR XPath, BSTR DataItem) override;
    HRESULT GetSize(std::int32_t* nSize) override;
    HRESULT AttachCF(BSTR bstrConfigurationFile) override;
    HRESULT get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal) override;
    HRESULT put_FieldValue(BSTR name, std::uint16_t index, const Variant& newVal) override;
    HRESULT GetAttachedPtr(std::uint8_t** pAddr) override;
    HRESULT GetFieldType(BSTR name, std::uint16_t* vt) override;
    HRESULT GetDefaultData(std::uint8_t* data) override;
    HRESULT put_XMLDOM(IDispatch* newVal) override;
    HRESULT GetItemsCount(BSTR name, std::int32_t* count) override;
    HRESULT GetFieldCount(BSTR name, std::int32_t* count) override;
    HRESULT SetVersion(BSTR version) override;
    HRESULT SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2) override;
    HRESULT CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                        BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual) override;
    HRESULT LoadFromTXTFile(BSTR bstrFileName) override;
    HRESULT SaveToTXTFile(BSTR bstrFileName) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override;

    // IArmatureLayout
    HRESULT EnumFields(FieldLayoutVisitor visit, void* context) override;

private:
    // The object's own identity and reference count, never delegated.
    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(CArmature* o) : self(o) {}
        HRESULT QueryInterface(const IID& iid, void** out) override;
        ULONG AddRef() override { return ++self->refs_; }
        ULONG Release() override;
        CArmature* self;
    };

    explicit CArmature(IUnknown* outer);
    ~CArmature();

    HRESULT InvokeMember(DISPID id, std::uint16_t flags, DispParams& params, Variant* result,
                         std::uint32_t* argErr);

    ModuleLock lock_;
    InnerUnknown inner_{this};
    IUnknown* outer_;
    ULONG refs_ = 0;
    EventsPoint point_{this};
    std::unique_ptr<ArmatureEngine> engine_;
};

}  // namespace armat::frame
