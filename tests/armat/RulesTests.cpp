/*
 * Checks the rules run by Validate. Condition elements test a field against a value and their
 * Action children set fields. Nested conditions, repeated passes for chains, first-action-wins on
 * contradictions and one event per call are all covered. RulesHarness attaches a layout from
 * /Validation/Model, fills the record with the defaults and clears the traces. Each test then
 * writes fields, calls Validate, and reads the results, the event list and the trace lines.
 */
#include <gtest/gtest.h>

#include "EngineHarness.h"

namespace armat::test {
namespace {

// A rules document: the layout under /Validation/Model, the rules beside it.
std::string RulesModel(const std::string& fields, const std::string& rules) {
    // Wraps the fields in a single version 1 DataItem under Model and places the rules after
    // Model, both inside Validation.
    return "<Validation><Model><Version MinVersion='1' MaxVersion='1'><Data><JTData><DataItem>" +
           fields + "</DataItem></JTData></Data></Version></Model>" + rules + "</Validation>";
}

const char* const kShorts =
    "<Field name='A' xsi:type='ShortField' length='2'/>"
    "<Field name='B' xsi:type='ShortField' length='2'/>"
    "<Field name='C' xsi:type='ShortField' length='2'/>"
    "<Field name='Duplex' xsi:type='ShortField' length='2'/>"
    "<Field name='Staple' xsi:type='ShortField' length='2' defaultValue='1'/>"
    "<Field name='Tray' xsi:type='LongField' length='4'/>"
    "<Field name='Word' xsi:type='WordField' length='2'/>"
    "<Field name='DWord' xsi:type='DWordField' length='4'/>"
    "<Field name='Byte' xsi:type='ByteField' length='1'/>"
    "<Field name='Text' xsi:type='StringField' length='8'/>"
    "<Field name='Uni' xsi:type='UnicodeStringField' length='4'/>";

struct RulesHarness : Harness {
    // The defaults are copied in first, so Staple starts at 1. Traces from attaching are dropped
    // so that only validation traces remain.
    explicit RulesHarness(const std::string& rules) {
        EXPECT_EQ(Attach(RulesModel(kShorts, rules), "1", "", "/Validation/Model"), S_OK);
        record.assign(static_cast<std::size_t>(Size()), 0);
        EXPECT_EQ(engine.GetDefaultData(record.data()), S_OK);
        traces.clear();
    }
    // Short fields come back as VT_I2, and every other kind is read through lVal.
    std::int32_t Value(const char* name) {
        const Variant v = Get(name);
        return v.vt == VT_I2 ? v.iVal : v.lVal;
    }
    void Validate(const char* name) { EXPECT_EQ(engine.Validate(Bstr(name)), S_OK); }
};

TEST(Rules, ConditionHoldsAndActionRunsThenOneEvent) {
    RulesHarness h(
        "<Condition name='Duplex' rel='==' Value='1'>"
        "<Action name='Staple' action='0'/></Condition>");
    h.Put("Duplex", 0, Variant::I2(1));
    h.Validate("Duplex");
    EXPECT_EQ(h.Value("Staple"), 0);
    // The event carries the name passed to Validate, once per call.
    EXPECT_EQ(h.events, std::vector<std::string>{"Duplex"});
    EXPECT_EQ(h.traces, std::vector<std::string>{"Action Executed : Staple\n"});
}

TEST(Rules, ChainsNeedASecondPass) {
    RulesHarness h(
        "<Condition name='B' rel='==' Value='1'><Action name='C' action='1'/></Condition>"
        "<Condition name='A' rel='==' Value='1'><Action name='B' action='1'/></Condition>");
    // The rule on B comes before the rule on A that sets B. C still becomes 1 only because
    // conditions are evaluated again after a change, and one event is still raised.
    h.Put("A", 0, Variant::I2(1));
    h.Validate("A");
    EXPECT_EQ(h.Value("B"), 1);
    EXPECT_EQ(h.Value("C"), 1);
    EXPECT_EQ(h.events.size(), 1u);
}

TEST(Rules, FirstActionWinsAndTheContradictionIsTraced) {
    RulesHarness h(
        "<Condition name='A' rel='==' Value='0'><Action name='Tray' action='1'/></Condition>"
        "<Condition name='B' rel='==' Value='0'><Action name='Tray' action='2'/>"
        "<Action name='Tray' action='1'/></Condition>");
    // A and B are both 0, so both conditions hold. Tray takes 1 from the first action, and both
    // later actions on Tray, including the repeated 1, are traced as contradictions and not
    // applied.
    h.Validate("A");
    EXPECT_EQ(h.Value("Tray"), 1);
    const std::vector<std::string> expected = {
        "Action Executed : Tray\n", "A contradictory action was found in action history : Tray\n",
        "A contradictory action was found in action history : Tray\n"};
    EXPECT_EQ(h.traces, expected);
}

TEST(Rules, TheRuleValueIsTheLeftOperand) {
    const struct {
        const char* rel;
        const char* value;
        std::int16_t field;
        bool holds;
    } cases[] = {
        {">", "5", 3, true}, {">", "5", 7, false},  {"<=", "2", 2, true},   {"<=", "2", 1, false},
        {"<", "2", 3, true}, {">=", "2", 2, true},  {"!=", "2", 2, false},  {"!=", "2", 1, true},
        {"~", "2", 9, true}, {"==", "x", 0, false}, {"==", "-1", -1, true},
    };
    // The rule value sits on the left, so > with 5 against a field of 3 holds because 5 > 3. The
    // unknown relation ~ holds, and a non-numeric value holds for no relation.
    for (const auto& c : cases) {
        RulesHarness h(std::string("<Condition name='A' rel='") + c.rel + "' Value='" + c.value +
                       "'><Action name='B' action='1'/></Condition>");
        h.Put("A", 0, Variant::I2(c.field));
        h.Validate("A");
        EXPECT_EQ(h.Value("B"), c.holds ? 1 : 0) << c.rel << " " << c.value << " " << c.field;
    }
}

// The field is read as FieldValue reads it (a WordField of 65535 as -1, a DWordField with its top
// bit set as a negative number, a ByteField as 0 to 255) and converted to the field's kind; a
// value that does not convert is not evaluated, so no relation holds for it.
TEST(Rules, ConditionsReadTheFieldAsFieldValueAndConvertToItsKind) {
    const struct {
        const char* field;
        Variant stored;
        const char* rel;
        const char* value;
        bool holds;
    } cases[] = {
        {"Word", Variant::I2(-1), "==", "65535", false},
        {"Word", Variant::I2(-1), "==", "-1", false},
        {"Word", Variant::I2(-1), "!=", "0", false},
        {"Word", Variant::I2(100), "==", "100", true},
        {"Word", Variant::I2(32767), "&gt;", "40000", true},
        {"Word", Variant::I2(100), "==", "-1", false},
        {"DWord", Variant::I4(INT32_MIN), "==", "2147483648", false},
        {"DWord", Variant::I4(INT32_MIN), "!=", "1", false},
        {"DWord", Variant::I4(7), "&gt;=", "7", true},
        {"DWord", Variant::I4(2147483647), "&gt;", "4000000000", true},
        {"Byte", Variant::UI1(255), "==", "255", false},
        {"Byte", Variant::UI1(255), "==", "-1", false},
        {"Byte", Variant::UI1(100), "==", "100", true},
        {"Byte", Variant::UI1(127), "&lt;", "-1", true},
    };
    for (const auto& c : cases) {
        RulesHarness h(std::string("<Condition name='") + c.field + "' rel='" + c.rel +
                       "' Value='" + c.value + "'><Action name='A' action='1'/></Condition>");
        h.Put(c.field, 0, c.stored);
        // Each case builds a fresh harness, so exactly one event is expected whether or not the
        // condition held.
        h.Validate(c.field);
        EXPECT_EQ(h.Value("A"), c.holds ? 1 : 0) << c.field << " " << c.rel << " " << c.value;
        EXPECT_EQ(h.events.size(), 1u);
    }
}

TEST(Rules, TextComparisons) {
    RulesHarness h(
        "<Condition name='Text' rel='==' Value='abc'><Action name='C' action='1'/></Condition>"
        "<Condition name='Text' rel='&gt;' Value='abd'><Action name='B' action='1'/></Condition>"
        "<Condition name='Uni' rel='==' Value='zzz'><Action name='Duplex' action='1'/>"
        "</Condition>");
    h.PutText("Text", 0, "abc");
    h.Validate("Text");
    EXPECT_EQ(h.Value("C"), 1);
    EXPECT_EQ(h.Value("B"), 1) << "abd > abc";
    EXPECT_EQ(h.Value("Duplex"), 1) << "conditions on a UnicodeStringField always hold";
}

// With A at 0 the outer condition fails, so the inner action does not run even though B is 0.
TEST(Rules, NestedConditionsNeedEveryEnclosingOne) {
    RulesHarness h(
        "<Condition name='A' rel='==' Value='1'>"
        "<Condition name='B' rel='==' Value='0'><Action name='C' action='5'/></Condition>"
        "</Condition>");
    h.Validate("A");
    EXPECT_EQ(h.Value("C"), 0);
    h.Put("A", 0, Variant::I2(1));
    h.Validate("A");
    EXPECT_EQ(h.Value("C"), 5);
}

TEST(Rules, ActionEqualToTheCurrentValueStillRuns) {
    RulesHarness h(
        "<Condition name='A' rel='==' Value='0'><Action name='Staple' action='1'/>"
        "</Condition>");
    // Staple defaults to 1, so the action sets the value it already has and is still traced as
    // executed.
    h.Validate("A");
    EXPECT_EQ(h.traces, std::vector<std::string>{"Action Executed : Staple\n"});
    EXPECT_EQ(h.events.size(), 1u);
}

TEST(Rules, BadNamesAndValuesArePassedOver) {
    RulesHarness h(
        "<Condition name='Ghost' rel='==' Value='0'><Action name='A' action='1'/></Condition>"
        "<Condition name='A' rel='==' Value='0'><Action name='Ghost' action='1'/>"
        "<Action name='B' action='many'/><Action name='C' action='70000'/>"
        "<Action name='Tray' action='4'/></Condition>");
    // Unknown fields are skipped on either side, and the non-numeric and out-of-range actions
    // leave B and C alone. The valid action on Tray still runs.
    h.Validate("A");
    EXPECT_EQ(h.Value("A"), 0);
    EXPECT_EQ(h.Value("B"), 0);
    EXPECT_EQ(h.Value("C"), 0);
    EXPECT_EQ(h.Value("Tray"), 4);
    EXPECT_EQ(h.events.size(), 1u);
}

TEST(Rules, EmptyNameDoesNothing) {
    RulesHarness h(
        "<Condition name='A' rel='==' Value='0'><Action name='B' action='1'/>"
        "</Condition>");
    // An empty or null name returns S_OK without evaluating rules or raising an event.
    EXPECT_EQ(h.engine.Validate(Bstr("")), S_OK);
    EXPECT_EQ(h.engine.Validate(nullptr), S_OK);
    EXPECT_EQ(h.Value("B"), 0);
    EXPECT_TRUE(h.events.empty());
}

TEST(Rules, ModelDescriptionWithoutValidationRootOnlyRaisesTheEvent) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='ShortField' length='2'/>")), S_OK);
    // A layout outside a Validation root has no rules, so Validate only raises the event.
    EXPECT_EQ(h.engine.Validate(Bstr("A")), S_OK);
    EXPECT_EQ(h.events, std::vector<std::string>{"A"});
}

// 2000 nested conditions that all hold must still reach the innermost action.
TEST(Rules, DeeplyNestedConditions) {
    std::string rules;
    const int depth = 2000;
    for (int i = 0; i < depth; ++i)
        rules += "<Condition name='A' rel='==' Value='0'>";
    rules += "<Action name='B' action='3'/>";
    for (int i = 0; i < depth; ++i)
        rules += "</Condition>";
    RulesHarness h(rules);
    h.Validate("A");
    EXPECT_EQ(h.Value("B"), 3);
}

}  // namespace
}  // namespace armat::test
