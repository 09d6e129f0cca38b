// The contract of the component Armature: its identifiers, the IArmature interface with
// its dispatch identifiers, and the outgoing event interface _IArmatureEvents.
#pragma once

#include <cstdint>

#include "armat/Com.h"
#include "armat/Variant.h"

namespace armat {

// Library, class, interface and event-interface identifiers are matched by value through the GUID
// operator==, so each must stay exactly as written for hosts and the component to agree.
constexpr GUID LIBID_ARMATLib = {0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x01}};
constexpr CLSID CLSID_Armature = {0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x02}};
constexpr IID IID_IArmature = {0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x03}};
constexpr IID DIID__IArmatureEvents = {0x5B1E0F3A, 0x2C47, 0x4D8E, {0x9A, 0x61, 0x3F, 0x0C, 0x72, 0xB4, 0x1E, 0x04}};

// The versioned name carries the ".1" suffix; the version-independent name is the same text
// without it.
constexpr const char* kArmatureProgId = "Armat.Armature.1";
constexpr const char* kArmatureVersionIndependentProgId = "Armat.Armature";
constexpr const char* kArmatureClassName = "Armature Class";
constexpr const char* kArmatLibraryFile = "libarmat.so";

// Dispatch identifiers of IArmature: the contract for late-bound callers.
enum ArmatureDispId : DISPID {
    // The numbers are not consecutive, and late-bound callers pass them to Invoke, so changing any
    // existing value breaks those callers even when nothing else changes.
    DISPID_AttachPTR = 1,
    DISPID_Validate = 4,
    DISPID_Detach = 7,
    DISPID_AttachItems = 9,
    DISPID_GetSize = 10,
    DISPID_AttachCF = 13,
    // One identifier serves both get_FieldValue and put_FieldValue; the Invoke flags
    // DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT pick the direction.
    DISPID_FieldValue = 14,
    DISPID_GetAttachedPtr = 16,
    DISPID_GetFieldType = 17,
    DISPID_GetDefaultData = 19,
    // The interface declares only put_XMLDOM for this identifier, so it is reached as a property
    // put.
    DISPID_XMLDOM = 20,
    DISPID_GetItemsCount = 21,
    DISPID_GetFieldCount = 22,
    DISPID_SetVersion = 23,
    DISPID_SwapRows = 24,
    DISPID_CompareRows = 25,
    DISPID_LoadFromTXTFile = 26,
    DISPID_SaveToTXTFile = 27,
};

// Dispatch identifier of _IArmatureEvents::FieldChanged(bstrFieldName).
constexpr DISPID DISPID_FieldChanged = 1;

// Members in the order of the interface's function table.
struct IArmature : IDispatch {
    // Inserting, removing or reordering a member shifts every later slot, so early-bound callers
    // built against the old order would call the wrong method.
    virtual HRESULT AttachPTR(std::uint8_t* data) = 0;
    virtual HRESULT Validate(BSTR bstrFieldName) = 0;
    virtual HRESULT Detach() = 0;
    virtual HRESULT AttachItems(BSTR XPath, BSTR DataItem) = 0;
    virtual HRESULT GetSize(std::int32_t* nSize) = 0;
    virtual HRESULT AttachCF(BSTR bstrConfigurationFile) = 0;
    // The element index is 16-bit, so it can address at most elements 0 to 65535 of a field.
    virtual HRESULT get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal) = 0;
    virtual HRESULT put_FieldValue(BSTR name, std::uint16_t index, const Variant& newVal) = 0;
    virtual HRESULT GetAttachedPtr(std::uint8_t** pAddr) = 0;
    virtual HRESULT GetFieldType(BSTR name, std::uint16_t* vt) = 0;
    virtual HRESULT GetDefaultData(std::uint8_t* data) = 0;
    virtual HRESULT put_XMLDOM(IDispatch* newVal) = 0;
    virtual HRESULT GetItemsCount(BSTR name, std::int32_t* count) = 0;
    virtual HRESULT GetFieldCount(BSTR name, std::int32_t* count) = 0;
    virtual HRESULT SetVersion(BSTR version) = 0;
    virtual HRESULT SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2) = 0;
    virtual HRESULT CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                                BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual) = 0;
    virtual HRESULT LoadFromTXTFile(BSTR bstrFileName) = 0;
    virtual HRESULT SaveToTXTFile(BSTR bstrFileName) = 0;

protected:
    // The destructor is protected and non-virtual, so nobody can delete through an IArmature
    // pointer; lifetime ends through Release.
    ~IArmature() = default;
};

}  // namespace armat
