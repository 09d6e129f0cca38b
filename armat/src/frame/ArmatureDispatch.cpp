// The late-bound entry of CArmature: names to dispatch identifiers, and Invoke calling
// each member by its identifier.
#include <array>
#include <string_view>

#include "frame/CArmature.h"
#include "frame/DispatchArgs.h"

namespace armat::frame {

namespace {

// A member's name, its dispatch identifier, and its parameter names in call order; a parameter's
// position in params is the identifier GetIDsOfNames gives for its name.
struct MemberName {
    std::u16string_view name;
    DISPID id;
    std::array<std::u16string_view, 5> params;  // empty names end the list
};

const std::array<MemberName, 18> kMembers = {{
    {u"AttachPTR", DISPID_AttachPTR, {u"data"}},
    {u"Validate", DISPID_Validate, {u"bstrFieldName"}},
    {u"Detach", DISPID_Detach, {}},
    {u"AttachItems", DISPID_AttachItems, {u"XPath", u"DataItem"}},
    {u"GetSize", DISPID_GetSize, {u"nSize"}},
    {u"AttachCF", DISPID_AttachCF, {u"bstrConfigurationFile"}},
    {u"FieldValue", DISPID_FieldValue, {u"name", u"index", u"pVal"}},
    {u"GetAttachedPtr", DISPID_GetAttachedPtr, {u"pAddr"}},
    {u"GetFieldType", DISPID_GetFieldType, {u"name", u"vt"}},
    {u"GetDefaultData", DISPID_GetDefaultData, {u"data"}},
    {u"XMLDOM", DISPID_XMLDOM, {u"newVal"}},
    {u"GetItemsCount", DISPID_GetItemsCount, {u"name", u"count"}},
    {u"GetFieldCount", DISPID_GetFieldCount, {u"name", u"count"}},
    {u"SetVersion", DISPID_SetVersion, {u"version"}},
    {u"SwapRows", DISPID_SwapRows, {u"bstrName", u"row1", u"row2"}},
    {u"CompareRows",
     DISPID_CompareRows,
     {u"bstrName", u"row1", u"row2", u"bstrExcludedColumn", u"bEqual"}},
    {u"LoadFromTXTFile", DISPID_LoadFromTXTFile, {u"bstrFileName"}},
    {u"SaveToTXTFile", DISPID_SaveToTXTFile, {u"bstrFileName"}},
}};

// Automation names are matched without regard to case.
bool SameName(std::u16string_view a, const char16_t* b) {
    // Only ASCII A to Z are folded, and b must end exactly where a does: "attachptr" matches
    // AttachPTR, "AttachPTRx" does not.
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (!b[i]) return false;
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return b[i] == 0;
}

// Marks a name that was not resolved; GetIDsOfNames fills every slot with it first.
constexpr DISPID kUnknownDispId = -1;

}  // namespace

HRESULT CArmature::GetTypeInfoCount(std::uint32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;  // names are resolved by GetIDsOfNames; no type information object
    return S_OK;
}

// No type information object exists, so the output is set to null and the call is not implemented.
HRESULT CArmature::GetTypeInfo(std::uint32_t, LCID, void** typeInfo) {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CArmature::GetIDsOfNames(const IID& iid, const char16_t** names, std::uint32_t count, LCID,
                                 DISPID* ids) {
    // Dispatch calls carry IID_NULL; any other interface identifier is refused.
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (count == 0) return S_OK;
    if (!names || !ids) return E_POINTER;
    // Every slot starts unresolved, so names that match nothing stay at -1 even when the call
    // fails.
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = kUnknownDispId;
    const MemberName* member = nullptr;
    for (const MemberName& m : kMembers)
        if (names[0] && SameName(m.name, names[0])) member = &m;
    if (!member) return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    HRESULT hr = S_OK;
    // Further names are parameter names; their ids are their positions.
    for (std::uint32_t i = 1; i < count; ++i) {
        DISPID pos = 0;
        for (std::u16string_view p : member->params) {
            // Empty entries are the unused slots at the end of params and never match, not even an
            // empty name.
            if (!p.empty() && names[i] && SameName(p, names[i])) ids[i] = pos;
            ++pos;
        }
        // One unknown parameter name fails the call, while the names that matched keep their
        // positions.
        if (ids[i] == kUnknownDispId) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CArmature::Invoke(DISPID id, const IID& iid, LCID, std::uint16_t flags, DispParams* params,
                          Variant* result, void*, std::uint32_t* argErr) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    DispParams none;
    // A null params is treated as a default DispParams.
    DispParams& p = params ? *params : none;
    // A count of arguments with no argument array is refused before any member runs.
    if (p.cArgs > 0 && !p.rgvarg) return E_INVALIDARG;
    // The result is cleared first, so a failing member leaves it empty.
    if (result) *result = Variant();
    // No exception leaves Invoke: an allocation failure gives E_OUTOFMEMORY and any other gives
    // E_FAIL.
    try {
        return InvokeMember(id, flags, p, result, argErr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CArmature::InvokeMember(DISPID id, std::uint16_t flags, DispParams& params, Variant* result,
                                std::uint32_t* argErr) {
    const DispArgs args(params, argErr);
    const bool method = flags & DISPATCH_METHOD;
    // A call of the wrong kind, such as a property get on a method, gives DISP_E_MEMBERNOTFOUND
    // before the argument count is checked.
    auto expect = [&](bool kindOk, std::uint32_t n) -> HRESULT {
        if (!kindOk) return DISP_E_MEMBERNOTFOUND;
        return args.Count() == n ? S_OK : DISP_E_BADPARAMCOUNT;
    };
    // The result is written only when the caller supplied a place for it.
    auto give = [&](Variant v) {
        if (result) *result = std::move(v);
    };
    HRESULT hr = S_OK;
    std::u16string s1, s2;
    switch (id) {
        case DISPID_AttachPTR:
        case DISPID_GetDefaultData: {
            std::uint8_t* data = nullptr;
            if (FAILED(hr = expect(method, 1)) || FAILED(hr = args.Bytes(0, &data))) return hr;
            return id == DISPID_AttachPTR ? AttachPTR(data) : GetDefaultData(data);
        }
        case DISPID_Validate:
        case DISPID_AttachCF:
        case DISPID_SetVersion:
        case DISPID_LoadFromTXTFile:
        case DISPID_SaveToTXTFile: {
            // These five members each take one text argument and differ only in the method called.
            if (FAILED(hr = expect(method, 1)) || FAILED(hr = args.Text(0, &s1))) return hr;
            switch (id) {
                case DISPID_Validate:
                    return Validate(s1.c_str());
                case DISPID_AttachCF:
                    return AttachCF(s1.c_str());
                case DISPID_SetVersion:
                    return SetVersion(s1.c_str());
                case DISPID_LoadFromTXTFile:
                    return LoadFromTXTFile(s1.c_str());
                default:
                    return SaveToTXTFile(s1.c_str());
            }
        }
        case DISPID_Detach:
            if (FAILED(hr = expect(method, 0))) return hr;
            return Detach();
        case DISPID_AttachItems:
            if (FAILED(hr = expect(method, 2)) || FAILED(hr = args.Text(0, &s1)) ||
                FAILED(hr = args.Text(1, &s2)))
                return hr;
            return AttachItems(s1.c_str(), s2.c_str());
        case DISPID_GetSize: {
            std::int32_t size = 0;
            // The size is returned as the call's result, not through an argument.
            if (FAILED(hr = expect(method, 0)) || FAILED(hr = GetSize(&size))) return hr;
            give(Variant::I4(size));
            return hr;
        }
        case DISPID_FieldValue: {
            std::uint16_t index = 0;
            // A put takes three arguments, name, index and the new value; a get takes only name
            // and index.
            if (flags & DISPATCH_PROPERTYPUT) {
                if (FAILED(hr = expect(true, 3)) || FAILED(hr = args.Text(0, &s1)) ||
                    FAILED(hr = args.Number(1, &index)))
                    return hr;
                // The value argument is handed over as it is; its conversion is left to
                // put_FieldValue.
                return put_FieldValue(s1.c_str(), index, args.At(2));
            }
            if (FAILED(hr = expect(flags & DISPATCH_PROPERTYGET, 2)) ||
                FAILED(hr = args.Text(0, &s1)) || FAILED(hr = args.Number(1, &index)))
                return hr;
            Variant v;
            if (FAILED(hr = get_FieldValue(s1.c_str(), index, &v))) return hr;
            give(std::move(v));
            return hr;
        }
        case DISPID_GetAttachedPtr: {
            std::uint8_t* ptr = nullptr;
            if (FAILED(hr = expect(method, 0)) || FAILED(hr = GetAttachedPtr(&ptr))) return hr;
            give(Variant::Bytes(ptr));
            return hr;
        }
        case DISPID_GetFieldType: {
            std::uint16_t vt = VT_EMPTY;
            if (FAILED(hr = expect(method, 1)) || FAILED(hr = args.Text(0, &s1)) ||
                FAILED(hr = GetFieldType(s1.c_str(), &vt)))
                return hr;
            // The type code is returned as an unsigned 16-bit value.
            Variant v;
            v.vt = VT_UI2;
            v.uiVal = vt;
            give(std::move(v));
            return hr;
        }
        case DISPID_XMLDOM: {
            IDispatch* doc = nullptr;
            // XMLDOM can only be assigned, by put or by putref; reading it gives
            // DISP_E_MEMBERNOTFOUND.
            if (FAILED(hr = expect(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF), 1)) ||
                FAILED(hr = args.Dispatch(0, &doc)))
                return hr;
            return put_XMLDOM(doc);
        }
        case DISPID_GetItemsCount:
        case DISPID_GetFieldCount: {
            std::int32_t count = 0;
            if (FAILED(hr = expect(method, 1)) || FAILED(hr = args.Text(0, &s1))) return hr;
            hr = id == DISPID_GetItemsCount ? GetItemsCount(s1.c_str(), &count)
                                            : GetFieldCount(s1.c_str(), &count);
            // The count is returned only when the member succeeded.
            if (SUCCEEDED(hr)) give(Variant::I4(count));
            return hr;
        }
        case DISPID_SwapRows: {
            std::int32_t r1 = 0, r2 = 0;
            if (FAILED(hr = expect(method, 3)) || FAILED(hr = args.Text(0, &s1)) ||
                FAILED(hr = args.Number(1, &r1)) || FAILED(hr = args.Number(2, &r2)))
                return hr;
            return SwapRows(s1.c_str(), r1, r2);
        }
        case DISPID_CompareRows: {
            std::int32_t r1 = 0, r2 = 0;
            VARIANT_BOOL equal = VARIANT_FALSE;
            // Four arguments are taken; the equality answer is returned as a VT_BOOL result.
            if (FAILED(hr = expect(method, 4)) || FAILED(hr = args.Text(0, &s1)) ||
                FAILED(hr = args.Number(1, &r1)) || FAILED(hr = args.Number(2, &r2)) ||
                FAILED(hr = args.Text(3, &s2)) ||
                FAILED(hr = CompareRows(s1.c_str(), r1, r2, s2.c_str(), &equal)))
                return hr;
            Variant v;
            v.vt = VT_BOOL;
            v.boolVal = equal;
            give(std::move(v));
            return hr;
        }
        default:
            // An identifier not handled here, including the -1 of an unresolved name, reports no
            // such member.
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace armat::frame
