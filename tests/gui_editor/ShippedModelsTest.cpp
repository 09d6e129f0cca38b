// The forms of the shipped models: their icons come from their own resource modules, and
// their rules act as an operator expects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "EditorFixture.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"
#include "gui/editor/controls/UICheck.h"
#include "gui/editor/controls/UIRadio.h"
#include "gui/editor/controls/UISpin.h"

namespace quillon::test {
namespace {

using editor::CUIControl;
using editor::CUISpin;

// The shipped models are the XML files in the Models folder next to the built program.
std::filesystem::path Shipped(const std::string& model) {
    return std::filesystem::path(QUILLON_BIN_DIR) / "Models" / (model + ".xml");
}

class ShippedModels : public EditorFixture {
public:
    bool Enabled(const std::string& name) {
        return Control<CUIControl>(name)->Window()->isEnabled();
    }
    bool Shown(const std::string& name) { return !Control<CUIControl>(name)->Window()->isHidden(); }
    bool Checked(const std::string& name) {
        return qobject_cast<QCheckBox*>(Control<CUIControl>(name)->Window())->isChecked();
    }
    // Sets the spin's text and emits textEdited by hand, because Qt's setText does not emit that
    // signal and the form reacts only to what an operator types.
    void Spin(const std::string& name, const char* text) {
        QLineEdit* edit = Control<CUISpin>(name)->Edit();
        edit->setText(QString::fromLatin1(text));
        emit edit->textEdited(edit->text());
    }
    // Picks the drop-down entry with the given text, as the operator does.
    void Choose(const std::string& name, const char* text) {
        auto* combo = qobject_cast<QComboBox*>(Control<CUIControl>(name)->Window());
        const int entry = combo->findText(QString::fromUtf8(text));
        ASSERT_GE(entry, 0) << text;
        combo->setCurrentIndex(entry);
        emit combo->activated(entry);
    }
    // The shipped forms, one version of each form.
    void ForEachForm(const std::function<void()>& check) {
        for (const auto& [model, version] : std::vector<std::pair<std::string, std::string>>{
                 {"Nimbar 9", "3.0"}, {"Nimbar 9", "4.0"}, {"Tessel 2", "1.0"}}) {
            SCOPED_TRACE(model + " " + version);
            TearDown();
            binding.DetachModel(nullptr);
            Build(Shipped(model), version);
            check();
        }
    }
};

// For each form this expects no reported error, a loaded resource module, at least three pages
// each with an icon, a help file named after the model that exists under Help, and a successful
// refresh.
TEST_F(ShippedModels, EveryVersionBuildsWithItsOwnIconsAndHelp) {
    ForEachForm([this] {
        const std::string model = binding.ModelPath().stem().string();
        EXPECT_TRUE(services.errors.empty());
        EXPECT_TRUE(editor->Resources().Loaded());
        ASSERT_GE(editor->PageCount(), 3);
        for (int i = 0; i < editor->PageCount(); ++i)
            EXPECT_FALSE(editor->PageList()->item(i)->icon().isNull()) << i;
        EXPECT_EQ(editor->HelpFilePath(), model + ".html");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QUILLON_BIN_DIR) /
                                                     "Help" / editor->HelpFilePath()));
        EXPECT_TRUE(editor->RefreshFromRecord()) << editor->LastError();
    });
}

TEST_F(ShippedModels, OptionsAreOfferedInWordsNotCodes) {
    // A number alone as an entry, or a legend of codes such as "0 none, 1 top left".
    const QRegularExpression number(QStringLiteral("^\\*?\\d+$"));
    // Matches two number-and-word pairs in a row, as in "0 none, 1 top left".
    const QRegularExpression legend(QStringLiteral("\\d+:? [^,]+, \\d+:? "));
    ForEachForm([&] {
        for (editor::CUIPage* page : editor->Pages()) {
            for (const auto& control : page->Controls()) {
                SCOPED_TRACE(control->name);
                for (const QString& item : control->Items())
                    EXPECT_FALSE(number.match(item).hasMatch()) << item.toStdString();
                if (auto* label = qobject_cast<QLabel*>(control->Window())) {
                    EXPECT_FALSE(legend.match(label->text()).hasMatch())
                        << label->text().toStdString();
                }
            }
        }
    });
}

TEST_F(ShippedModels, TheEmulationIsChosenInTheFormOrSaidToBePdfOnly) {
    for (const char* version : {"3.0", "4.0"}) {
        SCOPED_TRACE(version);
        TearDown();
        binding.DetachModel(nullptr);
        Build(Shipped("Nimbar 9"), version);
        // The drop-down lists "*PDF" and "TIFF"; choosing TIFF writes 2 to JTEmulation and
        // choosing PDF writes 1.
        EXPECT_EQ(Control<CUIControl>("Emulation")->Items().join('|'), "*PDF|TIFF");
        Choose("Emulation", "TIFF");
        EXPECT_EQ(Field("JTEmulation"), "2");
        Choose("Emulation", "PDF");
        EXPECT_EQ(Field("JTEmulation"), "1");
    }
    TearDown();
    binding.DetachModel(nullptr);
    Build(Shipped("Tessel 2"), "1.0");
    // The Tessel form has no Emulation control; instead it shows PdfOnly, whose text contains "PDF
    // files only".
    EXPECT_EQ(editor->FindControl("Emulation"), nullptr);
    EXPECT_TRUE(Shown("PdfOnly"));
    EXPECT_TRUE(Control<CUIControl>("PdfOnly")->WindowText().find("PDF files only") !=
                std::string::npos);
}

TEST_F(ShippedModels, ScreenReadersHearWordsNotInternalNames) {
    // A dot or a small letter before a capital: an object name such as "Copies.edit", "JobName".
    const QRegularExpression internal(QStringLiteral("\\.|[a-z][A-Z]"));
    ForEachForm([&] {
        for (editor::CUIPage* page : editor->Pages()) {
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Widgets that take no focus are skipped.
                if (w->focusPolicy() == Qt::NoFocus) continue;  // texts are read as written
                EXPECT_FALSE(internal.match(w->accessibleName()).hasMatch())
                    << w->objectName().toStdString() << ": " << w->accessibleName().toStdString();
            }
        }
        QWidget* fileName = Control<CUIControl>("FileName")->Window();
        EXPECT_EQ(fileName->accessibleName(), "Last file sent");
        EXPECT_EQ(Control<CUISpin>("Copies")->Edit()->accessibleName(), "Copies");
        EXPECT_EQ(Control<CUIControl>("JobName")->Window()->accessibleName(), "Job name");
    });
}

// Choosing the envelope tray clears and disables Duplex, disables Staple, shows the note and
// writes 0 to JTDuplex; choosing Cassette enables Duplex again and hides the note.
TEST_F(ShippedModels, TesselEnvelopeTrayIsOneSidedAndUnstapled) {
    Build(Shipped("Tessel 2"), "1.0");
    EXPECT_TRUE(Checked("Duplex"));  // the default is long edge
    EXPECT_FALSE(Shown("EnvelopeNote"));
    Choose("InputTray", "Envelope tray");
    EXPECT_FALSE(Checked("Duplex"));
    EXPECT_FALSE(Enabled("Duplex"));
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_TRUE(Shown("EnvelopeNote"));
    EXPECT_EQ(Field("JTDuplex"), "0");
    Choose("InputTray", "Cassette");
    EXPECT_TRUE(Enabled("Duplex"));
    EXPECT_FALSE(Shown("EnvelopeNote"));
}

// Staple is enabled only with the Finisher; the booklet maker disables it but enables Trim, and
// checking Booklet hides Staple and shows BookletNote until the Finisher is chosen again.
TEST_F(ShippedModels, NimbarFinisherFollowsTheOutputTray) {
    Build(Shipped("Nimbar 9"), "4.0");
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_FALSE(Enabled("Booklet"));
    Choose("OutputBin", "Finisher");
    EXPECT_TRUE(Enabled("Staple"));
    EXPECT_FALSE(Enabled("Booklet"));
    Choose("OutputBin", "Booklet maker");
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_TRUE(Enabled("Trim"));
    QTest::mouseClick(Control<CUIControl>("Booklet")->Window(), Qt::LeftButton);
    EXPECT_FALSE(Shown("Staple"));
    EXPECT_TRUE(Shown("BookletNote"));
    Choose("OutputBin", "Finisher");
    EXPECT_TRUE(Shown("Staple"));
    EXPECT_FALSE(Shown("BookletNote"));
}

// Pin is enabled only once Hold is checked; a typed weight of 200 reaches MediaTray.Weight and
// forces duplex off, unchecked and disabled, and shows HeavyNote.
TEST_F(ShippedModels, NimbarHeavyPaperIsOneSidedAndThePinNeedsAHeldJob) {
    Build(Shipped("Nimbar 9"), "3.0");
    EXPECT_FALSE(Enabled("Pin"));
    QTest::mouseClick(Control<CUIControl>("Hold")->Window(), Qt::LeftButton);
    EXPECT_TRUE(Enabled("Pin"));
    QTest::mouseClick(Control<CUIControl>("Duplex")->Window(), Qt::LeftButton);
    EXPECT_EQ(Field("JTDuplex"), "1");
    Spin("Weight", "200");
    EXPECT_EQ(Field("MediaTray.Weight"), "200");
    EXPECT_FALSE(Checked("Duplex"));
    EXPECT_FALSE(Enabled("Duplex"));
    EXPECT_TRUE(Shown("HeavyNote"));
    EXPECT_EQ(Field("JTDuplex"), "0");
}

}  // namespace
}  // namespace quillon::test
