// What a user change of each control does to the record, the modified flag and the constraint
// runs; and the values and conditions of the single-value controls.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "EditorFixture.h"
#include "TraceCapture.h"
#include "gui/editor/WriteBack.h"
#include "gui/editor/controls/UICheck.h"
#include "gui/editor/controls/UIEdit.h"
#include "gui/editor/controls/UISpin.h"
#include "gui/editor/controls/UIStaticControls.h"

namespace quillon::test {
namespace {

using editor::CUICheck;
using editor::CUIControl;
using editor::CUIHyperlink;
using editor::CUISpin;

class WriteBack : public EditorFixture {
public:  // the table's cases reach the controls through the fixture
    // Builds the editor from Editor Cases.xml and listens for FieldChanged on the component. Each
    // raised field name is appended to validated, which the tests read as the record of Validate
    // calls.
    void SetUp() override {
        Build(EditorData("Editor Cases.xml"), "1.0");
        ASSERT_EQ(validations.Connect(binding.Component(),
                                      [this](const std::string& f) { validated.push_back(f); }),
                  armat::S_OK);
    }
    void TearDown() override {
        // Disconnects before the base teardown, while the component it was connected to is still
        // the one the binding holds.
        validations.Disconnect();
        EditorFixture::TearDown();
    }
    QWidget* Window(const std::string& name) { return Control<CUIControl>(name)->Window(); }
    // Returns null when the control's widget is not a line edit.
    QLineEdit* Edit(const std::string& name) { return qobject_cast<QLineEdit*>(Window(name)); }
    // The whole text at once, as a paste gives it.
    void Type(QLineEdit* edit, const QString& text) {
        // setText raises textChanged but not textEdited, so textEdited is emitted by hand to make
        // the change look typed.
        edit->setText(text);
        emit edit->textEdited(text);
    }

    FieldChangedConnection validations;
    std::vector<std::string> validated;  // Validate raises FieldChanged with the field
};

TEST_F(WriteBack, TableOfUserChanges) {
    struct Case {
        const char* what;
        std::function<void(WriteBack&)> change;
        const char* field;
        const char* expected;  // the field afterwards
        bool validates;
        bool modifies;
        const char* runFor;  // the control whose run starts, or null
    };
    // Clearing the edit and typing "03" over 3 both leave the field and the flag alone, yet still
    // start the edit's run; text that is no number starts none. Spin up from 9 stops at 10 while
    // spin down from 9 reaches 7, so the step is larger than one and the upward move is held at
    // the range's top. Button and label leave JTNote at note but mark the record modified and
    // start their runs without Validate; the hyperlink does none of this.
    const std::vector<Case> cases = {
        {"edit typed", [](WriteBack& t) { t.Type(t.Edit("Name"), "second"); }, "JTName", "second",
         false, true, "Name"},
        {"edit cleared", [](WriteBack& t) { t.Type(t.Edit("Name"), ""); }, "JTName", "first", false,
         false, "Name"},
        {"edit same number", [](WriteBack& t) { t.Type(t.Edit("Copies"), "03"); }, "JTCopies", "3",
         false, false, "Copies"},
        {"edit not a number", [](WriteBack& t) { t.Type(t.Edit("Copies"), "x"); }, "JTCopies", "3",
         false, false, nullptr},
        {"check clicked",
         [](WriteBack& t) { QTest::mouseClick(t.Window("Duplex"), Qt::LeftButton); }, "JTDuplex",
         "1", true, true, "Duplex"},
        {"spin up", [](WriteBack& t) { t.Control<CUISpin>("Level")->Step(1); }, "JTLevel", "10",
         true, true, "Level"},
        {"spin down", [](WriteBack& t) { t.Control<CUISpin>("Level")->Step(-1); }, "JTLevel", "7",
         true, true, "Level"},
        {"spin typed same", [](WriteBack& t) { t.Type(t.Control<CUISpin>("Level")->Edit(), "9"); },
         "JTLevel", "9", false, false, nullptr},
        {"button", [](WriteBack& t) { QTest::mouseClick(t.Window("Button"), Qt::LeftButton); },
         "JTNote", "note", false, true, "Button"},
        {"label", [](WriteBack& t) { QTest::mouseClick(t.Window("Label"), Qt::LeftButton); },
         "JTNote", "note", false, true, "Label"},
        {"hyperlink", [](WriteBack& t) { QTest::mouseClick(t.Window("Web"), Qt::LeftButton); },
         "JTNote", "note", false, false, nullptr},
    };
    // The fixture is built once, so every case first resets the four fields the cases touch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetField("JTName", armat::Variant::Str(u"first"));
        SetField("JTCopies", armat::Variant::I2(3));
        SetField("JTLevel", armat::Variant::I2(9));
        SetField("JTDuplex", armat::Variant::I2(0));
        // Loading is on only while the reset record is copied into the widgets. The flag and the
        // validation list are cleared after it, so the checks see only the case's own change.
        editor->SetLoading(true);
        editor->RefreshFromRecord();
        editor->SetLoading(false);
        editor->SetModified(false);
        validated.clear();
        // A new capture per case empties the shared lines list before the change.
        TraceCapture trace;
        c.change(*this);
        EXPECT_EQ(Field(c.field), c.expected);
        // Only whether Validate ran at all is compared, not how often.
        EXPECT_EQ(!validated.empty(), c.validates);
        EXPECT_EQ(editor->IsModified(), c.modifies);
        // With a control named, only the start of its run is required; with none, the category
        // must have logged nothing.
        if (c.runFor) {
            EXPECT_TRUE(TraceCapture::RunFor(c.runFor));
        } else {
            EXPECT_TRUE(TraceCapture::lines().empty());
        }
    }
}

TEST_F(WriteBack, ValueComparisonByType) {
    using armat::Variant;
    // Equal numbers of one type are the same; different ones differ.
    EXPECT_FALSE(editor::ValuesDiffer(Variant::I4(3), Variant::I4(3)));
    EXPECT_TRUE(editor::ValuesDiffer(Variant::I2(3), Variant::I2(4)));
    // A string and a number compare by value, so "3" and 3 are the same.
    EXPECT_FALSE(editor::ValuesDiffer(Variant::Str(u"3"), Variant::I2(3)));
    // String comparison is case-sensitive, so "abc" and "abC" differ.
    EXPECT_TRUE(editor::ValuesDiffer(Variant::Str(u"abc"), Variant::Str(u"abC")));
    EXPECT_FALSE(editor::ValuesDiffer(Variant::Bool(true), Variant::Bool(true)));
    EXPECT_FALSE(
        editor::ValuesDiffer(Variant::I4(1), Variant::UI1(2)));  // other types never differ
}

TEST_F(WriteBack, CheckActionsStoreWithoutValidateOrModified) {
    CUICheck* duplex = Control<CUICheck>("Duplex");
    // Returns 1 because it changed the box, and writes 1 into JTDuplex, yet raises no Validate and
    // leaves the flag clear.
    EXPECT_EQ(duplex->ApplyAction("check"), 1);
    EXPECT_EQ(Field("JTDuplex"), "1");
    EXPECT_TRUE(validated.empty());
    EXPECT_FALSE(editor->IsModified());
    // A second check finds the box already checked and returns 0.
    EXPECT_EQ(duplex->ApplyAction("check"), 0);
    // An unbound check box keeps its initial state from Value.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(Window("Staple"))->isChecked());
}

TEST_F(WriteBack, ConditionsOfTheSingleValueControls) {
    CUICheck* duplex = Control<CUICheck>("Duplex");
    // An unchecked, enabled Duplex holds 0, and "!=" is then the negation of "==".
    EXPECT_TRUE(duplex->EvaluateCondition("==", "0"));
    EXPECT_FALSE(duplex->EvaluateCondition("!=", "0"));
    duplex->ApplyAction("disable");
    EXPECT_FALSE(duplex->EvaluateCondition("==", "0"));  // disabled controls hold nothing

    CUISpin* level = Control<CUISpin>("Level");
    // The spin compares as numbers against 9: greater than 8, at most 9, not below 9.
    EXPECT_TRUE(level->EvaluateCondition("==", "9"));
    EXPECT_TRUE(level->EvaluateCondition(">", "8"));
    EXPECT_TRUE(level->EvaluateCondition("<=", "9"));
    EXPECT_FALSE(level->EvaluateCondition("<", "9"));

    CUIControl* label = Control<CUIControl>("Label");
    // An enabled label holds 1; once disabled, even "==" with 1 fails.
    EXPECT_TRUE(label->EvaluateCondition("==", "1"));
    EXPECT_FALSE(label->EvaluateCondition("==", "0"));
    EXPECT_FALSE(label->EvaluateCondition("!=", "1"));
    label->ApplyAction("disable");
    EXPECT_FALSE(label->EvaluateCondition("==", "1"));
    EXPECT_FALSE(
        Control<CUIControl>("Name")->EvaluateCondition("==", "first"));  // edits hold nothing
}

TEST_F(WriteBack, SpinTextsAndSteps) {
    CUISpin* level = Control<CUISpin>("Level");
    level->Edit()->setText(QStringLiteral("1,000"));
    // Comma grouping is stripped before the value is read, so "1,000" gives 1000.
    EXPECT_EQ(editor::VariantText(level->GetValue()), QStringLiteral("1000"));
    // Whole numbers lose their fraction; others keep it.
    EXPECT_EQ(editor::FormatSpinNumber(12.0), QStringLiteral("12"));
    EXPECT_EQ(editor::FormatSpinNumber(12.5), QStringLiteral("12.5"));
    // A leading comma is left as it is.
    EXPECT_EQ(editor::StripSpinSeparators(QStringLiteral(",5")), QStringLiteral(",5"));
    // The arrows and the arrow keys step by the step and stay in the range.
    level->Edit()->setText(QStringLiteral("9"));
    QTest::mouseClick(level->Window(), Qt::LeftButton, {}, QPoint(4, 2));  // the upper arrow
    EXPECT_EQ(level->Edit()->text(), QStringLiteral("10"));
    QTest::keyClick(level->Edit(), Qt::Key_Down);
    // From 10 the down key gives 8 and writes it to the record at once.
    EXPECT_EQ(level->Edit()->text(), QStringLiteral("8"));
    EXPECT_EQ(Field("JTLevel"), "8");
    // Hiding acts on the arrows only; disabling on both.
    level->ApplyAction("hide");
    EXPECT_TRUE(level->Window()->isHidden());
    EXPECT_FALSE(level->Edit()->isHidden());
    level->ApplyAction("disable");
    // Disabling reaches the text box, which hiding left shown.
    EXPECT_FALSE(level->Edit()->isEnabled());
}

TEST_F(WriteBack, EditLengthPasswordAndSetText) {
    QLineEdit* name = Edit("Name");
    // The edit's maximum length of 8 is set when it is built.
    EXPECT_EQ(name->maxLength(), 8);
    CUIControl* edit = Control<CUIControl>("Name");
    TraceCapture trace;
    // setText from another control's window text; the edit handles it as a text change.
    EXPECT_EQ(edit->ApplyAction("setText Label"), 1);
    EXPECT_EQ(name->text(), QStringLiteral("note"));
    EXPECT_EQ(Field("JTName"), "note");
    EXPECT_TRUE(TraceCapture::RunFor("Name"));
    EXPECT_EQ(edit->ApplyAction("setText plain"), 1);
    EXPECT_EQ(name->text(), QStringLiteral("plain"));
    // Setting the same text again changes nothing and returns 0.
    EXPECT_EQ(edit->ApplyAction("setText plain"), 0);
}

TEST_F(WriteBack, HyperlinksOpenOnlyWebAndMailTargets) {
    // Mail, Web and Written each open one target, in the order clicked; File opens none.
    for (const char* link : {"Mail", "Web", "File", "Written"})
        QTest::mouseClick(Window(link), Qt::LeftButton);
    EXPECT_EQ(services.opened,
              (std::vector<std::string>{"mailto:sales@example.com", "https://example.com/",
                                        "mailto:desk@example.com"}));
    // Opening links leaves the modified flag clear.
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(WriteBack, CommitWritesEveryBoundControl) {
    Edit("Name")->setText(QStringLiteral("typed"));  // no signal: only the commit stores it
    Control<CUISpin>("Level")->Edit()->setText(QStringLiteral("4"));
    EXPECT_EQ(Field("JTName"), "first");
    // The commit returns true and stores the widget value of each bound control.
    EXPECT_TRUE(editor->CommitToRecord());
    EXPECT_EQ(Field("JTName"), "typed");
    EXPECT_EQ(Field("JTLevel"), "4");
}

TEST_F(WriteBack, FieldChangedRefreshesTheForm) {
    SetField("JTName", armat::Variant::Str(u"outside"));
    // Validate raises FieldChanged for JTName, and the editor copies the new record value into the
    // edit.
    ASSERT_EQ(binding.Component()->Validate(armat::Bstr("JTName")), armat::S_OK);
    EXPECT_EQ(Edit("Name")->text(), QStringLiteral("outside"));
}

}  // namespace
}  // namespace quillon::test
