// The small component layer shared by hosts and components: result codes, identifiers,
// reference-counted interfaces, class factories and connection points. It mirrors the
// automation model so that late-bound callers and early-bound callers see one contract.
#pragma once

#include <cstdint>
#include <cstring>

namespace armat {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;
using VARIANT_BOOL = std::int16_t;

// True is all bits set (-1), not 1, so code must test a VARIANT_BOOL against VARIANT_FALSE or for
// non-zero rather than compare it with 1.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Reinterprets an unsigned 32-bit pattern as a signed result, so codes with the top bit set become
// negative; for example 0x80004005 becomes a negative value that FAILED reports.
constexpr HRESULT MakeHr(std::uint32_t v) {
    return static_cast<HRESULT>(v);
}

constexpr HRESULT S_OK = 0;
// S_FALSE is a success code distinct from S_OK: SUCCEEDED(S_FALSE) is true, so callers that need
// the exact outcome compare with S_OK.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002);
constexpr HRESULT E_POINTER = MakeHr(0x80004003);
constexpr HRESULT E_FAIL = MakeHr(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057);
constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHr(0x8004018F);
constexpr HRESULT CO_E_ERRORINDLL = MakeHr(0x800401F9);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHr(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHr(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHr(0x80040202);
// Self-registration could not write the class entries (shares its value with ADVISELIMIT).
constexpr HRESULT SELFREG_E_CLASS = MakeHr(0x80040201);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHr(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006);
constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000E);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHr(0x80030002);
constexpr HRESULT STG_E_WRITEFAULT = MakeHr(0x8003001D);

// Only the sign is tested, so every non-negative code counts as success, S_FALSE included.
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr LCID LOCALE_USER_DEFAULT = 0x400;

// Invoke flags.
constexpr std::uint16_t DISPATCH_METHOD = 1;
// Each flag is a separate bit, so flags can be combined; DISPATCH_METHOD | DISPATCH_PROPERTYGET
// gives 3.
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
using IID = GUID;
using CLSID = GUID;

// All sizeof(GUID) bytes are compared at once; fields of 4, 2, 2 and 8 bytes leave no padding, so
// the bytes compared are exactly the identifier.
inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IEnumConnectionPoints = {
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IEnumConnections = {
    0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// By the usual contract, a successful QueryInterface stores a pointer that already carries its own
// reference; ComPtr::As relies on this by handing over a freshly reset slot through PutVoid.
struct IUnknown {
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // As with every interface here, the protected destructor means objects end only through
    // Release, never through delete on an interface pointer.
    ~IUnknown() = default;
};

// The forward declaration lets DispParams and Invoke take Variant pointers without including
// Variant.h, which itself includes this header.
struct Variant;

// Arguments of Invoke: positional arguments in reverse order, as late-bound callers pass them.
struct DispParams {
    // Points to cArgs values with the last argument first: for a call f(a, b), cArgs is 2,
    // rgvarg[0] holds b and rgvarg[1] holds a.
    Variant* rgvarg = nullptr;
    std::uint32_t cArgs = 0;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, void** typeInfo) = 0;
    // Each of the count UTF-16 names is mapped to the identifier in the same position of ids,
    // which must have room for count entries.
    virtual HRESULT GetIDsOfNames(const IID& iid, const char16_t** names, std::uint32_t count,
                                  LCID lcid, DISPID* ids) = 0;
    // The flags choose a method call, a property get or a property put for id; result receives the
    // returned value when the member has one.
    virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags,
                           DispParams* params, Variant* result, void* excepInfo,
                           std::uint32_t* argErr) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    // A non-null outer requests aggregation; a class that does not support it answers
    // CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IConnectionPointContainer;

// Pairs a connected sink with the cookie that Advise gave for it.
struct ConnectData {
    IUnknown* unk;
    std::uint32_t cookie;
};

struct IEnumConnections : IUnknown {
    // Fills up to count entries and reports in fetched how many were written; S_FALSE
    // conventionally signals that fewer than count remained.
    virtual HRESULT Next(ULONG count, ConnectData* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    // The cookie returned here is the only handle Unadvise accepts; an unknown cookie is answered
    // with CONNECT_E_NOCONNECTION.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // Looks up the outgoing interface by its identifier, such as DIID__IArmatureEvents for
    // Armature's events.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// Signatures of the library exports, looked up with dlsym by the host.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace armat
