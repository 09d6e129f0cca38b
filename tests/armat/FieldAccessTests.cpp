/*
 * Exercises reading and writing single fields through the engine: which Variant kinds reads give,
 * how texts turn into numbers and booleans, how text fields are padded and cut, index clamping,
 * unknown names, narrow elements, and the absence of a buffer. The Rows fixture then covers item
 * counts, SwapRows and CompareRows on a structure. Most tests check both the Variant read back and
 * the raw bytes of h.record at offsets given by the layout order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineHarness.h"

namespace armat::test {
namespace {

// Laid out in order: Short 0, Word 2, Long 4, DWord 8, UInt 12, Byte 16, Char 17, Bool 18, Text
// 19..26, Uni 27..30, Three 31..42.
const std::string kFields = Model(
    "<Field name='Short' xsi:type='ShortField' length='2'/>"
    "<Field name='Word' xsi:type='WordField' length='2'/>"
    "<Field name='Long' xsi:type='LongField' length='4'/>"
    "<Field name='DWord' xsi:type='DWordField' length='4'/>"
    "<Field name='UInt' xsi:type='UnsignedIntegerField' length='4'/>"
    "<Field name='Byte' xsi:type='ByteField' length='1'/>"
    "<Field name='Char' xsi:type='CharType' length='1'/>"
    "<Field name='Bool' xsi:type='BooleanField' length='1'/>"
    "<Field name='Text' xsi:type='StringField' length='8'/>"
    "<Field name='Uni' xsi:type='UnicodeStringField' length='4'/>"
    "<Field name='Three' xsi:type='LongField' length='4' count='3'/>");

class FieldAccess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(h.Load(kFields), S_OK); }
    const std::uint8_t* At(std::size_t offset) const { return &h.record[offset]; }
    Harness h;
};

// Values are stored little-endian: 70000 is 0x00011170, hence the bytes 70 11 01 00. Word reads as
// VT_I2, UInt and DWord as VT_I4, and Char as VT_UI1.
TEST_F(FieldAccess, ReadsGiveTheKindsOfTheReadTable) {
    h.Put("Word", 0, Variant::I2(-1));
    EXPECT_EQ(At(2)[0], 0xFF);
    EXPECT_EQ(At(2)[1], 0xFF);
    const Variant word = h.Get("Word");
    EXPECT_EQ(word.vt, VT_I2);
    EXPECT_EQ(word.iVal, -1);

    EXPECT_EQ(h.PutText("UInt", 0, "70000"), S_OK);
    const std::uint8_t expected[] = {0x70, 0x11, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(At(12), expected, 4), 0);
    EXPECT_EQ(h.Get("UInt").vt, VT_I4);
    EXPECT_EQ(h.Get("UInt").lVal, 70000);

    h.Put("DWord", 0, Variant::I4(-2));
    EXPECT_EQ(h.Get("DWord").lVal, -2);

    h.Put("Char", 0, Variant::UI1('A'));
    EXPECT_EQ(h.Get("Char").vt, VT_UI1);
    EXPECT_EQ(h.Get("Char").bVal, 'A');
}

// Leading blanks and a sign are taken and reading stops at the first non-digit; no digits gives 0.
// The value then wraps to the field width: 70000 - 65536 = 4464, 300 - 256 = 44, and 4294967295 or
// 65535 read back signed as -1.
TEST_F(FieldAccess, TextsToNumbersUseDecimalReading) {
    const struct {
        const char* field;
        const char* text;
        std::int32_t read;
    } cases[] = {
        {"Short", "  -12abc", -12}, {"Short", "70000", 4464},
        {"Short", "x", 0},          {"Long", "+2147483647", 2147483647},
        {"Long", "4294967295", -1}, {"Byte", "300", 44},
        {"Word", "65535", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.PutText(c.field, 0, c.text), S_OK);
        const Variant v = h.Get(c.field);
        // Chooses the Variant member matching the kind each field reads as.
        const std::int32_t read = v.vt == VT_I2 ? v.iVal : (v.vt == VT_I4 ? v.lVal : v.bVal);
        EXPECT_EQ(read, c.read) << c.field << "=" << c.text;
    }
}

// A Variant true stores 255. Of the texts, only "True" and "true" store 1; "TRUE", "yes", "1" and
// the empty text all store 0.
TEST_F(FieldAccess, BooleanWrites) {
    h.Put("Bool", 0, Variant::Bool(true));
    EXPECT_EQ(h.Get("Bool").vt, VT_UI1);
    EXPECT_EQ(h.Get("Bool").bVal, 255);
    const std::pair<const char*, int> texts[] = {{"True", 1}, {"true", 1}, {"TRUE", 0},
                                                 {"yes", 0},  {"1", 0},    {"", 0}};
    for (const auto& [text, stored] : texts) {
        // Reset to true before each text, so a 0 shows the text wrote 0 rather than leaving the
        // old value.
        h.Put("Bool", 0, Variant::Bool(true));
        h.PutText("Bool", 0, text);
        EXPECT_EQ(h.Get("Bool").bVal, stored) << text;
    }
}

TEST_F(FieldAccess, TextFieldsAreZeroFilledAndCutAtCharacterBoundaries) {
    // Fills Text with 'x' and puts 'u' in the first byte of Uni, so both missing padding and any
    // overrun would show.
    std::memset(&h.record[19], 'x', 8);
    h.record[27] = 'u';
    EXPECT_EQ(h.PutText("Text", 0, "Hello"), S_OK);
    const std::uint8_t hello[] = {'H', 'e', 'l', 'l', 'o', 0, 0, 0};
    EXPECT_EQ(std::memcmp(At(19), hello, 8), 0);
    EXPECT_EQ(h.Text("Text"), "Hello");

    EXPECT_EQ(h.PutText("Text", 0, "0123456789"), S_OK);
    EXPECT_EQ(h.Text("Text"), "01234567");
    EXPECT_EQ(h.record[27], 'u') << "the next field is untouched";

    // "abcdef" and a two-byte character: the character does not fit whole, so it is dropped.
    EXPECT_EQ(h.PutText("Text", 0, "abcdefg\xC3\xA9"), S_OK);
    EXPECT_EQ(h.Text("Text"), "abcdefg");
    // Three 3-byte characters make 9 bytes; only two, 6 bytes, fit in the 8.
    EXPECT_EQ(h.PutText("Text", 0, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"), S_OK);
    EXPECT_EQ(h.Text("Text"), "\xE2\x82\xAC\xE2\x82\xAC");

    // An empty string clears the field.
    EXPECT_EQ(h.Put("Text", 0, Variant::Str(std::u16string())), S_OK);
    EXPECT_EQ(h.Text("Text"), "");
}

// An I4, a Bool and a UI1 are turned into their text; a Dispatch is refused with E_INVALIDARG and
// the field ends up empty.
TEST_F(FieldAccess, NonTextValuesIntoTextFieldsAreWrittenAsText) {
    h.Put("Text", 0, Variant::I4(-42));
    EXPECT_EQ(h.Text("Text"), "-42");
    h.Put("Text", 0, Variant::Bool(true));
    EXPECT_EQ(h.Text("Text"), "True");
    h.Put("Text", 0, Variant::UI1(200));
    EXPECT_EQ(h.Text("Text"), "200");
    EXPECT_EQ(h.Put("Text", 0, Variant::Dispatch(nullptr)), E_INVALIDARG);
    EXPECT_EQ(h.Text("Text"), "");
}

// Uni at 27 reads raw bytes as text, but a write returns E_INVALIDARG and still zeroes its bytes.
TEST_F(FieldAccess, UnicodeStringFieldIsReadOnlyAndClearedByWrites) {
    std::memcpy(&h.record[27], "ab", 2);
    EXPECT_EQ(h.Text("Uni"), "ab");
    EXPECT_EQ(h.PutText("Uni", 0, "zz"), E_INVALIDARG);
    EXPECT_EQ(At(27)[0], 0);
    EXPECT_EQ(At(27)[1], 0);
}

// Three has 3 elements, so index 7 reads element 2 and index 65535 writes into it, leaving element
// 1 as it was.
TEST_F(FieldAccess, IndexBeyondTheCountUsesTheLastElement) {
    for (int i = 0; i < 3; ++i)
        h.Put("Three", static_cast<std::uint16_t>(i), Variant::I4(i + 10));
    EXPECT_EQ(h.Get("Three", 7).lVal, 12);
    h.Put("Three", 65535, Variant::I4(99));
    EXPECT_EQ(h.Get("Three", 2).lVal, 99);
    EXPECT_EQ(h.Get("Three", 1).lVal, 11);
}

// An unknown name still returns S_OK. A read sets VT_EMPTY over the preset I4, a write changes no
// byte, and GetFieldType leaves its output untouched.
TEST_F(FieldAccess, UnknownNames) {
    Variant v = Variant::I4(5);
    EXPECT_EQ(h.engine.get_FieldValue(Bstr("Nope"), 0, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    const std::vector<std::uint8_t> before = h.record;
    EXPECT_EQ(h.Put("Nope", 0, Variant::I4(1)), S_OK);
    EXPECT_EQ(h.Put("short", 0, Variant::I4(1)), S_OK);  // names are case-sensitive
    EXPECT_EQ(h.record, before);
    std::uint16_t vt = 1234;
    EXPECT_EQ(h.engine.GetFieldType(Bstr("Nope"), &vt), S_OK);
    EXPECT_EQ(vt, 1234);
}

// A LongField of length 2 keeps only the low two bytes, 0x44 then 0x33, and leaves the next
// field's byte alone. A StringField without a length takes no bytes, giving size 2 + 1 + 0 = 3,
// and reads empty after a write.
TEST_F(FieldAccess, NarrowElementsTouchOnlyTheirOwnBytes) {
    Harness n;
    ASSERT_EQ(n.Load(Model("<Field name='L' xsi:type='LongField' length='2'/>"
                           "<Field name='After' xsi:type='ByteField' length='1'/>"
                           "<Field name='Empty' xsi:type='StringField'/>")),
              S_OK);
    ASSERT_EQ(n.Size(), 3);
    n.record[2] = 0x5A;
    EXPECT_EQ(n.Put("L", 0, Variant::I4(0x11223344)), S_OK);
    EXPECT_EQ(n.record[0], 0x44);
    EXPECT_EQ(n.record[1], 0x33);
    EXPECT_EQ(n.record[2], 0x5A);
    EXPECT_EQ(n.Get("L").lVal, 0x3344);
    EXPECT_EQ(n.PutText("Empty", 0, "abc"), S_OK);
    EXPECT_EQ(n.Text("Empty"), "");
}

// Attach gives a layout but no buffer. Value access and row operations fail with E_POINTER and
// leave v empty, while Validate and GetDefaultData(nullptr) still return S_OK.
TEST(FieldAccessWithoutBuffer, TouchesNothingAndFails) {
    Harness h;
    ASSERT_EQ(h.Attach(Model("<Field name='A' xsi:type='LongField' length='4'/>"
                             "<Structure name='S' count='2'><Field name='X' length='2'/>"
                             "</Structure>")),
              S_OK);
    Variant v;
    EXPECT_EQ(h.engine.get_FieldValue(Bstr("A"), 0, &v), E_POINTER);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(h.Put("A", 0, Variant::I4(1)), E_POINTER);
    EXPECT_EQ(h.engine.SwapRows(Bstr("S"), 0, 1), E_POINTER);
    VARIANT_BOOL equal = 0;
    EXPECT_EQ(h.engine.CompareRows(Bstr("S"), 0, 1, Bstr(""), &equal), E_POINTER);
    EXPECT_EQ(h.engine.Validate(Bstr("A")), S_OK);
    EXPECT_EQ(h.engine.GetDefaultData(nullptr), S_OK);
}

// Names with non-ASCII UTF-8 bytes are found both for a plain field and inside a structure; that
// ByteField reports VT_I1 as its kind.
TEST(FieldNames, NonAsciiNamesAreLookedUpAsUtf8) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='Gr\xC3\xB6\xC3\x9F"
                           "e' xsi:type='LongField' length='4'/>"
                           "<Structure name='\xC3\x9C'><Field name='X' xsi:type='ByteField' "
                           "length='1'/></Structure>")),
              S_OK);
    EXPECT_EQ(h.Put("Gr\xC3\xB6\xC3\x9F"
                    "e",
                    0, Variant::I4(7)),
              S_OK);
    EXPECT_EQ(h.Get("Gr\xC3\xB6\xC3\x9F"
                    "e")
                  .lVal,
              7);
    EXPECT_EQ(h.Kind("\xC3\x9C.X"), VT_I1);
    EXPECT_EQ(h.ItemsCount("\xC3\x9C"), 1);
}

// Keys Media.Type, Media.Weight, Tray, MediaSource and TrayMedia.Size.
class Rows : public ::testing::Test {
protected:
    // Media's fields are stored field by field: Type takes 4 rows times 6 bytes (0..23), Weight
    // 24..31 and Raw 32..39. Each row r starts as text "t" plus r with weight 100 + r.
    void SetUp() override {
        ASSERT_EQ(h.Load(Model("<Structure name='Media' count='4'>"
                               "<Field name='Type' xsi:type='StringField' length='6'/>"
                               "<Field name='Weight' xsi:type='WordField' length='2'/>"
                               "<Field name='Raw' xsi:type='UnicodeStringField' length='2'/>"
                               "</Structure>"
                               "<Field name='Tray' xsi:type='ByteField' length='1'/>"
                               "<Field name='MediaSource' xsi:type='ByteField' length='1'/>")),
                  S_OK);
        for (std::uint16_t r = 0; r < 4; ++r) {
            h.PutText("Media.Type", r, ("t" + std::to_string(r)).c_str());
            h.Put("Media.Weight", r, Variant::I2(static_cast<std::int16_t>(100 + r)));
        }
    }
    bool Equal(const char* name, int r1, int r2, const char* excluded) {
        // Preset to 7, so the check below catches a CompareRows that leaves the output unset.
        VARIANT_BOOL eq = 7;
        EXPECT_EQ(h.engine.CompareRows(Bstr(name), r1, r2, Bstr(excluded), &eq), S_OK);
        EXPECT_TRUE(eq == VARIANT_TRUE || eq == VARIANT_FALSE);
        return eq == VARIANT_TRUE;
    }
    Harness h;
};

TEST_F(Rows, Counts) {
    // Media has 3 fields; "" counts all 5 names, the 3 in Media plus Tray and MediaSource.
    // FieldCount gives Media's row count, 4, and 1 for a plain field.
    EXPECT_EQ(h.ItemsCount("Media"), 3);
    EXPECT_EQ(h.ItemsCount(""), 5);
    EXPECT_EQ(h.ItemsCount("Tray"), 1);
    EXPECT_EQ(h.ItemsCount("dia"), 3);  // contained anywhere, followed by a point
    EXPECT_EQ(h.ItemsCount("Nothing"), 0);
    EXPECT_EQ(h.FieldCount("Media"), 4);
    EXPECT_EQ(h.FieldCount("Tray"), 1);
    EXPECT_EQ(h.FieldCount("Nothing"), 0);
}

TEST_F(Rows, SwapExchangesEveryFieldOfTheStructure) {
    // 6*4 + 2*4 is where Raw begins, and + 2 selects its row 1.
    std::memcpy(&h.record[6 * 4 + 2 * 4 + 2], "q", 1);  // Media.Raw row 1
    EXPECT_EQ(h.engine.SwapRows(Bstr("Media"), 1, 3), S_OK);
    EXPECT_EQ(h.Text("Media.Type", 1), "t3");
    EXPECT_EQ(h.Text("Media.Type", 3), "t1");
    EXPECT_EQ(h.Get("Media.Weight", 1).iVal, 103);
    EXPECT_EQ(h.Get("Media.Weight", 3).iVal, 101);
    EXPECT_EQ(h.Text("Media.Type", 0), "t0");
    EXPECT_EQ(h.Text("Media.Raw", 1), "") << "written through the write rules, so cleared";
    // Swapping a row with itself leaves it unchanged.
    EXPECT_EQ(h.engine.SwapRows(Bstr("Media"), 2, 2), S_OK);
    EXPECT_EQ(h.Text("Media.Type", 2), "t2");
}

TEST_F(Rows, CompareRowsWithExcludedColumnAndPrefixes) {
    // Rows 0 and 1 now differ only in Weight (100 and 101), so excluding that column makes them
    // equal, while rows 0 and 2 still differ in Type.
    h.PutText("Media.Type", 1, "t0");
    EXPECT_FALSE(Equal("Media", 0, 1, ""));
    EXPECT_TRUE(Equal("Media", 0, 1, "Media.Weight"));
    EXPECT_FALSE(Equal("Media", 0, 2, "Media.Weight"));
    EXPECT_TRUE(Equal("Media", 2, 2, ""));
    // A field name gives the prefix "Media" without the point, which MediaSource holds too;
    // its single element compares equal with itself, so the result does not change here.
    EXPECT_TRUE(Equal("Media.Type", 0, 1, "Media.Weight"));
}

TEST_F(Rows, RowIndexesAreTakenAs16Bits) {
    // 65537 is taken as 1, so rows 1 and 0 are swapped and row 0 now reads "t1"; likewise 65539
    // compares as row 3.
    EXPECT_EQ(h.engine.SwapRows(Bstr("Media"), 65536 + 1, 0), S_OK);
    EXPECT_EQ(h.Text("Media.Type", 0), "t1");
    EXPECT_TRUE(Equal("Media", 65536 + 3, 3, ""));
}

}  // namespace
}  // namespace armat::test
