#include <gtest/gtest.h>

#include "core/tickets/IppAttributes.h"

namespace quillon::test {
namespace {

IppAttributeSet Parse(const std::string& xml, std::vector<std::string>* problems) {
    static pugi::xml_document doc;
    doc.load_string(xml.c_str());
    return ParseIppAttributes(doc.child("IppAttributes"), problems);
}

TEST(IppAttributes, FieldsMapsConstantsAndSyntaxes) {
    std::vector<std::string> problems;
    const IppAttributeSet set =
        Parse(R"(<IppAttributes Commands="wrap" DocumentFormat="application/vnd.hp-pcl">
        <Attribute name="copies" field="JTCopies"/>
        <Attribute name="sides" field="JTDuplex"><Map value="0" to="one-sided"/><Map value="1" to="two-sided-long-edge"/></Attribute>
        <Attribute name="media" value="iso_a4_210x297mm"/>
        <Attribute name="page-ranges" value="1-5" syntax="rangeOfInteger"/>
        <Attribute name="finishings" field="Tray.Size[1]" syntax="enum"/>
        </IppAttributes>)",
              &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(set.present);
    EXPECT_TRUE(set.wrapCommands);
    EXPECT_EQ(set.documentFormat, "application/vnd.hp-pcl");
    ASSERT_EQ(set.rules.size(), 5u);
    EXPECT_EQ(set.rules[1].maps.size(), 2u);
    EXPECT_EQ(set.rules[1].maps[1].second, "two-sided-long-edge");
    EXPECT_EQ(set.rules[2].value, "iso_a4_210x297mm");
    EXPECT_FALSE(set.rules[2].syntax);
    EXPECT_EQ(set.rules[3].syntax, IppSyntax::RangeOfInteger);
    EXPECT_EQ(set.rules[4].field, "Tray.Size[1]");

    const IppAttributeSet none = Parse("<Other/>", &problems);
    EXPECT_FALSE(none.present);
    EXPECT_EQ(Parse("<IppAttributes/>", nullptr).documentFormat, "application/octet-stream");
}

TEST(IppAttributes, EachMistakeIsSaidAndItsAttributeLeftOut) {
    const char* cases[] = {
        R"(<Attribute field="JTCopies"/>)",
        R"(<Attribute name="copies"/>)",
        R"(<Attribute name="copies" field="JTCopies" value="2"/>)",
        R"(<Attribute name="copies" field="JTCopies" syntax="number"/>)",
        R"(<Attribute name="media" value="a4"><Map value="1" to="x"/></Attribute>)",
        R"(<Attribute name="sides" field="JTDuplex"><Map value="1"/></Attribute>)",
        R"(<Attribute name="copies" value="two" syntax="integer"/>)",
        R"(<Attribute name="page-ranges" value="1-x" syntax="rangeOfInteger"/>)",
        R"(<Attr name="copies" field="JTCopies"/>)",
    };
    for (const char* c : cases) {
        std::vector<std::string> problems;
        const IppAttributeSet set =
            Parse(std::string("<IppAttributes>") + c +
                      R"(<Attribute name="copies" field="JTCopies"/></IppAttributes>)",
                  &problems);
        EXPECT_EQ(problems.size(), 1u) << c;
        ASSERT_EQ(set.rules.size(), 1u) << c;  // the sound one stays
    }
    std::vector<std::string> problems;
    Parse(R"(<IppAttributes Commands="all" DocumentFormat="x"/>)", &problems);
    EXPECT_EQ(problems.size(), 2u);
}

}  // namespace
}  // namespace quillon::test
