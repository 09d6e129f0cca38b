// What a screen reader calls the controls of a form: the label declared just before a control,
// else its own caption, else its field's name in words; the object names stay internal.
#include <gtest/gtest.h>

#include <QLabel>

#include "EditorFixture.h"
#include "gui/editor/AccessibleName.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/controls/UISpin.h"

namespace quillon::test {
namespace {

using editor::AccessibleNameOf;
using editor::NameInWords;
using editor::TextAsName;

TEST(AccessibleNameRule, InternalNamesInWords) {
    const std::vector<std::pair<std::string, QString>> cases{
        {"JobName", "Job name"},
        {"PaperSize", "Paper size"},
        {"JTJobName", "Job name"},
        {"JTIPAddress", "IP address"},
        {"JTNUp", "N up"},
        {"MediaTray.Weight", "Media tray weight"},
        {"Tray2Size", "Tray 2 size"},
        {"linemark", "Linemark"},
        {"PDF", "PDF"},
        {"JT", "JT"},
        {"", ""},
    };
    for (const auto& [name, words] : cases)
        EXPECT_EQ(NameInWords(name), words) << name;
}

TEST(AccessibleNameRule, LabelThenCaptionThenFieldThenName) {
    struct Case {
        editor::NameSources sources;
        QString expected;
    };
    const std::vector<Case> cases{
        {{"&Copies:", "Caption", "JTCopies", "Copies"}, "Copies"},
        {{"R&&D account :", {}, {}, {}}, "R&D account"},
        {{" : ", "Collate the &copies", "JTCollate", "Collate"}, "Collate the copies"},
        {{{}, {}, "JTPaperSize", "Paper"}, "Paper size"},
        {{{}, {}, {}, "MarkChanged"}, "Mark changed"},
        {{{}, {}, {}, {}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibleNameOf(c.sources), c.expected) << c.expected.toStdString();
    EXPECT_EQ(TextAsName("Priority (0-99):"), "Priority (0-99)");
}

class AccessibleNames : public EditorFixture {
public:
    QWidget* Window(int page, const char* objectName) {
        return editor->Pages()[static_cast<std::size_t>(page)]->findChild<QWidget*>(
            QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
    }
    QLabel* LabelFor(QWidget* w) {
        for (QLabel* l : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == w) return l;
        return nullptr;
    }
};

TEST_F(AccessibleNames, FormControlsAreNamedAsAPersonReadsThem) {
    Build(EditorData("Accessible Names.xml"), "1.0");
    struct Case {
        int page;
        const char* objectName;
        QString accessible;
        bool labelled;  // the label before it is its buddy
    };
    const std::vector<Case> cases{
        {0, "JobName", "Job name", true},
        {0, "Copies.edit", "Copies", false},  // after an edit: its field in words
        {0, "NUp.edit", "Pages per sheet", true},
        {0, "NUp", "Pages per sheet", false},  // the arrows, beside the edit that takes the focus
        {0, "Landscape", "Landscape", false},  // a caption of its own outranks a note before it
        {0, "FileName", "Last file sent", true},
        {0, "Bin", "Output bin", true},  // a group between the label and the control
        {0, "Tray", "Input tray", false},
        {0, "First", "First", false},
        {0, "Second", "Second", false},  // a label is no control for the label before it
        {0, "Colour", "Colour", true},
        {0, "Address", "IP address", false},
        {0, "MarkChanged", "Mark changed", false},
        {1, "Notes", "Notes", false},  // the last label of the page before names nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        QWidget* w = Window(c.page, c.objectName);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->accessibleName(), c.accessible);
        EXPECT_EQ(LabelFor(w) != nullptr, c.labelled);
    }
    // The label's access key moves the focus to its field.
    EXPECT_EQ(LabelFor(Window(0, "JobName"))->text(), "&Job name:");
    // A bound label is read by its label, and what it shows is its description.
    SetField("JTFileName", armat::Variant::Str(u"report.pdf"));
    editor->RefreshFromRecord();
    EXPECT_EQ(Window(0, "FileName")->accessibleDescription(), "report.pdf");
    EXPECT_EQ(Window(0, "FileName")->accessibleName(), "Last file sent");
    // A list's window text is its own, not what a screen reader reads.
    EXPECT_EQ(editor->FindControl("Colour")->WindowText(), "");
}

}  // namespace
}  // namespace quillon::test
