/*
 * Tests CommandRenderer, which expands one format's template against a record, and the row sort it
 * uses. Templates mix literal text with %Field% references, %loop S% ... %endloop% blocks over the
 * marked rows of structure S, the $$$ marker and an escape keyword. Item sets map field values to
 * command words, and sortBy and groupBy reorder or join rows before expansion. Each test renders
 * through a fresh renderer and checks the text and Status. A wrapper component that fails reads
 * covers error handling, and a random test compares SortRows with a step-by-step exchange sort.
 */
#include <gtest/gtest.h>

#include <random>

#include "TestRecord.h"
#include "core/commands/CommandRenderer.h"
#include "core/commands/RowSort.h"

namespace quillon {
namespace {

using namespace armat;
using test::TestRecord;

// Job-level fields with defaults, so templates render without any Set call. Size defaults to a
// negative long so that signed output shows.
const char* kJobFields =
    R"(<Field name="Copies" xsi:type="ShortField" length="2" defaultValue="2"/>)"
    R"(<Field name="Duplex" xsi:type="ByteField" length="1" defaultValue="1"/>)"
    R"(<Field name="Name" xsi:type="StringField" length="32" defaultValue="report.pdf"/>)"
    R"(<Field name="Size" xsi:type="LongField" length="4" defaultValue="-70000"/>)";

// Rows of the worked examples: Tray, Page and the mark of each row.
const char* kRowFields =
    R"(<Field name="Copies" xsi:type="ShortField" length="2" defaultValue="2"/>)"
    R"(<Structure name="Rows" count="3">)"
    R"(<Field name="linemark" xsi:type="ByteField" length="1" defaultValue="1"/>)"
    R"(<Field name="Tray" xsi:type="ByteField" length="1" defaultValue="0"/>)"
    R"(<Field name="Page" xsi:type="ShortField" length="2" defaultValue="0"/>)"
    R"(</Structure>)";

// One row's values in the order SetRows writes them. mark becomes the row's linemark, and only
// rows with mark 1 are visited by a loop.
struct Row {
    int tray, page, mark;
};

// Writes rows from index 0 up, and rows past the vector keep their old values, so callers pass all
// three rows of kRowFields.
void SetRows(TestRecord& r, const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto k = static_cast<std::uint16_t>(i);
        r.Set("Rows.Tray", k, Variant::UI1(static_cast<std::uint8_t>(rows[i].tray)));
        r.Set("Rows.Page", k, Variant::I2(static_cast<std::int16_t>(rows[i].page)));
        r.Set("Rows.linemark", k, Variant::UI1(static_cast<std::uint8_t>(rows[i].mark)));
    }
}

CJTFormat Format(std::string tpl) {
    CJTFormat f;
    f.templateText = std::move(tpl);
    return f;
}

// isFirst says whether this is the first command of the output; when it is false, non-empty text
// starts with "\r\n". The render must also end with Status Ok.
std::string Render(const TestRecord& r, const CJTFormat& f, bool isFirst = true) {
    CommandRenderer renderer(r.Component());
    std::string out = renderer.RenderCommand(f, isFirst);
    EXPECT_EQ(renderer.Status(), RenderStatus::Ok) << f.templateText;
    return out;
}

// Duplex holds 1, which the item set maps to ON; Copies has no item set and prints its number.
TEST(Renderer, WorkedExampleItemSet) {
    TestRecord r(kJobFields);
    CJTFormat f = Format("SET COPIES=%Copies%;DUPLEX=%Duplex%");
    f.itemSets.push_back({"Duplex", {{"OFF", 0}, {"ON", 1}}});
    EXPECT_EQ(Render(r, f), "SET COPIES=2;DUPLEX=ON");
    EXPECT_EQ(Render(r, f, false), "\r\nSET COPIES=2;DUPLEX=ON");
}

// Row 1 is unmarked and skipped. On row 0 only "$$$" is removed, leaving ","; on row 2, the last
// marked row, "$$$," is dropped up to %endloop%.
TEST(Renderer, WorkedExampleLastRowMarker) {
    TestRecord r(kRowFields);
    SetRows(r, {{0, 3, 1}, {0, 5, 0}, {0, 7, 1}});
    const CJTFormat f = Format("PAGES=%loop Rows%(%Rows.Page%)$$$,%endloop%;");
    EXPECT_EQ(Render(r, f), "PAGES=(3),(7);");
    EXPECT_EQ(Render(r, f, false), "\r\nPAGES=(3),(7);");
}

// Rows 0 and 1 differ only in Page, so row 1 joins row 0 and its Page follows after "+". Row 2 has
// another tray and stays alone, and as the last row it loses "$$$ ".
TEST(Renderer, WorkedExampleGrouping) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {1, 5, 1}, {2, 7, 1}});
    CJTFormat f = Format("T%loop Rows%(%Rows.Tray%:%Rows.Page%)$$$ %endloop%");
    f.groupBy = "Rows.Page";
    f.groupSeparator = "+";
    EXPECT_EQ(Render(r, f), "T(1:3+5) (2:7)");
    // The joined row is unmarked in the record; restoring it is the caller's duty.
    EXPECT_EQ(r.Get("Rows.linemark", 1).bVal, 0);
}

// Rows that agree on every field the template names may still differ in one it does not
// name, or in their mark; only rows alike in every field but the grouping one are joined.
TEST(Renderer, GroupingLooksAtFieldsTheTemplateDoesNotName) {
    TestRecord r(R"(<Structure name="Rows" count="6">)"
                 R"(<Field name="linemark" xsi:type="ByteField" length="1"/>)"
                 R"(<Field name="Tray" xsi:type="ByteField" length="1"/>)"
                 R"(<Field name="Page" xsi:type="ShortField" length="2"/>)"
                 R"(<Field name="Hidden" xsi:type="StringField" length="4"/>)"
                 R"(</Structure>)");
    struct {
        int tray, page;
        const char* hidden;
        int mark;
    } rows[] = {{1, 3, "a", 1}, {1, 5, "b", 1}, {2, 7, "a", 1},
                {1, 9, "a", 1}, {1, 4, "a", 0}, {1, 6, "b", 1}};
    for (std::uint16_t i = 0; i < 6; ++i) {
        r.Set("Rows.Tray", i, Variant::UI1(static_cast<std::uint8_t>(rows[i].tray)));
        r.Set("Rows.Page", i, Variant::I2(static_cast<std::int16_t>(rows[i].page)));
        r.SetText("Rows.Hidden", i, rows[i].hidden);
        r.Set("Rows.linemark", i, Variant::UI1(static_cast<std::uint8_t>(rows[i].mark)));
    }
    CJTFormat f = Format("T%loop Rows%(%Rows.Tray%:%Rows.Page%)$$$ %endloop%");
    f.groupBy = "Rows.Page";
    f.groupSeparator = "+";
    EXPECT_EQ(Render(r, f), "T(1:3+9) (1:5+6) (2:7) ");
}

// Row 2 joins row 0 and loses its mark. Row 1 is then not treated as the last row, so its trailing
// space stays before ".".
TEST(Renderer, GroupingThatUnmarksTheLastRowLeavesNoLastRow) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {2, 5, 1}, {1, 7, 1}});
    CJTFormat f = Format("T%loop Rows%(%Rows.Tray%:%Rows.Page%)$$$ %endloop%.");
    f.groupBy = "Rows.Page";
    f.groupSeparator = "+";
    EXPECT_EQ(Render(r, f), "T(1:3+7) (2:5) .");
}

// Joined rows lose their mark, so row 1 is not visited later to join row 2 a second time, and each
// Page is printed once through the item set.
TEST(Renderer, GroupingUsesItemSetsAndJoinsOnlyMarkedRowsOnce) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {1, 3, 1}, {1, 4, 1}});
    CJTFormat f = Format("G%loop Rows%[%Rows.Page%]%endloop%");
    f.groupBy = "Rows.Page";
    f.groupSeparator = ",";
    f.itemSets.push_back({"Page", {{"three", 3}}});
    // Row 0 joins rows 1 and 2 (all rows equal but for Page); unknown items fall back to the value.
    EXPECT_EQ(Render(r, f), "G[three,three,4]");
}

// The keyword followed by a backslash becomes the escape byte, and the backslash is consumed.
TEST(Renderer, EscapeKeywordGivesEsc) {
    TestRecord r(kJobFields);
    EXPECT_EQ(Render(r, Format("QRTZ_ESCAPE_STRING\\%-12345X")), "\x1b%-12345X");
}

// Each template renders alone as the first command. The cases show that a reference needs literal
// text before it, and how backslashes, unmatched percent signs and markers fall back to text.
TEST(Renderer, LiteralRules) {
    TestRecord r(kJobFields);
    struct Case {
        const char* tpl;
        const char* out;
    } cases[] = {
        {"%Copies%X", "%CopiesX"},              // a reference at the start is literal
        {"C=%Copies%%Duplex%", "C=2%Duplex"},   // so is one straight after another
        {"a\\b\\%", "ab\\%"},                   // only the first backslash is dropped
        {"100\\% of %Copies%.", "100% of 2."},  // an escaped percent sign, then a reference
        {"xQRTZ_ESCAPE_STRING\\%", "xQRTZ_ESCAPE_STRING%"},  // the keyword must be the whole run
        {"QRTZ_ESCAPE_STRING", "QRTZ_ESCAPE_STRING"},        // and needs the backslash
        {"QRTZ_ESCAPE_STRING%Copies%", "QRTZ_ESCAPE_STRING2"},
        {"\\%\\%", "%%"},
        {"A%Copies", "ACopies"},  // no closing percent sign: literal text
        {"A%", "A"},
        {"a$$$b", "a$$$b"},             // no percent sign after it: unchanged
        {"a$$$b$$$c%Copies%", "abc2"},  // not the last row: every marker removed
        {"X=%Nope%.", "X=."},           // a field the record does not have
        {"N=%Name%,S=%Size%", "N=report.pdf,S=-70000"},
        {"x%endloop%rest", "x"},  // end of loop outside a loop ends the text
        {"", ""},
        {"\r\n", ""},  // a lone line break is no command
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(r, Format(c.tpl)), c.out) << c.tpl;
}

// Empty output stays empty even when it is not the first command, but any text, even text with a
// missing field in it, gets the "\r\n" prefix.
TEST(Renderer, OnlyALineBreakGivesNothingAlsoAfterTheFirstCommand) {
    TestRecord r(kJobFields);
    EXPECT_EQ(Render(r, Format(""), false), "");
    EXPECT_EQ(Render(r, Format("X=%Nope%"), false), "\r\nX=");
}

// A loop with no marked rows, or over an unknown structure, outputs nothing for its body, and
// rendering carries on after %endloop%.
TEST(Renderer, LoopsWithoutMarkedRowsStillRenderWhatFollows) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 0}, {1, 5, 0}, {2, 7, 0}});
    EXPECT_EQ(Render(r, Format("L%loop Rows%x%endloop%E%Copies%.")), "LE2.");
    EXPECT_EQ(Render(r, Format("L%loop Nope%x%endloop%E")), "LE");
    // Any token that starts with "loop" is a loop, "loopCount" included.
    EXPECT_EQ(Render(r, Format("L%loopCount%x%endloop%E")), "LE");
}

TEST(Renderer, ReferenceBeforeEndOfLoopMakesTheTokenLiteral) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {1, 5, 0}, {2, 7, 1}});
    // "%Rows.Page%%endloop%": the second percent sign pair starts with nothing before it, so
    // "endloop" is text and the body runs to the end of the template for each marked row.
    EXPECT_EQ(Render(r, Format("P%loop Rows%(%Rows.Page%%endloop%)")), "P(3%endloop)(7%endloop)");
}

TEST(Renderer, NestedLoopsReadRowZeroAfterTheInnerLoop) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {2, 5, 1}, {3, 7, 0}});
    const CJTFormat f =
        Format("[%loop Rows%o%Rows.Tray%:%loop Rows%i%Rows.Page%,%endloop%a%Rows.Tray%;%endloop%]");
    EXPECT_EQ(Render(r, f), "[o1:i3,i5,a1;o2:i3,i5,a1;]");
}

// 200 nested loop openings pass the renderer's depth limit, so it must stop with TooDeep and an
// error text instead of nesting without bound.
TEST(Renderer, NestingTooDeepFailsWithoutCrashing) {
    TestRecord r(kRowFields);
    std::string tpl = "x";
    for (int i = 0; i < 200; ++i)
        tpl += "%loop Rows%x";
    CommandRenderer renderer(r.Component());
    renderer.RenderCommand(Format(tpl), true);
    EXPECT_EQ(renderer.Status(), RenderStatus::TooDeep);
    EXPECT_FALSE(renderer.ErrorText().empty());
}

// Renders 2000 random templates of 0 to 23 pieces with sorting, grouping and an item set all
// active, alternating isFirst. Any status other than ComponentFailed is accepted, since the
// templates need not make sense. The rows are reset each time because sorting and grouping change
// them, and the fixed seed makes a failure repeatable.
TEST(Renderer, ArbitraryTemplatesDoNotCrash) {
    TestRecord r(kRowFields);
    const std::string pieces[] = {"%",
                                  "\\",
                                  "$$$",
                                  "loop Rows",
                                  "endloop",
                                  "Rows.Page",
                                  "Copies",
                                  "Rows.linemark",
                                  "QRTZ_ESCAPE_STRING",
                                  "a",
                                  " ",
                                  "loop",
                                  ".",
                                  ""};
    std::mt19937 rng(7);
    CJTFormat f;
    f.groupBy = "Rows.Page";
    f.sortBy = "Rows.Tray";
    f.sortType = "descending";
    f.itemSets.push_back({"Page", {{"p", 3}}});
    for (int n = 0; n < 2000; ++n) {
        SetRows(r, {{1, 3, 1}, {1, 5, 1}, {2, 7, 1}});
        f.templateText.clear();
        const int len = static_cast<int>(rng() % 24);
        for (int k = 0; k < len; ++k)
            f.templateText += pieces[rng() % std::size(pieces)];
        CommandRenderer renderer(r.Component());
        renderer.RenderCommand(f, n % 2 == 0);
        EXPECT_NE(renderer.Status(), RenderStatus::ComponentFailed) << f.templateText;
    }
}

TEST(Renderer, ItemSets) {
    TestRecord r(kJobFields);
    CJTFormat f = Format("D=%Duplex%;N=%Name%;C=%Copies%");
    // Searched in order; a later set with the same key is tried when an earlier one has no match.
    f.itemSets.push_back({"Duplex", {{"zero", 0}}});
    f.itemSets.push_back({"Duplex", {{"one", 1}, {"uno", 1}}});
    // Texts select with the number 0.
    f.itemSets.push_back({"Name", {{"text", 0}}});
    // A matching item with an empty command falls back to the value.
    f.itemSets.push_back({"Copies", {{"", 2}}});
    // Duplex 1 misses the first set and matches "one", the first fit in the second. Name is text,
    // so it selects the item with 0. Copies 2 matches an item with an empty command and prints 2.
    EXPECT_EQ(Render(r, f), "D=one;N=text;C=2");
}

// A structure field is looked up in item sets by its name alone, Tray and not Rows.Tray. Row 1 is
// unmarked, and tray 4 maps to "lower".
TEST(Renderer, ItemSetKeyIsTheNameAfterTheStructure) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {2, 5, 0}, {4, 7, 1}});
    CJTFormat f = Format("T%loop Rows%<%Rows.Tray%>%endloop%");
    f.itemSets.push_back({"Tray", {{"upper", 1}, {"lower", 4}}});
    EXPECT_EQ(Render(r, f), "T<upper><lower>");
}

// Rows are sorted before the loop expands them, comparing Page as a signed value. The descending
// render sorts rows that the ascending one left in order.
TEST(Renderer, SortsBeforeExpanding) {
    TestRecord r(kRowFields);
    SetRows(r, {{2, 30, 1}, {3, -5, 1}, {1, 7, 1}});
    CJTFormat f = Format("S%loop Rows% %Rows.Page%$$$,%endloop%");
    f.sortBy = "Rows.Page";
    f.sortType = "ascending";
    EXPECT_EQ(Render(r, f), "S -5, 7, 30");
    f.sortType = "descending";
    EXPECT_EQ(Render(r, f), "S 30, 7, -5");
    // Only the exact words sort; a field without its structure sorts nothing.
    SetRows(r, {{2, 30, 1}, {3, -5, 1}, {1, 7, 1}});
    f.sortType = "Ascending";
    EXPECT_EQ(Render(r, f), "S 30, -5, 7");
    f.sortType = "ascending";
    f.sortBy = "Page";
    EXPECT_EQ(Render(r, f), "S 30, -5, 7");
}

// Text sorts ignore case: apple, Apricot, Banana, cherry. A ByteField compares signed, so 200
// counts as -56 and comes first, then 0, 5 and 127.
TEST(Renderer, TextSortIgnoresCaseAndBytesSortSigned) {
    TestRecord r(R"(<Structure name="M" count="4">)"
                 R"(<Field name="linemark" xsi:type="ByteField" length="1" defaultValue="1"/>)"
                 R"(<Field name="Name" xsi:type="StringField" length="16"/>)"
                 R"(<Field name="B" xsi:type="ByteField" length="1"/>)"
                 R"(</Structure>)");
    const char* names[] = {"cherry", "Banana", "apple", "Apricot"};
    const int bytes[] = {5, 200, 0, 127};
    for (std::uint16_t i = 0; i < 4; ++i) {
        r.SetText("M.Name", i, names[i]);
        r.Set("M.B", i, Variant::UI1(static_cast<std::uint8_t>(bytes[i])));
    }
    CJTFormat f = Format("x%loop M% %M.Name%/%M.B%;%endloop%");
    f.sortBy = "M.Name";
    f.sortType = "ascending";
    EXPECT_EQ(Render(r, f), "x apple/0; Apricot/127; Banana/200; cherry/5;");
    f.sortBy = "M.B";
    EXPECT_EQ(Render(r, f), "x Banana/200; apple/0; cherry/5; Apricot/127;");
}

// IsGreater and IsLess compare by the first value's type. Signed 16- and 32-bit values compare
// signed, and the unsigned types compare unsigned, so 0xFFFF is greater than 1. A UI1 compares
// signed, so 200 is less than 5. Strings compare without case, and "ab" is less than "ABC" as a
// prefix. An empty Variant is neither greater nor less.
TEST(Renderer, CompareByTheTypeOfTheFirstValue) {
    struct Case {
        Variant a, b;
        bool greater, less;
    };
    // Build VT_UI2 and VT_UI4 variants by setting the tag and the matching member directly.
    auto ui2 = [](std::uint16_t v) {
        Variant x;
        x.vt = VT_UI2;
        x.uiVal = v;
        return x;
    };
    auto ui4 = [](std::uint32_t v) {
        Variant x;
        x.vt = VT_UI4;
        x.ulVal = v;
        return x;
    };
    const Case cases[] = {
        {Variant::I2(-1), Variant::I2(1), false, true},
        {ui2(0xFFFF), ui2(1), true, false},
        {Variant::I4(-1), Variant::I4(1), false, true},
        {ui4(0xFFFFFFFF), ui4(1), true, false},
        {Variant::UI1(200), Variant::UI1(5), false, true},
        {Variant::Str(u"apple"), Variant::Str(u"Banana"), false, true},
        {Variant::Str(u"ABC"), Variant::Str(u"abc"), false, false},
        {Variant::Str(u"ab"), Variant::Str(u"ABC"), false, true},
        {Variant(), Variant::I2(1), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGreater(c.a, c.b), c.greater) << c.a.vt;
        EXPECT_EQ(IsLess(c.a, c.b), c.less) << c.a.vt;
    }
}

// A component that fails every read of one field.
class FailingReads final : public IArmature {
public:
    // Forwards every armature call to inner_ except get_FieldValue, which returns E_UNEXPECTED for
    // the one field named here. The dispatch methods are stubbed, and AddRef and Release do
    // nothing, so the wrapper must not outlive inner_.
    FailingReads(IArmature* inner, std::u16string name) : inner_(inner), name_(std::move(name)) {}
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const char16_t**, std::uint32_t, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DispParams*, Variant*, void*,
                   std::uint32_t*) override {
        return E_NOTIMPL;
    }
    HRESULT AttachPTR(std::uint8_t* d) override { return inner_->AttachPTR(d); }
    HRESULT Validate(BSTR n) override { return inner_->Validate(n); }
    HRESULT Detach() override { return inner_->Detach(); }
    HRESULT AttachItems(BSTR x, BSTR d) override { return inner_->AttachItems(x, d); }
    HRESULT GetSize(std::int32_t* n) override { return inner_->GetSize(n); }
    HRESULT AttachCF(BSTR f) override { return inner_->AttachCF(f); }
    HRESULT get_FieldValue(BSTR n, std::uint16_t i, Variant* v) override {
        // Compared only when n is non-null, as an exact match on the full name such as Rows.Tray.
        if (n && name_ == n) return E_UNEXPECTED;
        return inner_->get_FieldValue(n, i, v);
    }
    HRESULT put_FieldValue(BSTR n, std::uint16_t i, const Variant& v) override {
        return inner_->put_FieldValue(n, i, v);
    }
    HRESULT GetAttachedPtr(std::uint8_t** p) override { return inner_->GetAttachedPtr(p); }
    HRESULT GetFieldType(BSTR n, std::uint16_t* vt) override { return inner_->GetFieldType(n, vt); }
    HRESULT GetDefaultData(std::uint8_t* d) override { return inner_->GetDefaultData(d); }
    HRESULT put_XMLDOM(IDispatch* d) override { return inner_->put_XMLDOM(d); }
    HRESULT GetItemsCount(BSTR n, std::int32_t* c) override { return inner_->GetItemsCount(n, c); }
    HRESULT GetFieldCount(BSTR n, std::int32_t* c) override { return inner_->GetFieldCount(n, c); }
    HRESULT SetVersion(BSTR v) override { return inner_->SetVersion(v); }
    HRESULT SwapRows(BSTR n, std::int32_t a, std::int32_t b) override {
        return inner_->SwapRows(n, a, b);
    }
    HRESULT CompareRows(BSTR n, std::int32_t a, std::int32_t b, BSTR x, VARIANT_BOOL* e) override {
        return inner_->CompareRows(n, a, b, x, e);
    }
    HRESULT LoadFromTXTFile(BSTR f) override { return inner_->LoadFromTXTFile(f); }
    HRESULT SaveToTXTFile(BSTR f) override { return inner_->SaveToTXTFile(f); }

private:
    IArmature* inner_;
    std::u16string name_;
};

// A failed read inside a loop ends the command with ComponentFailed, and Result holds the
// component's HRESULT. The same renderer can be reused, and a later command that reads no failing
// field ends Ok, so Status reflects only the latest command.
TEST(Renderer, AFailingReadStopsTheCommandWithAnError) {
    TestRecord r(kRowFields);
    SetRows(r, {{1, 3, 1}, {1, 5, 1}, {2, 7, 1}});
    FailingReads failing(r.Component(), u"Rows.Tray");
    CommandRenderer renderer(&failing);
    renderer.RenderCommand(Format("a%loop Rows%(%Rows.Tray%)%endloop%"), true);
    EXPECT_EQ(renderer.Status(), RenderStatus::ComponentFailed);
    EXPECT_EQ(renderer.Result(), E_UNEXPECTED);
    // A sort field that cannot be read fails the same way.
    CJTFormat f = Format("b%Copies%");
    f.sortBy = "Rows.Tray";
    f.sortType = "ascending";
    renderer.RenderCommand(f, true);
    EXPECT_EQ(renderer.Status(), RenderStatus::ComponentFailed);
    renderer.RenderCommand(Format("c%Copies%"), true);
    EXPECT_EQ(renderer.Status(), RenderStatus::Ok);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// The sort plays the exchanges on row numbers and moves the rows once; the rows must end in
// the order that exchanging them in the record at every step gives, ties included.
TEST(RowSort, SameOrderAsExchangingInTheRecord) {
    // For each of four fields and both directions, two identical 40-row records are filled from
    // the same random values. One is sorted by SortRows and the other by SortRowsByExchanges, and
    // their bytes must match. Words repeat with case changes, bytes take 0, 70, 140 or 210 so that
    // signed bytes occur, and longs take -2 to 2, so ties are frequent. Id is each row's starting
    // index, so any difference in tie order shows in the bytes.
    const char* fields =
        R"(<Structure name="S" count="40">)"
        R"(<Field name="linemark" xsi:type="ByteField" length="1" defaultValue="1"/>)"
        R"(<Field name="Id" xsi:type="ShortField" length="2"/>)"
        R"(<Field name="Text" xsi:type="StringField" length="8"/>)"
        R"(<Field name="Byte" xsi:type="ByteField" length="1"/>)"
        R"(<Field name="Long" xsi:type="LongField" length="4"/>)"
        R"(</Structure>)";
    std::mt19937 rng(11);
    const char* words[] = {"apple", "Apple", "b", "B", "banana", "", "Zed", "zed"};
    for (const char* field : {"S.Text", "S.Byte", "S.Long", "S.Id"}) {
        for (bool ascending : {true, false}) {
            test::TestRecord fast(fields), slow(fields);
            for (std::uint16_t i = 0; i < 40; ++i) {
                const std::string w = words[rng() % std::size(words)];
                const auto b = static_cast<std::uint8_t>(rng() % 4 * 70);
                const auto l = static_cast<std::int32_t>(rng() % 5) - 2;
                // Both records get the same values for each row, so they differ only in which sort
                // is applied.
                for (test::TestRecord* r : {&fast, &slow}) {
                    r->Set("S.Id", i, armat::Variant::I2(static_cast<std::int16_t>(i)));
                    r->SetText("S.Text", i, w);
                    r->Set("S.Byte", i, armat::Variant::UI1(b));
                    r->Set("S.Long", i, armat::Variant::I4(l));
                }
            }
            ASSERT_EQ(SortRows(fast.Component(), "S", field, ascending), armat::S_OK);
            ASSERT_EQ(SortRowsByExchanges(slow.Component(), "S", field, ascending), armat::S_OK);
            EXPECT_EQ(fast.Bytes(), slow.Bytes())
                << field << (ascending ? " ascending" : " descending");
        }
    }
}

}  // namespace
}  // namespace quillon
