/*
 * Tests how a command set is built from a model description and how each command's format is
 * chosen for a record. Each test makes a TestRecord from field declarations and command elements,
 * builds a CJTCommandSet for one version, and then checks either the parsed commands or what
 * SelectFormat returns for the record's current values. Several tests change fields between calls
 * on the same set, so they also show that every selection reads the record afresh.
 */
#include <gtest/gtest.h>

#include "TestRecord.h"
#include "core/commands/JTCommandSet.h"

namespace quillon {
namespace {

using namespace armat;
using test::TestRecord;

// One field of each type the conditions compare. All start at zero or "False" except T, which
// starts as "Plain"; conditions that pass without any Set call rely on these defaults.
const char* kFields =
    R"(<Field name="B" xsi:type="ByteField" length="1" defaultValue="0"/>)"
    R"(<Field name="W" xsi:type="WordField" length="2" defaultValue="0"/>)"
    R"(<Field name="S" xsi:type="ShortField" length="2" defaultValue="0"/>)"
    R"(<Field name="L" xsi:type="LongField" length="4" defaultValue="0"/>)"
    R"(<Field name="U" xsi:type="UnsignedIntegerField" length="4" defaultValue="0"/>)"
    R"(<Field name="F" xsi:type="BooleanField" length="1" defaultValue="False"/>)"
    R"(<Field name="T" xsi:type="StringField" length="16" defaultValue="Plain"/>)";

// Every test builds for version "1.0" from the record's own description.
// VersionWithoutCommandsGivesAnEmptySet shows that the version matters: "2.0" finds no commands in
// the same document.
CJTCommandSet Build(const TestRecord& r) {
    return CJTCommandSet(r.Document(), "test.xml", "1.0");
}

// The template of each command's selected format, "-" for none.
std::vector<std::string> Selected(CJTCommandSet& set, IArmature* component) {
    // Walks every index from 0 to Count()-1, so the result has one entry per command in document
    // order. A failing HRESULT is reported but does not stop the loop.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < set.Count(); ++i) {
        HRESULT hr = S_OK;
        // SelectFormat gives null when the command has no format for the record; that becomes "-".
        const CJTFormat* f = set.SelectFormat(i, component, &hr);
        EXPECT_EQ(hr, S_OK);
        out.push_back(f ? f->templateText : "-");
    }
    return out;
}

// Elements with no Format or Condition child are not commands. <Empty> holds only text, the
// comment is skipped and <None> has only an unknown child, so four of the seven children remain,
// in document order.
TEST(CommandSet, BuildsCommandsInDocumentOrder) {
    TestRecord r(kFields,
                 R"(
        <Empty>only text</Empty>
        <First><Format Description="one"/><Format Description="two" PositionStart="true" SortBy="R.X"
            SortType="ascending" GroupBy="R.Y" GroupSeparator="+">
            <ItemSet Key="Duplex"><Item Command="ON" Value="1"/><Item Command="X" Value="12abc"/><Item Command="Z"/>
                <Other/></ItemSet>
            <ItemSet/></Format></First>
        <!-- a comment -->
        <None><Unknown/></None>
        <Second><Condition Key="B" rel="==" Value="1"/></Second>
        <Third><Format Description="t" PositionStart="True"/></Third>
        <Fourth><Format Description="y" PositionStart="yes"/></Fourth>)");
    CJTCommandSet set = Build(r);
    // First, Second, Third and Fourth.
    ASSERT_EQ(set.Count(), 4u);

    const CJTCommand& first = set.Command(0);
    ASSERT_TRUE(first.defaultFormat);
    const CJTFormat& f = *first.defaultFormat;  // the last Format child wins
    EXPECT_EQ(f.templateText, "two");
    EXPECT_TRUE(f.positionStart);
    EXPECT_EQ(f.sortBy, "R.X");
    EXPECT_EQ(f.sortType, "ascending");
    EXPECT_EQ(f.groupBy, "R.Y");
    EXPECT_EQ(f.groupSeparator, "+");
    // Both ItemSet children are kept, even the one with no Key and no items.
    ASSERT_EQ(f.itemSets.size(), 2u);
    EXPECT_EQ(f.itemSets[0].key, "Duplex");
    // The <Other/> child is not an Item, which leaves three.
    ASSERT_EQ(f.itemSets[0].items.size(), 3u);
    EXPECT_EQ(f.itemSets[0].items[0].commandText, "ON");
    EXPECT_EQ(f.itemSets[0].items[0].value, 1);
    // Only the leading digits of Value count, so "12abc" gives 12. The Item with no Value at all
    // gets 0 below.
    EXPECT_EQ(f.itemSets[0].items[1].value, 12);
    EXPECT_EQ(f.itemSets[0].items[2].value, 0);
    EXPECT_EQ(f.itemSets[1].key, "");

    // A command made only of conditions has no default format but still keeps its condition list.
    EXPECT_FALSE(set.Command(1).defaultFormat);
    ASSERT_EQ(set.Command(1).conditions.size(), 1u);
    EXPECT_EQ(set.Command(1).conditions[0]->key, "B");
    EXPECT_FALSE(set.Command(2).defaultFormat->positionStart);  // only "true" counts
    // "yes" is not "true" either.
    EXPECT_FALSE(set.Command(3).defaultFormat->positionStart);
    // An index past the last command gives null rather than an error.
    EXPECT_EQ(set.SelectFormat(4, r.Component()), nullptr);
}

// The TestRecord description serves version 1.5 but not 2.0. A null document gives an empty set
// rather than a failure.
TEST(CommandSet, VersionWithoutCommandsGivesAnEmptySet) {
    TestRecord r(kFields, R"(<C><Format Description="x"/></C>)");
    EXPECT_EQ(CJTCommandSet(r.Document(), "m.xml", "1.5").Count(), 1u);
    EXPECT_EQ(CJTCommandSet(r.Document(), "m.xml", "2.0").Count(), 0u);
    EXPECT_EQ(CJTCommandSet(nullptr, "m.xml", "1.0").Count(), 0u);

    // Two Version ranges. The first has an empty JobTickets. The second puts its JTCommandSet
    // after an unrelated sibling, so the lookup must choose the range that holds the requested
    // version and then find the command set by name.
    auto doc = test::ParseXml(R"(<R><JTDescription>
        <Version MinVersion="1.0" MaxVersion="1.9"><JobTickets/></Version>
        <Version MinVersion="2.0" MaxVersion="2.9"><JobTickets><Other/><JTCommandSet>
            <A><Format Description="a"/></A></JTCommandSet></JobTickets></Version>
        </JTDescription></R>)");
    // 1.0 falls in the first range, whose JobTickets has no command set, so the set is empty even
    // though the other range has one.
    EXPECT_EQ(CJTCommandSet(doc, "m.xml", "1.0").Count(), 0u);
    // 2.5 lies between 2.0 and 2.9, so the second range's single command is used.
    CJTCommandSet second(doc, "m.xml", "2.5");
    ASSERT_EQ(second.Count(), 1u);
    EXPECT_EQ(second.Command(0).defaultFormat->templateText, "a");
}

// A file that cannot be parsed gives null and exactly one message through the sink. The model file
// in the source tree loads and yields commands.
TEST(CommandSet, LoadReportsAFileThatDoesNotParse) {
    std::vector<std::string> messages;
    auto sink = [&](MessageIcon, const std::string& text) { messages.push_back(text); };
    EXPECT_EQ(CJTCommandSet::Load("/nonexistent/model.xml", "1.0", sink), nullptr);
    EXPECT_EQ(messages.size(), 1u);
    // QUILLON_SOURCE_DIR is joined to the path by string-literal concatenation, so it must expand
    // to a string literal.
    auto set = CJTCommandSet::Load(QUILLON_SOURCE_DIR "/models/Nimbar 9.xml", "3.0", sink);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->Count(), 0u);
}

// Conditions compare the field's text, formed by the value's type.
TEST(CommandSet, ConditionTextByType) {
    // Each case stores value in field and writes text as the condition's Value; the condition
    // passes only if the set forms that text from the field. A ByteField reads back signed, so 255
    // gives "-1" and 200 gives "-56" (200-256). Word and Short fields read back unsigned, so I2 -2
    // in W gives "65534" (65536-2) and -1 in S gives "65535". Long and UnsignedInteger fields both
    // give "-2".
    struct Case {
        const char* field;
        Variant value;
        const char* text;
    } cases[] = {
        {"B", Variant::UI1(255), "-1"},  {"B", Variant::UI1(200), "-56"},
        {"W", Variant::I2(-2), "65534"}, {"S", Variant::I2(-1), "65535"},
        {"L", Variant::I4(-2), "-2"},    {"U", Variant::I4(-2), "-2"},
        {"F", Variant::UI1(1), "1"},     {"T", Variant::Str(u"Glossy"), "Glossy"},
    };
    for (const Case& c : cases) {
        // One command whose only condition tests the case's field for equality with the expected
        // text, yielding the format "hit" when it passes.
        TestRecord r(kFields, std::string("<C><Condition Key=\"") + c.field +
                                  "\" rel=\"==\" Value=\"" + c.text +
                                  "\"><Format Description=\"hit\"/></Condition></C>");
        r.Set(c.field, 0, c.value);
        CJTCommandSet set = Build(r);
        EXPECT_EQ(Selected(set, r.Component()), std::vector<std::string>{"hit"})
            << c.field << " " << c.text;
    }
}

// B starts at its default 0, so "!=" passes. The unknown relation "=" behaves like "!=" in both
// rounds. A missing field never equals anything, not even the empty string, but is always unequal.
// Text comparison keeps case, so "plain" does not match the default "Plain".
TEST(CommandSet, RelationsAndMissingFields) {
    TestRecord r(kFields, R"(
        <Eq><Condition Key="B" rel="==" Value="1"><Format Description="eq"/></Condition></Eq>
        <Ne><Condition Key="B" rel="!=" Value="1"><Format Description="ne"/></Condition></Ne>
        <Odd><Condition Key="B" rel="=" Value="1"><Format Description="other"/></Condition></Odd>
        <MissingEq><Condition Key="Nope" rel="==" Value=""><Format Description="m-eq"/></Condition></MissingEq>
        <MissingNe><Condition Key="Nope" rel="!=" Value=""><Format Description="m-ne"/></Condition></MissingNe>
        <Text><Condition Key="T" rel="==" Value="plain"><Format Description="case"/></Condition></Text>)");
    CJTCommandSet set = Build(r);
    EXPECT_EQ(Selected(set, r.Component()),
              (std::vector<std::string>{"-", "ne", "other", "-", "m-ne", "-"}));
    // With B at 1 the "==" and "!=" results swap, and "=" now fails along with "!=".
    r.Set("B", 0, Variant::UI1(1));
    EXPECT_EQ(Selected(set, r.Component()),
              (std::vector<std::string>{"eq", "-", "-", "-", "m-ne", "-"}));
}

// Sibling conditions at command level are tried in order, and the first failure ends the
// evaluation, keeping the format chosen so far. FailThenPass therefore keeps "default" and
// PassThenFail keeps A. In LaterWins all three pass: B, the last one with a format, wins, and the
// S condition, which passes with no format, leaves that choice alone. OnlyInside has no default
// and its condition fails.
TEST(CommandSet, PlainConditionsStopAtTheFirstFailure) {
    TestRecord r(kFields, R"(
        <FailThenPass><Format Description="default"/>
            <Condition Key="B" rel="==" Value="9"><Format Description="A"/></Condition>
            <Condition Key="B" rel="==" Value="0"><Format Description="B"/></Condition></FailThenPass>
        <PassThenFail><Format Description="default"/>
            <Condition Key="B" rel="==" Value="0"><Format Description="A"/></Condition>
            <Condition Key="B" rel="==" Value="9"><Format Description="B"/></Condition></PassThenFail>
        <LaterWins><Format Description="default"/>
            <Condition Key="B" rel="==" Value="0"><Format Description="A"/></Condition>
            <Condition Key="W" rel="==" Value="0"><Format Description="B"/></Condition>
            <Condition Key="S" rel="==" Value="0"/></LaterWins>
        <OnlyInside><Condition Key="B" rel="==" Value="1"><Format Description="inside"/></Condition></OnlyInside>)");
    CJTCommandSet set = Build(r);
    EXPECT_EQ(Selected(set, r.Component()), (std::vector<std::string>{"default", "A", "B", "-"}));
}

// A passing condition's format replaces its parent's, and its nested conditions are tried next.
// NoFormats shows that when the outer condition passes with no format and its inner one fails, the
// command gives no format at all rather than its default.
TEST(CommandSet, NestedConditionsPickTheFormat) {
    TestRecord r(kFields, R"(
        <Tree><Format Description="default"/>
            <Condition Key="B" rel="==" Value="0"><Format Description="outer"/>
                <Condition Key="W" rel="==" Value="7"><Format Description="w7"/></Condition>
                <Condition Key="S" rel="==" Value="5"><Format Description="s5"/></Condition>
                <Condition Key="L" rel="==" Value="3">
                    <Condition Key="T" rel="==" Value="Plain"><Format Description="deep"/></Condition>
                </Condition>
            </Condition></Tree>
        <NoFormats><Format Description="default"/>
            <Condition Key="B" rel="==" Value="0"><Condition Key="W" rel="==" Value="1"/></Condition></NoFormats>)");
    CJTCommandSet set = Build(r);
    EXPECT_EQ(Selected(set, r.Component()), (std::vector<std::string>{"outer", "-"}));
    r.Set("W", 0, Variant::I2(7));
    EXPECT_EQ(Selected(set, r.Component())[0], "w7");
    r.Set("S", 0, Variant::I2(5));  // a later passing nested condition overrides
    EXPECT_EQ(Selected(set, r.Component())[0], "s5");
    r.Set("L", 0, Variant::I4(3));
    EXPECT_EQ(Selected(set, r.Component())[0], "deep");
    // Every evaluation starts from the command's own formats again.
    r.Set("B", 0, Variant::UI1(1));
    // B now fails the outer condition, so both commands fall back to their default.
    EXPECT_EQ(Selected(set, r.Component()), (std::vector<std::string>{"default", "default"}));
    r.Set("B", 0, Variant::UI1(0));
    r.Set("L", 0, Variant::I4(0));
    r.Set("S", 0, Variant::I2(0));
    r.Set("W", 0, Variant::I2(0));
    // Restoring every field brings back the first results, so nothing from earlier selections
    // carries over.
    EXPECT_EQ(Selected(set, r.Component()), (std::vector<std::string>{"outer", "-"}));
}

// 2000 nested conditions on B==0, all passing, with the only inner format at the very bottom.
// Building still yields one command. The selection shows that the bottom level was not kept, since
// neither "deep" nor the default "d" comes back.
TEST(CommandSet, DeepNestingInTheDescriptionIsBounded) {
    std::string nested;
    for (int i = 0; i < 2000; ++i)
        nested += R"(<Condition Key="B" rel="==" Value="0">)";
    nested += R"(<Format Description="deep"/>)";
    for (int i = 0; i < 2000; ++i)
        nested += "</Condition>";
    TestRecord r(kFields, "<C><Format Description=\"d\"/>" + nested + "</C>");
    CJTCommandSet set = Build(r);
    ASSERT_EQ(set.Count(), 1u);
    // The levels that are kept pass and carry no format of their own.
    EXPECT_EQ(set.SelectFormat(0, r.Component()), nullptr);
}

}  // namespace
}  // namespace quillon
