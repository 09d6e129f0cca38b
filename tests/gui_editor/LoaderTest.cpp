// Building the form: version choice, kinds, groups, names, pages, resources, and the empty
// editor of the failure cases.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "EditorFixture.h"
#include "TraceCapture.h"
#include "gui/editor/PageFont.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"
#include "gui/editor/controls/UIControlGroup.h"

namespace quillon::test {
namespace {

using editor::CUIControl;

class Loader : public EditorFixture {};

// Collects the control names in the order of the page's Controls(), which keeps every created
// control, so a name used twice appears twice even though the page's map holds only one of them.
std::vector<std::string> Names(const editor::CUIPage& page) {
    std::vector<std::string> out;
    for (const auto& c : page.Controls())
        out.push_back(c->name);
    return out;
}

// Version 2.0 falls in both of the first two ranges, and the first range wins, as the page count
// of 3, the first caption and the help path show.
TEST_F(Loader, FirstMatchingVersionAndItsPages) {
    Build(EditorData("Loader Cases.xml"), "2.0");  // both of the first two ranges hold 2.0
    ASSERT_EQ(editor->PageCount(), 3);
    EXPECT_EQ(editor->PageList()->item(0)->text(), QStringLiteral("One"));
    EXPECT_EQ(editor->HelpFilePath(), "loader.html");
}

TEST_F(Loader, UnknownKindsAreSkippedAndLaterNamesReplaceEarlierOnes) {
    Build(EditorData("Loader Cases.xml"), "1.0");
    // Pages()[0] is the first page of version 1.0; the test relies on that page holding all the
    // controls it names.
    const editor::CUIPage& one = *editor->Pages()[0];
    // The grid and the unknown kind make nothing; both edits named Twice stay on the page.
    EXPECT_EQ(Names(one), (std::vector<std::string>{"Twice", "Twice", "Loose", "Outer", "InOuter",
                                                    "Inner", "InInner"}));
    EXPECT_EQ(one.map.Find("Grid"), nullptr);
    EXPECT_EQ(one.map.Find("Unknown"), nullptr);
    // The map keeps the later Twice, whose text is "late", so a later name replaces an earlier one
    // in lookups.
    EXPECT_EQ(one.map.Find("Twice")->text, "late");
    // The first page's Twice is found first; the one of page two is acted on as well.
    EXPECT_EQ(editor->FindControl("Twice")->text, "late");
    // The second page keeps its own Twice in its own map, separate from the first page's.
    EXPECT_EQ(editor->Pages()[1]->map.Find("Twice")->text, "page two");
    // Refresh reaches only the registered edit: the earlier one keeps its text.
    EXPECT_EQ(qobject_cast<QLineEdit*>(one.Controls()[0]->Window())->text(),
              QStringLiteral("early"));
    // The second Twice is the one in the map, so only it takes the record's value "2" on refresh,
    // while the first edit keeps "early".
    EXPECT_EQ(qobject_cast<QLineEdit*>(one.Controls()[1]->Window())->text(), QStringLiteral("2"));
}

TEST_F(Loader, NamedGroupsNestAndUnnamedOnesDoNotGroup) {
    Build(EditorData("Loader Cases.xml"), "1.0");
    const editor::CUIPage& one = *editor->Pages()[0];
    // Both names must resolve to group controls; the ASSERT stops the test before the members are
    // compared through null pointers.
    auto* outer = dynamic_cast<editor::CUIControlGroup*>(one.map.Find("Outer"));
    auto* inner = dynamic_cast<editor::CUIControlGroup*>(one.map.Find("Inner"));
    ASSERT_TRUE(outer && inner);
    // Outer's members list InOuter and then the Inner group itself, not Inner's members, so groups
    // nest by holding other groups.
    EXPECT_EQ(outer->members, (std::vector<editor::CUIElement*>{one.map.Find("InOuter"), inner}));
    EXPECT_EQ(inner->members, (std::vector<editor::CUIElement*>{one.map.Find("InInner")}));
    EXPECT_NE(one.map.Find("Loose"), nullptr);
    // The first hide reports 1 and reaches InInner through the nested group, while Loose, outside
    // both groups, stays visible; a repeated hide reports 0.
    EXPECT_EQ(outer->ApplyAction("hide"), 1);
    EXPECT_TRUE(dynamic_cast<CUIControl*>(one.map.Find("InInner"))->Window()->isHidden());
    EXPECT_FALSE(dynamic_cast<CUIControl*>(one.map.Find("Loose"))->Window()->isHidden());
    EXPECT_EQ(outer->ApplyAction("hide"), 0);
    // A group answers false to an "==" condition.
    EXPECT_FALSE(outer->EvaluateCondition("==", "1"));
}

TEST_F(Loader, PositionsAreDialogUnitsOfThePageFont) {
    Build(EditorData("Loader Cases.xml"), "1.0");
    const editor::DialogBaseUnits& base = editor::PageBaseUnits();
    const QWidget* w = dynamic_cast<CUIControl*>(editor->Pages()[0]->map.Find("Loose"))->Window();
    // X 10, Y 50, W 50, H 8
    EXPECT_EQ(w->x(), (10 * base.x * 2 + 4) / 8);
    // The width is the converted right edge (X 10 + W 50 = 60) minus the converted left edge, so a
    // rounding step never opens a gap between neighbouring controls.
    EXPECT_EQ(w->width(), (60 * base.x * 2 + 4) / 8 - (10 * base.x * 2 + 4) / 8);
    EXPECT_EQ(w->y(), (50 * base.y * 2 + 8) / 16);
    EXPECT_EQ(editor::UnitsToPixelsX(10, {6, 13}), 15);
    // Y rounds units times base over 8; 3 × 12 / 8 = 4.5, and (72 + 8) / 16 = 5 shows that the
    // half rounds up.
    EXPECT_EQ(editor::UnitsToPixelsY(3, {6, 12}), 5);  // 4.5 rounds up
    EXPECT_EQ(editor::BaseUnitsOf(editor::PageFont()).x, base.x);
}

// Each case lists the remembered index given to Build, the page that must be shown, and the index
// reported afterwards; version 1.0 has three pages, so 3 and -2 are out of range and fall back to
// page 0.
TEST_F(Loader, RememberedPageIndex) {
    struct Case {
        int remembered;
        int shown;
        int after;
    };
    for (const Case c : {Case{1, 1, 1}, Case{3, 0, 0}, Case{-2, 0, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.remembered);
        // Each case needs a fresh editor and binding, so the previous editor is deleted and the
        // model detached before the next Build attaches it again.
        TearDown();
        binding.DetachModel(nullptr);
        Build(EditorData("Loader Cases.xml"), "1.0", c.remembered);
        EXPECT_EQ(editor->CurrentPageIndex(), c.after);
        for (int p = 0; p < editor->PageCount(); ++p)
            EXPECT_EQ(!editor->Pages()[static_cast<std::size_t>(p)]->isHidden(), p == c.shown) << p;
        EXPECT_EQ(editor->ActivePageIndex(), c.shown);
    }
}

TEST_F(Loader, BadResourceModuleIsReportedAndTheProgramsOwnIconsAreUsed) {
    Build(EditorData("Loader Cases.xml"), "1.0");
    // The model names missing.rcc as its resource module; the failure reaches ShowError once, as
    // the file path followed by the message.
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0],
              (EditorData("missing.rcc").string() + " | Invalid Resource DLL!"));
    EXPECT_FALSE(editor->Resources().Loaded());
    // With no module loaded, entry 0's icon comes from the program's own icons, and entry 1's icon
    // is null.
    EXPECT_FALSE(editor->PageList()->item(0)->icon().isNull());  // id 1 is one of the program's
    EXPECT_TRUE(editor->PageList()->item(1)->icon().isNull());
}

TEST(ResourceModule, NamesWithAFolderPartAreRefused) {
    editor::ResourceModule module;
    for (const char* name : {"../x.rcc", "sub/x.rcc", "/etc/passwd", "", ".."})
        EXPECT_FALSE(module.Load(EditorData(""), name)) << name;
    EXPECT_FALSE(module.Load(EditorData(""), "Loader Cases.xml"));  // not a resource file
}

// Version 5.0 exists and supplies a help path but has no interface for the dialog; the empty
// editor still creates, refreshes and commits successfully.
TEST_F(Loader, NoUserInterfaceForTheDialogLeavesTheEditorEmpty) {
    Build(EditorData("Loader Cases.xml"), "5.0");
    EXPECT_EQ(editor->PageCount(), 0);
    EXPECT_EQ(editor->HelpFilePath(), "none.html");
    EXPECT_TRUE(editor->RefreshFromRecord());
    EXPECT_TRUE(editor->CommitToRecord());
    // No version holds 7.0 at all.
    editor::CUIEditor none(binding.Component(), EditorData("Loader Cases.xml"), "JTDialog", "7.0",
                           0, &services);
    EXPECT_TRUE(none.Create(host.get(), nullptr));
    EXPECT_EQ(none.PageCount(), 0);
    // This takes the stack-held editor out of the fixture host's children before it leaves scope.
    none.setParent(nullptr);
}

// Passing false for hostSequence skips the host's sequence, so the editor is still loading and no
// constraint evaluation writes a trace line.
TEST_F(Loader, BuildingStartsNoConstraintRunAndNeedsAComponent) {
    TraceCapture trace;
    editor::CUIEditor& e = Build(EditorData("Editor Cases.xml"), "1.0", 0, false);
    EXPECT_TRUE(e.IsLoading());
    EXPECT_TRUE(TraceCapture::lines().empty());
    QWidget host;
    editor::CUIEditor orphan(nullptr, EditorData("Editor Cases.xml"), "JTDialog", "1.0", 0,
                             &services);
    // A null component makes Create fail and leaves the editor with no pages.
    EXPECT_FALSE(orphan.Create(&host, nullptr));
    EXPECT_EQ(orphan.PageCount(), 0);
}

TEST_F(Loader, EditorGoesBeforeTheComponentAndStopsListening) {
    Build(EditorData("Editor Cases.xml"), "1.0");
    // Deleting the editor while the binding keeps the component means Validate's notice must find
    // no listener; a dangling one would touch freed memory.
    TearDown();
    // FieldChanged after the editor is gone reaches nobody.
    EXPECT_EQ(binding.Component()->Validate(armat::Bstr("JTName")), armat::S_OK);
}

TEST_F(Loader, EveryWidgetHasObjectAndAccessibleNames) {
    Build(EditorData("Editor Cases.xml"), "1.0");
    // Collects the editor, the page list, every page and each page's direct child widgets.
    std::vector<QWidget*> widgets{editor, editor->PageList()};
    for (editor::CUIPage* page : editor->Pages()) {
        widgets.push_back(page);
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            widgets.push_back(w);
    }
    for (QWidget* w : widgets) {
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

}  // namespace
}  // namespace quillon::test
