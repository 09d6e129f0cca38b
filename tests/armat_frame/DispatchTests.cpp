/*
 * Drives the Armature through IDispatch the way a late-bound caller would. Late packs arguments in
 * reverse into a DispParams block and captures the argument-error index Invoke reports. One test
 * loads a small item model into an XML document, hands it over through XMLDOM, attaches a
 * caller-owned record buffer and reads and writes fields by dispatch id. Another lists refused
 * requests, each with its result code, offending argument index and cleared result. The last
 * checks name-to-id mapping, lookup in any letter case and parameter-name positions.
 */
#include "FrameSupport.h"
#include "armat/XmlDocument.h"

namespace frame_test {
namespace {

// Calls by dispatch id with arguments in declaration order (reversed here, as callers do).
struct Late {
    IDispatch* d;
    // 99 means Invoke did not write an index.
    std::uint32_t argErr = 99;

    HRESULT Call(DISPID id, std::uint16_t flags, std::vector<Variant> args, Variant* result) {
        // Invoke receives the last argument first, so the list written in declaration order is
        // reversed.
        std::vector<Variant> reversed(args.rbegin(), args.rend());
        DispParams p{reversed.data(), static_cast<std::uint32_t>(reversed.size())};
        // Reset before every call, so an index left from the previous call is not taken as new.
        argErr = 99;
        return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, nullptr, &argErr);
    }
    HRESULT Method(DISPID id, std::vector<Variant> args, Variant* result = nullptr) {
        return Call(id, DISPATCH_METHOD, std::move(args), result);
    }
};

Variant Text(const char* s) {
    return Variant::Str(Utf8ToUtf16(s));
}

// A is 2 bytes, B is three 32-byte strings and C is 4 bytes, so the record is 2 + 96 + 4 = 102
// bytes, matching GetSize below. Entry 1 of B starts at byte 2 + 32 = 34, and C starts at byte 98.
const char* kItems =
    "<DataItem name=\"Main\">"
    "<Field name=\"A\" xsi:type=\"ShortField\" length=\"2\"/>"
    "<Field name=\"B\" xsi:type=\"StringField\" length=\"32\" count=\"3\"/>"
    "<Field name=\"C\" xsi:type=\"LongField\" length=\"4\"/>"
    "</DataItem>";

TEST(Dispatch, CallsEveryKindOfMemberByItsId) {
    ComPtr<IArmature> arm = Library::Get().Create();
    Late late{arm.Get()};
    ComPtr<IXmlDocument> doc = XmlDocumentObject::Create();
    ASSERT_TRUE(doc->Document().load_string(Model(kItems).c_str(), kXmlParseOptions));

    EXPECT_EQ(
        late.Call(DISPID_XMLDOM, DISPATCH_PROPERTYPUT, {Variant::Dispatch(doc.Get())}, nullptr),
        S_OK);
    EXPECT_EQ(late.Method(DISPID_SetVersion, {Text("3.0")}), S_OK);
    EXPECT_EQ(late.Method(DISPID_AttachItems, {Text("/JTDescription"), Text("")}), S_OK);
    Variant r;
    // GetSize accepts the method and property-get flags together.
    EXPECT_EQ(late.Call(DISPID_GetSize, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 102);

    std::vector<std::uint8_t> record(102, 0);
    // The record is passed by address as a byte reference; field writes land straight in this
    // caller-owned buffer, as the reads of record below show.
    EXPECT_EQ(late.Method(DISPID_AttachPTR, {Variant::Bytes(record.data())}), S_OK);
    EXPECT_EQ(late.Method(DISPID_GetAttachedPtr, {}, &r), S_OK);
    // The same address comes back as a VT_UI1 byref.
    EXPECT_EQ(r.vt, VT_UI1 | VT_BYREF);
    EXPECT_EQ(r.pbVal, record.data());

    // FieldValue: put takes the new value last; an index may come as any integer or a text.
    EXPECT_EQ(late.Call(DISPID_FieldValue, DISPATCH_PROPERTYPUT,
                        {Text("B"), Variant::I4(1), Text("Hello")}, nullptr),
              S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&record[2 + 32]), 5), "Hello");
    EXPECT_EQ(late.Call(DISPID_FieldValue, DISPATCH_PROPERTYGET, {Text("B"), Text("1")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(r.bstrVal, u"Hello");
    // The index comes as an unsigned byte and the value as I4, and both are converted as needed.
    // Storing -2 in C puts 0xFE, the low byte of -2, at record[98], which holds on little-endian
    // byte order.
    EXPECT_EQ(late.Call(DISPID_FieldValue, DISPATCH_PROPERTYPUT,
                        {Text("C"), Variant::UI1(0), Variant::I4(-2)}, nullptr),
              S_OK);
    EXPECT_EQ(record[98], 0xFE);

    EXPECT_EQ(late.Method(DISPID_GetFieldType, {Text("B")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_UI2);
    // The field's variant type comes back wrapped in a VT_UI2: a StringField maps to VT_BSTR.
    EXPECT_EQ(r.uiVal, VT_BSTR);
    EXPECT_EQ(late.Method(DISPID_GetFieldCount, {Text("B")}, &r), S_OK);
    EXPECT_EQ(r.lVal, 3);
    EXPECT_EQ(late.Method(DISPID_GetItemsCount, {Text("")}, &r), S_OK);
    EXPECT_EQ(r.lVal, 3);
    // Rows 0 and 2 are compared and reported equal as VARIANT_TRUE. The empty last argument is the
    // one the name lookup below places at position 3, bstrExcludedColumn.
    EXPECT_EQ(
        late.Method(DISPID_CompareRows, {Text("B"), Variant::I4(0), Variant::I4(2), Text("")}, &r),
        S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    EXPECT_EQ(late.Method(DISPID_Detach, {}), S_OK);
    // After Detach, GetSize reports 0.
    EXPECT_EQ(late.Method(DISPID_GetSize, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 0);
}

TEST(Dispatch, RefusesUnknownIdsWrongCountsAndWrongTypes) {
    ComPtr<IArmature> arm = Library::Get().Create();
    Late late{arm.Get()};
    struct Case {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        std::vector<Variant> args;
        HRESULT hr;
        std::uint32_t argErr;  // 99: not set
    };
    // An unknown id, a wrong argument count or a wrong call kind fails before any argument is
    // converted, so argErr stays 99. A failed conversion names the bad argument's index in the
    // reversed array. For example, "two" is the third declared argument of SwapRows but sits first
    // once reversed, hence 0.
    const Case cases[] = {
        {"id between members", 2, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"id past the table", 28, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"zero id", 0, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"too few", DISPID_AttachItems, DISPATCH_METHOD, {Text("/x")}, DISP_E_BADPARAMCOUNT, 99},
        {"too many", DISPID_GetSize, DISPATCH_METHOD, {Variant::I4(1)}, DISP_E_BADPARAMCOUNT, 99},
        {"put with get's count",
         DISPID_FieldValue,
         DISPATCH_PROPERTYPUT,
         {Text("A"), Variant::I4(0)},
         DISP_E_BADPARAMCOUNT,
         99},
        {"method called as put",
         DISPID_Validate,
         DISPATCH_PROPERTYPUT,
         {Text("A")},
         DISP_E_MEMBERNOTFOUND,
         99},
        {"write-only property read",
         DISPID_XMLDOM,
         DISPATCH_PROPERTYGET,
         {},
         DISP_E_MEMBERNOTFOUND,
         99},
        {"property called as method",
         DISPID_FieldValue,
         DISPATCH_METHOD,
         {Text("A"), Variant::I4(0)},
         DISP_E_MEMBERNOTFOUND,
         99},
        {"object for a text",
         DISPID_Validate,
         DISPATCH_METHOD,
         {Variant::Dispatch(arm.Get())},
         DISP_E_TYPEMISMATCH,
         0},
        {"text for a number",
         DISPID_SwapRows,
         DISPATCH_METHOD,
         {Text("S"), Variant::I4(1), Text("two")},
         DISP_E_TYPEMISMATCH,
         0},
        {"index out of 16 bits",
         DISPID_FieldValue,
         DISPATCH_PROPERTYGET,
         {Text("A"), Variant::I4(70000)},
         DISP_E_OVERFLOW,
         0},
        {"text for an object",
         DISPID_XMLDOM,
         DISPATCH_PROPERTYPUT,
         {Text("doc")},
         DISP_E_TYPEMISMATCH,
         0},
        {"number for a buffer",
         DISPID_AttachPTR,
         DISPATCH_METHOD,
         {Variant::I4(5)},
         DISP_E_TYPEMISMATCH,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded so the test proves that a failing Invoke clears the result to VT_EMPTY.
        Variant r = Variant::I4(7);
        EXPECT_EQ(late.Call(c.id, c.flags, c.args, &r), c.hr);
        EXPECT_EQ(late.argErr, c.argErr);
        EXPECT_EQ(r.vt, VT_EMPTY);
    }
    DispParams none;
    // Any interface id other than IID_NULL is refused with DISP_E_UNKNOWNINTERFACE.
    EXPECT_EQ(arm->Invoke(DISPID_GetSize, IID_IArmature, 0, DISPATCH_METHOD, &none, nullptr,
                          nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    // No arguments at all may come as no parameter block.
    EXPECT_EQ(arm->Invoke(DISPID_Detach, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                          nullptr),
              S_OK);
}

TEST(Dispatch, NamesMapToTheContractIds) {
    ComPtr<IArmature> arm = Library::Get().Create();
    struct Case {
        const char16_t* name;
        DISPID id;
    };
    // Ids are fixed and have gaps between them (2 and 28 are not members). The last two rows show
    // lookup ignoring letter case.
    const Case cases[] = {
        {u"AttachPTR", 1},       {u"Validate", 4},         {u"Detach", 7},
        {u"AttachItems", 9},     {u"GetSize", 10},         {u"AttachCF", 13},
        {u"FieldValue", 14},     {u"GetAttachedPtr", 16},  {u"GetFieldType", 17},
        {u"GetDefaultData", 19}, {u"XMLDOM", 20},          {u"GetItemsCount", 21},
        {u"GetFieldCount", 22},  {u"SetVersion", 23},      {u"SwapRows", 24},
        {u"CompareRows", 25},    {u"LoadFromTXTFile", 26}, {u"SaveToTXTFile", 27},
        {u"getsize", 10},        {u"XmlDom", 20},
    };
    for (const Case& c : cases) {
        const char16_t* names[] = {c.name};
        DISPID id = 0;
        EXPECT_EQ(arm->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Utf16ToUtf8(c.name);
        EXPECT_EQ(id, c.id) << Utf16ToUtf8(c.name);
    }
    const char16_t* unknown[] = {u"GetSizes"};
    DISPID id = 0;
    EXPECT_EQ(arm->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // An unknown name gets -1.
    EXPECT_EQ(id, -1);
    // Parameter names give their positions.
    const char16_t* withParams[] = {u"CompareRows", u"bstrExcludedColumn", u"row1", u"nope"};
    DISPID ids[4] = {};
    EXPECT_EQ(arm->GetIDsOfNames(IID_NULL, withParams, 4, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_CompareRows);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 1);
    EXPECT_EQ(ids[3], -1);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

TEST(ErrorTexts, GoToStderrWithTheComponentsPrefix) {
    ComPtr<IArmature> arm = Library::Get().Create();
    TempDir dir;
    // AttachCF accepts a path to a missing file; the failure only shows on the next AttachItems.
    ASSERT_EQ(arm->AttachCF(Bstr((dir.Path() / "missing.xml").string())), S_OK);
    ::testing::internal::CaptureStderr();
    const HRESULT hr = arm->AttachItems(Bstr("/JTDescription"), Bstr(""));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FAILED(hr));
    // rfind at position 0 tests that the message starts with "Armat: "; it must also end with a
    // newline.
    EXPECT_EQ(err.rfind("Armat: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
}

}  // namespace
}  // namespace frame_test
