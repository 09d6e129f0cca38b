// Validation rules of a hostile document: values that do not fit their fields or do not
// convert, fields that are not there, and conditions nested a hundred thousand deep. Validate
// ends normally and writes only inside the record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "armat/Text.h"

namespace quillon::test {
namespace {

using armat::Bstr;

TEST(HostileRules, ValidateStaysInsideTheRecord) {
    const std::string mega(1 << 20, 'x');
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested +=
            "<Condition name='A' rel='&gt;=' Value='-99999999999'><Action name='A' "
            "action='7'/>";
    for (int i = 0; i < 100000; ++i)
        nested += "</Condition>";
    const std::string xml =
        "<Validation><Version MinVersion='1.0' MaxVersion='1.9'><Data><JTData><DataItem>"
        "<Field name='A' xsi:type='ShortField' length='2'/>"
        "<Field name='T' xsi:type='StringField' length='4'/>"
        "<Field name='U' xsi:type='UnicodeStringField' length='2'/>"
        "<Field name='L' xsi:type='LongField' length='1'/>"
        "</DataItem></JTData></Data></Version>"
        "<Condition name='A' rel='==' Value='0'>"
        "<Action name='T' action='" +
        mega +
        "'/><Action name='L' action='99999999999999999999'/><Action name='U' action='x'/>"
        "<Action name='Missing' action='1'/><Action name='' action='1'/>"
        "<Action name='A' action='not a number'/></Condition>"
        "<Condition name='Missing' rel='&gt;' Value='x'><Action name='A' action='5'/></Condition>"
        "<Condition name='T' rel='&lt;' Value='" +
        mega + "'/><Condition rel='bogus'/>" + nested + "</Validation>";

    armat::ComPtr<armat::IArmature> c = CreateLaidOut(xml, "1.0", "", "/Validation");
    ASSERT_TRUE(c);
    std::int32_t size = 0;
    c->GetSize(&size);
    ASSERT_EQ(size, 9);
    ExerciseRecord(c.Get(), size, "rules");

    std::vector<std::uint8_t> record(static_cast<std::size_t>(size), 0);
    ASSERT_EQ(c->AttachPTR(record.data()), armat::S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->Validate(Bstr("A")), armat::S_OK);
    armat::Variant t;
    c->get_FieldValue(Bstr("T"), 0, &t);
    EXPECT_EQ(armat::Utf16ToUtf8(t.bstrVal), "xxxx");  // cut to the element
}

}  // namespace
}  // namespace quillon::test
