// The record engine behind one Armature object: layout from the model description, field
// access and rows, validation rules and the text form. It has the members of IArmature with
// the same signatures and results, without the component frame, so it can be used and
// tested as a plain class.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "armat/Com.h"
#include "armat/Variant.h"

namespace armat {

class FieldTable;

struct EngineHooks {
    // Diagnostic texts; the frame routes them to the debug channel.
    std::function<void(std::string_view)> trace;
    // Raised at the end of Validate with the name it was given.
    std::function<void(BSTR)> fieldChanged;
    // User-facing failures of document loading ("Cannot find MSXML!", the parser's reason).
    std::function<void(std::string_view)> errorMessage;
};

class ArmatureEngine {
public:
    explicit ArmatureEngine(EngineHooks hooks);
    ~ArmatureEngine();
    ArmatureEngine(const ArmatureEngine&) = delete;
    ArmatureEngine& operator=(const ArmatureEngine&) = delete;

    HRESULT AttachPTR(std::uint8_t* data);
    HRESULT Validate(BSTR bstrFieldName);
    HRESULT Detach();
    HRESULT AttachItems(BSTR XPath, BSTR DataItem);
    HRESULT GetSize(std::int32_t* nSize);
    HRESULT AttachCF(BSTR bstrConfigurationFile);
    HRESULT get_FieldValue(BSTR name, std::uint16_t index, Variant* pVal);
    HRESULT put_FieldValue(BSTR name, std::uint16_t index, const Variant& newVal);
    HRESULT GetAttachedPtr(std::uint8_t** pAddr);
    HRESULT GetFieldType(BSTR name, std::uint16_t* vt);
    HRESULT GetDefaultData(std::uint8_t* data);
    HRESULT put_XMLDOM(IDispatch* newVal);
    HRESULT GetItemsCount(BSTR name, std::int32_t* count);
    HRESULT GetFieldCount(BSTR name, std::int32_t* count);
    HRESULT SetVersion(BSTR version);
    HRESULT SwapRows(BSTR bstrName, std::int32_t row1, std::int32_t row2);
    HRESULT CompareRows(BSTR bstrName, std::int32_t row1, std::int32_t row2,
                        BSTR bstrExcludedColumn, VARIANT_BOOL* bEqual);
    HRESULT LoadFromTXTFile(BSTR bstrFileName);
    HRESULT SaveToTXTFile(BSTR bstrFileName);

    // The laid-out fields, for tools that show the record layout.
    const FieldTable& LaidOutFields() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace armat
