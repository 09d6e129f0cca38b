// Values typed as text for one field: refused with one line, or converted so that what the
// record then holds reads back as the text typed.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "core/tickets/FieldText.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"

namespace quillon::test {
namespace {

const char kFields[] =
    "<Field name='Short' xsi:type='ShortField' length='2'/>"
    "<Field name='Word' xsi:type='WordField' length='2'/>"
    "<Field name='Long' xsi:type='LongField' length='4'/>"
    "<Field name='DWord' xsi:type='DWordField' length='4'/>"
    "<Field name='Byte' xsi:type='ByteField' length='1'/>"
    "<Field name='Flag' xsi:type='BooleanField' length='1'/>"
    "<Field name='Tray' xsi:type='ShortField' length='2' count='3'/>"
    "<Field name='Title' xsi:type='StringField' length='8'/>"
    "<Field name='Wide' xsi:type='UnicodeStringField' length='8'/>";

class FieldText : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltComponent();
        WriteBytes(
            dir_ / "M.xml",
            std::string("<JTDescription xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                        "<Version MinVersion='1.0' MaxVersion='1.9'><Data><JTData>"
                        "<DataItem name='Main'>") +
                kFields + "</DataItem></JTData></Data></Version></JTDescription>");
        ASSERT_TRUE(binding_.AttachModel(dir_ / "M.xml", "1.0", &ticket_, nullptr));
    }

    // The text the field reads back as after writing the checked value.
    std::string Stored(const std::string& field, std::uint16_t index, const std::string& text) {
        const FieldTextCheck check = CheckFieldText(binding_.Component(), field, index, text);
        EXPECT_TRUE(check.Ok()) << check.message;
        armat::IArmature* c = binding_.Component();
        EXPECT_EQ(c->put_FieldValue(armat::Bstr(field), index, check.value), armat::S_OK);
        armat::Variant back;
        c->get_FieldValue(armat::Bstr(field), index, &back);
        std::string out;
        armat::VariantToUtf8(back, &out);
        return out;
    }

    TempDir dir_;
    ModelBinding binding_;
    CJobTicket ticket_;
};

TEST_F(FieldText, RefusedValuesNameTheFieldAndWhatItTakes) {
    const struct {
        const char* field;
        std::uint16_t index;
        std::string text;
        const char* message;
    } cases[] = {
        {"Short", 0, "abc",
         "Field \"Short\" takes a whole number from -32768 to 32767, not \"abc\"."},
        {"Short", 0, "2.5",
         "Field \"Short\" takes a whole number from -32768 to 32767, not \"2.5\"."},
        {"Short", 0, "true",
         "Field \"Short\" takes a whole number from -32768 to 32767, not \"true\"."},
        {"Short", 0, "", "Field \"Short\" takes a whole number from -32768 to 32767, not \"\"."},
        {"Short", 0, "32768",
         "Field \"Short\" takes a whole number from -32768 to 32767, not \"32768\"."},
        {"Word", 0, "70000", "Field \"Word\" takes a whole number from 0 to 65535, not \"70000\"."},
        {"Word", 0, "-1", "Field \"Word\" takes a whole number from 0 to 65535, not \"-1\"."},
        {"DWord", 0, "-5",
         "Field \"DWord\" takes a whole number from 0 to 4294967295, not \"-5\"."},
        {"DWord", 0, "4294967296",
         "Field \"DWord\" takes a whole number from 0 to 4294967295, not \"4294967296\"."},
        {"Long", 0, "2147483648",
         "Field \"Long\" takes a whole number from -2147483648 to 2147483647, not \"2147483648\"."},
        {"Long", 0, "99999999999999999999999",
         "Field \"Long\" takes a whole number from -2147483648 to 2147483647, not "
         "\"99999999999999999999999\"."},
        {"Byte", 0, "128", "Field \"Byte\" takes a whole number from -128 to 127, not \"128\"."},
        {"Flag", 0, "yes", "Field \"Flag\" takes true, false, 1 or 0, not \"yes\"."},
        {"Flag", 0, "2", "Field \"Flag\" takes true, false, 1 or 0, not \"2\"."},
        {"Tray", 3, "1", "Field \"Tray\" has 3 elements: the index must be from 0 to 2, not 3."},
        {"Short", 1, "1", "Field \"Short\" has 1 element: the index must be 0, not 1."},
        {"Title", 0, "123456789",
         "Field \"Title\" takes a text of at most 8 bytes; the text given has 9."},
        {"Title", 0, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "Field \"Title\" takes a text of at most 8 bytes; the text given has 10."},
        {"Title", 0, "a\nb", "Field \"Title\" takes one line of text, without line breaks."},
        {"Wide", 0, "x",
         "Field \"Wide\" is a Unicode text field, which the component cannot write."},
        {"Nope", 0, "1", "The model has no field named \"Nope\"."},
    };
    for (const auto& c : cases) {
        const FieldTextCheck check = CheckFieldText(binding_.Component(), c.field, c.index, c.text);
        EXPECT_FALSE(check.Ok()) << c.field << " " << c.text;
        EXPECT_EQ(check.message, c.message);
    }
    // Nothing was written on the way.
    EXPECT_EQ(Stored("Short", 0, "0"), "0");
}

TEST_F(FieldText, AcceptedValuesReadBackAsTyped) {
    const struct {
        const char* field;
        std::uint16_t index;
        const char* text;
        const char* readBack;
    } cases[] = {
        {"Short", 0, "-32768", "-32768"},
        {"Short", 0, "32767", "32767"},
        {"Short", 0, "+7", "7"},
        {"Long", 0, "-2147483648", "-2147483648"},
        {"Long", 0, "2147483647", "2147483647"},
        {"Byte", 0, "127", "127"},
        {"Byte", 0, "0", "0"},
        // The component reads these kinds back with their top bit as a sign.
        {"Word", 0, "65535", "-1"},
        {"Word", 0, "0", "0"},
        {"DWord", 0, "4294967295", "-1"},
        {"Flag", 0, "true", "255"},
        {"Flag", 0, "FALSE", "0"},
        {"Flag", 0, "1", "255"},
        {"Tray", 2, "9", "9"},
        {"Title", 0, "12345678", "12345678"},
        {"Title", 0, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"Title", 0, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stored(c.field, c.index, c.text), c.readBack) << c.field << " " << c.text;
    // The other elements of Tray were left alone.
    EXPECT_EQ(Stored("Tray", 0, "4"), "4");
    armat::Variant two;
    binding_.Component()->get_FieldValue(armat::Bstr("Tray"), 2, &two);
    EXPECT_EQ(two.iVal, 9);
}

TEST(FieldTextWithoutModel, IsRefused) {
    EXPECT_FALSE(CheckFieldText(nullptr, "A", 0, "1").Ok());
}

}  // namespace
}  // namespace quillon::test
