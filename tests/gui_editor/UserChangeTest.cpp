// Every control kind follows a person's change with the same sequence: the write first, then the
// modified flag and the constraint run as its outcome allows. A write the record refuses changes
// nothing there, so it marks nothing and starts no run, whatever the kind.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include "EditorFixture.h"
#include "TraceCapture.h"
#include "gui/editor/controls/UIRadio.h"
#include "gui/editor/controls/UISpin.h"

namespace quillon::test {
namespace {

using namespace armat;

// The component of a binding, refusing every write while refuse is set.
class RefusingWrites final : public IArmature {
public:
    // Holds only a reference to the binding and asks it for its component on every call. The
    // wrapper therefore forwards to whatever component the binding holds at that moment, across
    // each Build in the test.
    explicit RefusingWrites(ModelBinding& binding) : binding_(binding) {}
    // Checked only by put_FieldValue; reads and all other calls pass through whatever its value.
    // The test sets it just before the change and clears it before reading back.
    bool refuse = false;

    // Hands out the inner component's interfaces, so anything connected through them attaches to
    // the inner component rather than to this wrapper.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        return Inner()->QueryInterface(iid, out);  // the connection point of the real one
    }
    // No reference counting: the wrapper is a fixture member and lives as long as the fixture, so
    // Release never frees it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The dispatch methods are answered here with E_NOTIMPL instead of being forwarded.
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const char16_t**, std::uint32_t, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DispParams*, Variant*, void*,
                   std::uint32_t*) override {
        return E_NOTIMPL;
    }
    HRESULT AttachPTR(std::uint8_t* d) override { return Inner()->AttachPTR(d); }
    HRESULT Validate(BSTR n) override { return Inner()->Validate(n); }
    HRESULT Detach() override { return Inner()->Detach(); }
    HRESULT AttachItems(BSTR x, BSTR d) override { return Inner()->AttachItems(x, d); }
    HRESULT GetSize(std::int32_t* n) override { return Inner()->GetSize(n); }
    HRESULT AttachCF(BSTR f) override { return Inner()->AttachCF(f); }
    HRESULT get_FieldValue(BSTR n, std::uint16_t i, Variant* v) override {
        return Inner()->get_FieldValue(n, i, v);
    }
    HRESULT put_FieldValue(BSTR n, std::uint16_t i, const Variant& v) override {
        // The one place the wrapper differs from the component: E_FAIL reports the refusal and the
        // inner put_FieldValue is not called, so the record keeps its old value.
        return refuse ? E_FAIL : Inner()->put_FieldValue(n, i, v);
    }
    HRESULT GetAttachedPtr(std::uint8_t** p) override { return Inner()->GetAttachedPtr(p); }
    HRESULT GetFieldType(BSTR n, std::uint16_t* vt) override {
        return Inner()->GetFieldType(n, vt);
    }
    HRESULT GetDefaultData(std::uint8_t* d) override { return Inner()->GetDefaultData(d); }
    HRESULT put_XMLDOM(IDispatch* d) override { return Inner()->put_XMLDOM(d); }
    HRESULT GetItemsCount(BSTR n, std::int32_t* c) override { return Inner()->GetItemsCount(n, c); }
    HRESULT GetFieldCount(BSTR n, std::int32_t* c) override { return Inner()->GetFieldCount(n, c); }
    HRESULT SetVersion(BSTR v) override { return Inner()->SetVersion(v); }
    HRESULT SwapRows(BSTR n, std::int32_t a, std::int32_t b) override {
        return Inner()->SwapRows(n, a, b);
    }
    HRESULT CompareRows(BSTR n, std::int32_t a, std::int32_t b, BSTR x, VARIANT_BOOL* e) override {
        return Inner()->CompareRows(n, a, b, x, e);
    }
    HRESULT LoadFromTXTFile(BSTR f) override { return Inner()->LoadFromTXTFile(f); }
    HRESULT SaveToTXTFile(BSTR f) override { return Inner()->SaveToTXTFile(f); }

private:
    IArmature* Inner() const { return binding_.Component(); }
    // The binding must outlive the wrapper; as a base-class member it is constructed before the
    // derived fixture's refusing member and destroyed after it.
    ModelBinding& binding_;
};

class UserChange : public EditorFixture {
public:
    QWidget* Window(const std::string& name) { return Control<editor::CUIControl>(name)->Window(); }
    // Reads through the binding's own component, not the wrapper, so the check sees the record
    // itself. A failed read is reported by EXPECT_EQ and the text of the untouched Variant is
    // returned.
    std::string Row(const std::string& field, int row) {
        Variant v;
        EXPECT_EQ(
            binding.Component()->get_FieldValue(Bstr(field), static_cast<std::uint16_t>(row), &v),
            S_OK);
        return editor::VariantText(v).toStdString();
    }

    // Passed to Build in each pass, so the editor writes through it.
    RefusingWrites refusing{binding};
};

TEST_F(UserChange, RefusedAndTakenWritesOfEveryKind) {
    const auto editorCases = EditorData("Editor Cases.xml");
    const auto itemCases = std::filesystem::path(QUILLON_TEST_DATA) / "items" / "Item Cases.xml";
    struct Case {
        const char* control;
        std::filesystem::path model;
        std::function<void(UserChange&)> change;
        const char* field;  // row 0 of it
        const char* before;
        const char* after;  // when the write is taken
        bool runs;          // when the write is taken
    };
    // Each change imitates what a person does. Qt setters alone raise no user signals, so the Name
    // and TrayBox cases emit textEdited and activated themselves. TrayGrid is the one kind whose
    // taken write starts no run.
    const std::vector<Case> cases = {
        {"Name", editorCases,
         [](UserChange& t) {
             auto* edit = qobject_cast<QLineEdit*>(t.Window("Name"));
             edit->setText(QStringLiteral("second"));
             emit edit->textEdited(edit->text());
         },
         "JTName", "first", "second", true},
        {"Level", editorCases, [](UserChange& t) { t.Control<editor::CUISpin>("Level")->Step(1); },
         "JTLevel", "9", "10", true},
        {"Duplex", editorCases,
         [](UserChange& t) { QTest::mouseClick(t.Window("Duplex"), Qt::LeftButton); }, "JTDuplex",
         "0", "1", true},
        {"MediaList", itemCases,
         [](UserChange& t) { qobject_cast<QListWidget*>(t.Window("MediaList"))->setCurrentRow(3); },
         "Media", "Glossy", "Card", true},
        {"TrayBox", itemCases,
         [](UserChange& t) {
             auto* combo = qobject_cast<QComboBox*>(t.Window("TrayBox"));
             combo->setCurrentIndex(1);
             emit combo->activated(1);
         },
         "Tray", "3", "1", true},
        {"Staple", itemCases,
         [](UserChange& t) {
             // Clicks the second radio item, whose value is the 1 the Staple case expects.
             QTest::mouseClick(
                 t.Control<editor::CUIRadio>("Staple")->RadioItems()[1]->info.window.data(),
                 Qt::LeftButton);
         },
         "Staple", "2", "1", true},
        {"TrayGrid", itemCases,
         [](UserChange& t) {
             // Setting a cell's text stands in for the cell editor committing it.
             qobject_cast<QTableWidget*>(t.Window("TrayGrid"))->item(0, 1)->setText("Edited");
         },
         "Trays.Name", "T", "Edited", false},
    };
    for (const Case& c : cases) {
        // The refused pass comes first; each pass rebuilds, so the taken pass starts from the same
        // before value.
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(c.control) + (refused ? ", refused" : ", taken"));
            Build(c.model, "1.0", 0, true, &refusing);
            // Cleared after the build, so the check below sees only what the change did.
            editor->SetModified(false);
            refusing.refuse = refused;
            TraceCapture trace;
            c.change(*this);
            // Cleared right after the change, so nothing later in the pass is refused.
            refusing.refuse = false;
            // For Level, a refused write keeps "9" and a taken one gives "10".
            EXPECT_EQ(Row(c.field, 0), refused ? c.before : c.after);
            EXPECT_EQ(editor->IsModified(), !refused);
            if (refused) {
                // A refused write leaves no line at all in the constraint category, not merely no
                // run for this control.
                EXPECT_TRUE(TraceCapture::lines().empty());
            } else {
                EXPECT_EQ(TraceCapture::RunFor(c.control), c.runs);
            }
            // Each pass ends with the fixture's teardown, so the next Build starts anew.
            TearDown();
        }
    }
}

}  // namespace
}  // namespace quillon::test
