// The forms of the shipped models: their icons come from their own resource modules, and
// their rules act as an operator expects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"
#include "gui/editor/controls/UICheck.h"
#include "gui/editor/controls/UISpin.h"

namespace quillon::test {
namespace {

using editor::CUIControl;
using editor::CUISpin;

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
    void Spin(const std::string& name, const char* text) {
        QLineEdit* edit = Control<CUISpin>(name)->Edit();
        edit->setText(QString::fromLatin1(text));
        emit edit->textEdited(edit->text());
    }
};

TEST_F(ShippedModels, EveryVersionBuildsWithItsOwnIconsAndHelp) {
    for (const auto& [model, version] : std::vector<std::pair<std::string, std::string>>{
             {"Nimbar 9", "3.0"}, {"Nimbar 9", "4.0"}, {"Tessel 2", "1.0"}}) {
        SCOPED_TRACE(model + " " + version);
        TearDown();
        binding.DetachModel(nullptr);
        Build(Shipped(model), version);
        EXPECT_TRUE(services.errors.empty());
        EXPECT_TRUE(editor->Resources().Loaded());
        ASSERT_GE(editor->PageCount(), 3);
        for (int i = 0; i < editor->PageCount(); ++i)
            EXPECT_FALSE(editor->PageList()->item(i)->icon().isNull()) << i;
        EXPECT_EQ(editor->HelpFilePath(), model + ".html");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QUILLON_BIN_DIR) /
                                                     "Help" / editor->HelpFilePath()));
        EXPECT_TRUE(editor->RefreshFromRecord()) << editor->LastError();
    }
}

TEST_F(ShippedModels, TesselEnvelopeTrayIsOneSidedAndUnstapled) {
    Build(Shipped("Tessel 2"), "1.0");
    EXPECT_TRUE(Checked("Duplex"));  // the default is long edge
    EXPECT_FALSE(Shown("EnvelopeNote"));
    Spin("InputTray", "2");
    EXPECT_FALSE(Checked("Duplex"));
    EXPECT_FALSE(Enabled("Duplex"));
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_TRUE(Shown("EnvelopeNote"));
    EXPECT_EQ(Field("JTDuplex"), "0");
    Spin("InputTray", "1");
    EXPECT_TRUE(Enabled("Duplex"));
    EXPECT_FALSE(Shown("EnvelopeNote"));
}

TEST_F(ShippedModels, NimbarFinisherFollowsTheOutputTray) {
    Build(Shipped("Nimbar 9"), "4.0");
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_FALSE(Enabled("Booklet"));
    Spin("OutputBin", "2");
    EXPECT_TRUE(Enabled("Staple"));
    EXPECT_FALSE(Enabled("Booklet"));
    Spin("OutputBin", "3");
    EXPECT_FALSE(Enabled("Staple"));
    EXPECT_TRUE(Enabled("Trim"));
    QTest::mouseClick(Control<CUIControl>("Booklet")->Window(), Qt::LeftButton);
    EXPECT_FALSE(Shown("Staple"));
    EXPECT_TRUE(Shown("BookletNote"));
    Spin("OutputBin", "2");
    EXPECT_TRUE(Shown("Staple"));
    EXPECT_FALSE(Shown("BookletNote"));
}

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
