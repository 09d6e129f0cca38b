// The constraint engine over controls without windows, checked through its trace lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/constraints/ConstraintEngine.h"

namespace quillon::editor {
namespace {

// A control whose condition holds when its state text equals the value; it records actions.
class FakeControl : public CUIElement {
public:
    // A control with an empty link key counts as unbound, which the engine does not run from.
    FakeControl(std::string n, std::string s, std::string key = "Field") : state(std::move(s)) {
        name = std::move(n);
        linkKey = std::move(key);
    }
    const char* ClassName() const override { return "Fake"; }
    // Any relation other than == is treated as not-equal.
    bool EvaluateCondition(const std::string& relation, const std::string& value) override {
        return relation == "==" ? state == value : state != value;
    }
    // Records each action, then calls onAction, which lets a test start a nested run from inside
    // an action; it always reports 1.
    int ApplyAction(const std::string& action) override {
        applied.push_back(action);
        if (onAction) onAction(action);
        return 1;
    }
    std::string state;
    std::vector<std::string> applied;
    std::function<void(const std::string&)> onAction;
};

// A host with one page map per page. The engine reads pages, the active page and the loading flag
// through the overrides, and every trace line it writes is appended to trace.
class Form : public IConstraintHost {
public:
    Form() : engine(*this, [this](const std::string& line) { trace.push_back(line); }) {}

    // Grows maps until the page exists, then registers the control by name on that page; the same
    // name may be registered on several pages.
    FakeControl& Add(int page, std::string name, std::string state = "1",
                     std::string key = "Field") {
        while (static_cast<int>(maps.size()) <= page)
            maps.emplace_back();
        controls.push_back(std::make_unique<FakeControl>(name, std::move(state), std::move(key)));
        maps[static_cast<std::size_t>(page)].Register(name, controls.back().get());
        return *controls.back();
    }
    // Parses the Condition elements of xml as the form's constraints.
    void Rules(const char* xml) {
        // An ASSERT inside a void helper returns from the helper only. Each Condition child
        // becomes one constraint, in document order.
        ASSERT_TRUE(doc.load_string(xml));
        for (const pugi::xml_node& c : doc.child("Constraints").children("Condition"))
            engine.Add(ParseConstraint(c));
    }
    // The trace lines that report applied and refused actions.
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        // rfind with position 0 tests a prefix; the other trace lines report evaluations and
        // lookups.
        for (const std::string& l : trace)
            if (l.rfind("Executed action", 0) == 0 || l.rfind("Contradictory", 0) == 0)
                out.push_back(l);
        return out;
    }

    int PageCount() const override { return static_cast<int>(maps.size()); }
    const CUIPageMap& PageMap(int page) const override {
        return maps[static_cast<std::size_t>(page)];
    }
    int ActivePageIndex() const override { return active; }
    bool IsLoading() const override { return loading; }

    std::vector<CUIPageMap> maps;
    std::vector<std::unique_ptr<FakeControl>> controls;
    pugi::xml_document doc;
    CUIConstraintEngine engine;
    std::vector<std::string> trace;
    int active = 0;
    bool loading = false;
};

TEST(ConstraintEngine, RunTracesEachStepWordForWord) {
    Form f;
    FakeControl& tray = f.Add(0, "Tray", "2");
    FakeControl& finisher = f.Add(0, "Finisher");
    f.Rules(R"(<Constraints><Condition name="Tray" rel="==" Value="2">
                 <UIAction name="Finisher" action="enable"/></Condition></Constraints>)");
    // Every step writes its line in exact words, with two spaces between the name and the action.
    f.engine.RunActionsFor(tray);
    // The condition is evaluated four times in all, but only the first evaluation applies the
    // action.
    const std::vector<std::string> expected = {
        "Executing all actions related to --- Tray ---\n",
        "----Constraint evaluated: Tray == 2 \n",
        "Action Executed : Finisher  enable  - control found on Tab 0\n",
        "Executed action -> Finisher  enable\n",
        // the repeat pass: the action already ran in this run
        "----Constraint evaluated: Tray == 2 \n",
        "----Constraint evaluated: Tray == 2 \n",
        "----Constraint evaluated: Tray == 2 \n",
    };
    EXPECT_EQ(f.trace, expected);
    // The target received its action once.
    EXPECT_EQ(finisher.applied, std::vector<std::string>{"enable"});
}

TEST(ConstraintEngine, NegativeActionsWinWhicheverComesFirst) {
    for (const bool enableFirst : {true, false}) {
        Form f;
        FakeControl& a = f.Add(0, "A");
        FakeControl& b = f.Add(0, "B");
        const std::string enable =
            R"(<Condition name="A" rel="==" Value="1"><UIAction name="B" action="enable"/></Condition>)";
        const std::string disable =
            R"(<Condition name="A" rel="==" Value="1"><UIAction name="B" action="disable"/></Condition>)";
        const std::string xml = "<Constraints>" +
                                (enableFirst ? enable + disable : disable + enable) +
                                "</Constraints>";
        f.Rules(xml.c_str());
        f.engine.RunActionsFor(a);
        ASSERT_FALSE(b.applied.empty());
        // Disable wins in either order: after enable it still applies, and before enable it makes
        // the engine refuse the enable.
        EXPECT_EQ(b.applied.back(), "disable") << enableFirst;
        if (!enableFirst) {
            // Refused again on each repeat pass.
            const std::vector<std::string> actions = f.Actions();
            ASSERT_GE(actions.size(), 2u);
            EXPECT_EQ(actions[0], "Executed action -> B  disable\n");
            for (std::size_t i = 1; i < actions.size(); ++i)
                EXPECT_EQ(actions[i], "Contradictory action -> B  enable\n");
        }
    }
}

TEST(ConstraintEngine, ContradictionTable) {
    struct Case {
        std::string first;
        std::string second;
        bool secondApplies;
    };
    // Both actions go to B under one condition. hide blocks everything except disable; one selItem
    // blocks a second unless the first is selItem None; delItem blocks addItem only for the same
    // item; uncheck blocks check, but check does not block uncheck.
    const std::vector<Case> cases = {
        {"hide", "show", false},
        {"hide", "enable", false},
        {"hide", "check", false},
        {"hide", "selItem A4", false},
        {"hide", "setText X", false},
        {"hide", "disable", true},
        {"uncheck", "check", false},
        {"disable", "enable", false},
        {"selItem A4", "selItem A3", false},
        {"selItem None", "selItem A3", true},
        {"delItem A4", "addItem A4", false},
        {"delItem A4", "addItem A3", true},
        {"check", "uncheck", true},
    };
    for (const Case& c : cases) {
        Form f;
        FakeControl& a = f.Add(0, "A");
        FakeControl& b = f.Add(0, "B");
        const std::string xml =
            R"(<Constraints><Condition name="A" rel="==" Value="1"><UIAction name="B" action=")" +
            c.first + R"("/><UIAction name="B" action=")" + c.second +
            R"("/></Condition></Constraints>)";
        f.Rules(xml.c_str());
        f.engine.RunActionsFor(a);
        // The second action counts as applied only if B recorded it as its second action.
        const bool applied = b.applied.size() == 2 && b.applied[1] == c.second;
        EXPECT_EQ(applied, c.secondApplies) << c.first << " then " << c.second;
        if (!c.secondApplies) {
            EXPECT_EQ(f.Actions().back(), "Contradictory action -> B  " + c.second + "\n");
        }
    }
}

TEST(ConstraintEngine, MissingControlHoldsAndFailingParentBlocksNested) {
    Form f;
    FakeControl& a = f.Add(0, "A", "0");
    FakeControl& b = f.Add(0, "B");
    FakeControl& c = f.Add(0, "C");
    // Ghost is not registered, and its condition is still taken as holding, so its hide reaches B.
    // A's state 0 fails the outer condition, so the nested one that would hide C is never reached.
    f.Rules(R"(<Constraints>
        <Condition name="Ghost" rel="==" Value="1"><UIAction name="B" action="hide"/></Condition>
        <Condition name="A" rel="==" Value="1"><Condition name="B" rel="==" Value="1">
            <UIAction name="C" action="hide"/></Condition></Condition>
      </Constraints>)");
    f.engine.RunActionsFor(a);
    EXPECT_EQ(b.applied, std::vector<std::string>{"hide"});
    EXPECT_TRUE(c.applied.empty());
}

TEST(ConstraintEngine, DotTargetSendsTheColumnAndCascadeStops) {
    Form f;
    FakeControl& a = f.Add(0, "A");
    FakeControl& b = f.Add(0, "B");
    FakeControl& grid = f.Add(0, "Trays");
    f.Rules(R"(<Constraints>
        <Condition name="A" rel="==" Value="1"><UIAction name="B" action="enable"/>
            <UIAction name="Trays.Size" action="selItem A4"/></Condition>
        <Condition name="B" rel="==" Value="1"><UIAction name="A" action="enable"/></Condition>
      </Constraints>)");
    f.engine.RunActionsFor(a);
    EXPECT_EQ(grid.applied, std::vector<std::string>{"Size selItem A4"});
    // B's enable triggers B's rule, which enables A once; A's rule does not fire a second time, so
    // the cascade stops.
    EXPECT_EQ(a.applied, std::vector<std::string>{"enable"});
    EXPECT_EQ(b.applied, std::vector<std::string>{"enable"});
}

TEST(ConstraintEngine, NameOnTwoPagesIsActedOnBothAndLookUpStartsOnTheActivePage) {
    Form f;
    FakeControl& a = f.Add(0, "A");
    FakeControl& first = f.Add(0, "Twin", "0");
    FakeControl& second = f.Add(1, "Twin", "1");
    f.Rules(
        R"(<Constraints><Condition name="A" rel="==" Value="1"><UIAction name="Twin" action="show"/></Condition>
        <Condition name="Twin" rel="==" Value="1"><UIAction name="A" action="hide"/></Condition></Constraints>)");
    f.active = 1;  // the Twin of page 1 holds
    f.engine.RunActionsFor(a);
    EXPECT_EQ(first.applied, std::vector<std::string>{"show"});
    EXPECT_EQ(second.applied, std::vector<std::string>{"show"});
    // The action line names the page where the lookup found Twin first, the active page 1.
    EXPECT_NE(std::find(f.trace.begin(), f.trace.end(),
                        "Action Executed : Twin  show  - control found on Tab 1\n"),
              f.trace.end());
    EXPECT_EQ(a.applied, std::vector<std::string>{"hide"});
    f.active = 0;  // now the Twin of page 0 is found first, and it does not hold
    f.trace.clear();
    a.applied.clear();
    f.engine.RunActionsFor(a);
    // With page 0 active, Twin's condition is read from page 0's copy, whose state 0 fails, so A
    // is not hidden.
    EXPECT_TRUE(a.applied.empty());
}

TEST(ConstraintEngine, NoRunWhileLoadingOrForUnboundControls) {
    Form f;
    FakeControl& bound = f.Add(0, "A");
    FakeControl& unbound = f.Add(0, "U", "1", "");
    f.Add(0, "B");
    f.Rules(
        R"(<Constraints><Condition name="A" rel="==" Value="1"><UIAction name="B" action="hide"/></Condition>
        <Condition name="U" rel="==" Value="1"><UIAction name="B" action="hide"/></Condition></Constraints>)");
    // While the host reports loading, a run does nothing and writes no trace line; a control with
    // an empty link key starts no run either.
    f.loading = true;
    f.engine.RunActionsFor(bound);
    f.loading = false;
    f.engine.RunActionsFor(unbound);
    EXPECT_TRUE(f.trace.empty());
}

TEST(ConstraintEngine, EvaluateAllKeepsTheExecutedListAcrossControls) {
    Form f;
    f.Add(0, "A");
    f.Add(0, "B");
    FakeControl& c = f.Add(1, "C");
    f.Add(1, "Unbound", "1", "");
    f.Rules(
        R"(<Constraints><Condition name="A" rel="==" Value="1"><UIAction name="C" action="disable"/></Condition>
        <Condition name="B" rel="==" Value="1"><UIAction name="C" action="enable"/></Condition>
        <Condition name="Unbound" rel="==" Value="1"><UIAction name="C" action="hide"/></Condition></Constraints>)");
    // All controls share one executed list, so B's enable on C is refused after A's disable, and
    // the unbound control's hide never runs.
    f.engine.EvaluateAllConstraints();
    EXPECT_EQ(c.applied, std::vector<std::string>{"disable"});
    EXPECT_EQ(f.Actions(), (std::vector<std::string>{"Executed action -> C  disable\n",
                                                     "Contradictory action -> C  enable\n"}));
}

TEST(ConstraintEngine, InnerRunFromAnActionLeavesTheOuterRunWhole) {
    Form f;
    FakeControl& a = f.Add(0, "A");
    FakeControl& b = f.Add(0, "B");
    FakeControl& c = f.Add(0, "C");
    // Like an edit's setText: the text changes once, and the change starts a run of its own.
    bool changed = false;
    // exchange returns the old flag, so a nested run for B starts only on B's first action.
    b.onAction = [&](const std::string&) {
        if (!std::exchange(changed, true)) f.engine.RunActionsFor(b);
    };
    f.Rules(
        R"(<Constraints><Condition name="A" rel="==" Value="1"><UIAction name="B" action="setText x"/>
        <UIAction name="C" action="enable"/></Condition>
        <Condition name="B" rel="==" Value="1"><UIAction name="C" action="disable"/></Condition></Constraints>)");
    f.engine.RunActionsFor(a);
    // The inner run for B disabled C and emptied the executed list; the outer run goes on.
    ASSERT_GE(c.applied.size(), 1u);
    // C's first action is the inner run's disable, which came before the outer run's enable.
    EXPECT_EQ(c.applied.front(), "disable");
}

}  // namespace
}  // namespace quillon::editor
