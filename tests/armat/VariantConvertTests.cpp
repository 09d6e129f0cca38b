/*
 * Checks the text and variant conversion helpers against tables of expected outcomes. ReadDecimal
 * is run on both a narrow and a UTF-16 view of each input. ChangeType is driven from text,
 * numbers, booleans and the empty variant toward integer, boolean and text targets. Each row pairs
 * an input with a result code and, on success, the value read back through ValueOf, so a new edge
 * case is just one more row.
 */
#include <gtest/gtest.h>

#include "armat/VariantConvert.h"

namespace armat {
namespace {

TEST(ReadDecimal, UsualRule) {
    // These rows pin down ReadDecimal's rule. Leading whitespace and one sign are skipped, and
    // digits are read up to the first non-digit, so "1.9" gives 1. Input with nothing readable
    // gives 0, as with "- 1", where a space follows the sign. A digit run too large clamps to
    // INT64_MAX or INT64_MIN instead of wrapping.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"- 1", 0},
        {"\t\n12", 12},
        {"1.9", 1},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ReadDecimal(std::string_view(text)), value) << text;
        // Widens each byte to one char16_t; every input is ASCII, so the UTF-16 view must give the
        // same value as the narrow one.
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        EXPECT_EQ(ReadDecimal(std::u16string_view(wide)), value) << text;
    }
}

// One conversion request: source, target type, expected result code and, when that code is S_OK,
// the expected value.
struct Case {
    Variant from;
    std::uint16_t to;
    HRESULT hr;
    std::int64_t value;  // for integer and VT_BOOL results
};

// Boolean results are read through boolVal rather than IntegerValue, so VARIANT_TRUE compares as
// its stored integer.
std::int64_t ValueOf(const Variant& v) {
    return v.vt == VT_BOOL ? v.boolVal : detail::IntegerValue(v);
}

TEST(ChangeType, TextToNumbers) {
    // Unlike ReadDecimal, ChangeType refuses trailing junk ("12abc"), empty text and a lone sign,
    // and it checks the range of each target: 128 overflows VT_I1, and -1 overflows unsigned
    // types. Fractions round half to even, so 2.5 gives 2 and 3.5 gives 4, while -2.51 goes to -3.
    const Case cases[] = {
        {Variant::Str(u"127"), VT_I1, S_OK, 127},
        {Variant::Str(u"128"), VT_I1, DISP_E_OVERFLOW, 0},
        {Variant::Str(u"-128"), VT_I1, S_OK, -128},
        {Variant::Str(u"255"), VT_UI1, S_OK, 255},
        {Variant::Str(u"-1"), VT_UI2, DISP_E_OVERFLOW, 0},
        {Variant::Str(u"65535"), VT_UI2, S_OK, 65535},
        {Variant::Str(u"32768"), VT_I2, DISP_E_OVERFLOW, 0},
        {Variant::Str(u" 12 "), VT_I4, S_OK, 12},
        {Variant::Str(u"4294967295"), VT_UI4, S_OK, 4294967295},
        {Variant::Str(u"4294967296"), VT_UINT, DISP_E_OVERFLOW, 0},
        {Variant::Str(u"2147483648"), VT_INT, DISP_E_OVERFLOW, 0},
        {Variant::Str(u"2.5"), VT_I4, S_OK, 2},
        {Variant::Str(u"3.5"), VT_I4, S_OK, 4},
        {Variant::Str(u"-2.51"), VT_I4, S_OK, -3},
        {Variant::Str(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {Variant::Str(u""), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {Variant::Str(u"-"), VT_I2, DISP_E_TYPEMISMATCH, 0},
        {Variant::Str(u"99999999999999999999999"), VT_I4, DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        // Seeded with a marker value so a failed conversion can be shown to leave the destination
        // untouched.
        Variant out = Variant::I4(-99);
        EXPECT_EQ(ChangeType(out, c.from, c.to), c.hr) << Utf16ToUtf8(c.from.bstrVal);
        if (c.hr == S_OK) {
            EXPECT_EQ(out.vt, c.to);
            EXPECT_EQ(ValueOf(out), c.value) << Utf16ToUtf8(c.from.bstrVal);
        } else {
            EXPECT_EQ(out.lVal, -99) << "unchanged on failure";
        }
    }
}

TEST(ChangeType, Booleans) {
    // "True" and "False" match in any letter case. Numeric text or numbers give VARIANT_TRUE when
    // nonzero, 0.25 included. VARIANT_TRUE converts as -1, which is why it reads 255 as VT_UI1. An
    // empty variant gives false or zero, and an object reference gives a type mismatch.
    const Case cases[] = {
        {Variant::Str(u"True"), VT_BOOL, S_OK, VARIANT_TRUE},
        {Variant::Str(u"fALSE"), VT_BOOL, S_OK, VARIANT_FALSE},
        {Variant::Str(u"0"), VT_BOOL, S_OK, VARIANT_FALSE},
        {Variant::Str(u"2"), VT_BOOL, S_OK, VARIANT_TRUE},
        {Variant::Str(u"0.25"), VT_BOOL, S_OK, VARIANT_TRUE},
        {Variant::Str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {Variant::I4(0), VT_BOOL, S_OK, VARIANT_FALSE},
        {Variant::UI1(255), VT_BOOL, S_OK, VARIANT_TRUE},
        {Variant::Bool(true), VT_I2, S_OK, -1},
        {Variant::Bool(true), VT_UI1, S_OK, 255},
        {Variant::Bool(false), VT_UI4, S_OK, 0},
        {Variant(), VT_BOOL, S_OK, VARIANT_FALSE},
        {Variant(), VT_I4, S_OK, 0},
        {Variant::UI1(200), VT_I1, DISP_E_OVERFLOW, 0},
        {Variant::I2(-1), VT_UI2, DISP_E_OVERFLOW, 0},
        {Variant::Dispatch(nullptr), VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        Variant out;
        EXPECT_EQ(ChangeType(out, c.from, c.to), c.hr) << c.from.vt << "->" << c.to;
        if (c.hr == S_OK) {
            EXPECT_EQ(out.vt, c.to);
            EXPECT_EQ(ValueOf(out), c.value) << c.from.vt << "->" << c.to;
        }
    }
}

TEST(ChangeType, ToText) {
    const std::pair<Variant, std::u16string> cases[] = {
        {Variant::Bool(true), u"True"}, {Variant::Bool(false), u"False"},
        {Variant::UI1(200), u"200"},    {Variant::I2(-5), u"-5"},
        {Variant::I4(70000), u"70000"}, {Variant(), u""},
        {Variant::Str(u"x"), u"x"},
    };
    for (const auto& [from, text] : cases) {
        Variant out;
        EXPECT_EQ(ChangeType(out, from, VT_BSTR), S_OK);
        EXPECT_EQ(out.vt, VT_BSTR);
        EXPECT_EQ(out.bstrVal, text);
    }
    std::string utf8;
    // VariantToUtf8 yields the same text ChangeType to VT_BSTR would, as UTF-8.
    EXPECT_EQ(VariantToUtf8(Variant::I2(7), &utf8), S_OK);
    EXPECT_EQ(utf8, "7");
}

TEST(ChangeType, InPlace) {
    Variant v = Variant::Str(u"17");
    // Source and destination are the same object here, so the conversion must finish reading the
    // source before it overwrites it.
    EXPECT_EQ(ChangeType(v, v, VT_UI2), S_OK);
    EXPECT_EQ(v.vt, VT_UI2);
    EXPECT_EQ(v.uiVal, 17);
    EXPECT_EQ(ChangeType(v, v, VT_BSTR), S_OK);
    EXPECT_EQ(v.bstrVal, u"17");
}

}  // namespace
}  // namespace armat
