// The Trays pages of the shipped models: the rules that add media to and remove them from the
// tray grid's LIST column follow the radio groups, and the pictures follow the choices.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "ItemsFixture.h"
#include "gui/editor/controls/UIGrid.h"
#include "gui/editor/controls/UIImage.h"
#include "gui/editor/controls/UIRadio.h"

namespace quillon::test {
namespace {

// The models installed next to the built program, found as Models/<model>.xml under the binary
// folder.
std::filesystem::path Shipped(const std::string& model) {
    return std::filesystem::path(QUILLON_BIN_DIR) / "Models" / (model + ".xml");
}

class ShippedTrays : public EditorFixture {
public:
    // The item index is zero-based into the group's RadioItems; clicking the Qt button runs the
    // control's own handlers, as a user's click would.
    void Click(const std::string& radio, std::size_t item) {
        auto* button = Control<editor::CUIRadio>(radio)->RadioItems()[item]->info.window.data();
        qobject_cast<QRadioButton*>(button)->click();
    }
    // Column 3 of TrayGrid holds the media choices; in Pictures the entry marked with '*' is the
    // one shown, for example "*none" before any staple choice.
    QString Media() { return Control<editor::CUIGridCtrl>("TrayGrid")->Options(3).join('|'); }
    QString Pictures(const std::string& name) {
        return Control<editor::CUIImage>(name)->Items().join('|');
    }
};

TEST_F(ShippedTrays, NimbarTransparenciesOnlyForOneSidedJobs) {
    for (const char* version : {"3.0", "4.0"}) {
        SCOPED_TRACE(version);
        // Each version is built into a fresh editor, so the model of one pass cannot leave rules
        // or values behind for the next.
        TearDown();
        binding.DetachModel(nullptr);
        Build(Shipped("Nimbar 9"), version);
        EXPECT_EQ(Media(), "Plain|Recycled|Glossy|Card|Transparency");
        // Item 1 of SidesChoice sets JTDuplex to "1", and the rule removes Transparency from the
        // list; item 0 brings it back at the end.
        Click("SidesChoice", 1);
        EXPECT_EQ(Field("JTDuplex"), "1");
        EXPECT_EQ(Media(), "Plain|Recycled|Glossy|Card");
        Click("SidesChoice", 0);
        EXPECT_EQ(Media(), "Plain|Recycled|Glossy|Card|Transparency");
        EXPECT_EQ(Pictures("StaplePicture"), "*none|topleft|twoleft|saddle");
        EXPECT_EQ(Control<editor::CUIImage>("StaplePicture")->ImageItems()[0]->bitmap.size(),
                  QSize(32, 40));
    }
}

TEST_F(ShippedTrays, TesselLabelsAndEnvelopesComeFromTheEnvelopeTray) {
    Build(Shipped("Tessel 2"), "1.0");
    auto* grid = Control<editor::CUIGridCtrl>("TrayGrid");
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->Options(2).join('|'), "Plain|Recycled");
    // Item 2 of TrayChoice sets JTInputTray to "2", which adds Labels and Envelope to column 2 and
    // moves the '*' to the envelope picture.
    Click("TrayChoice", 2);
    EXPECT_EQ(Field("JTInputTray"), "2");
    EXPECT_EQ(grid->Options(2).join('|'), "Plain|Recycled|Labels|Envelope");
    EXPECT_EQ(Pictures("TrayPicture"), "cassette|*envelope");
    Click("TrayChoice", 1);
    EXPECT_EQ(Field("JTInputTray"), "1");
    EXPECT_EQ(grid->Options(2).join('|'), "Plain|Recycled");
    EXPECT_EQ(Pictures("TrayPicture"), "*cassette|envelope");
}

}  // namespace
}  // namespace quillon::test
