// The queue dialog's model: lists, preselection, type switches and OK.
#include "WorkspaceSupport.h"

namespace quillon::test {
namespace {

// Fixture with a helper that opens the dialog model on a queue record, using the workspace's
// models folder.
class QueueDialog : public WorkspaceTest {
protected:
    // Returns the model by value after Open, so each call starts from a fresh dialog.
    QueueDialogModel Opened(const CPrintQueue& record) {
        QueueDialogModel m(folders_.modelsFolder);
        m.Open(record);
        return m;
    }
};

TEST_F(QueueDialog, ListsModelsSortedAndPreselectsTheStoredVersion) {
    // A model file with no Model name; the list still holds only Bare and Mini.
    WriteBytes(folders_.modelsFolder / "Unnamed.xml", "<JTDescription/>");
    const QueueDialogModel m = Opened(Queue("Q", "Mini", "3.0"));
    EXPECT_EQ(m.Models(), (std::vector<std::string>{"Bare", "Mini"}));
    EXPECT_EQ(m.values.model, "Mini");
    ASSERT_EQ(m.Versions().size(), 2u);
    EXPECT_EQ(m.Versions()[0].displayText, "2.0 - 2.9 2.0");
    EXPECT_EQ(m.Versions()[1].displayText, "3.0 - 3.9 3.0,3.1");
    // Stored version 3.0 matches the second entry, so index 1 is preselected.
    EXPECT_EQ(m.SelectedVersion(), 1u);
    EXPECT_EQ(m.values.versionText, "3.0 - 3.9 3.0,3.1");
}

TEST_F(QueueDialog, AnUnknownVersionPreselectsTheFirstAndAnUnlistedModelNone) {
    QueueDialogModel m = Opened(Queue("Q", "Mini", "9.0"));
    // 9.0 matches no entry, so the first, index 0, is taken.
    EXPECT_EQ(m.SelectedVersion(), 0u);
    m = Opened(Queue("Q", "Gone", "1.0"));
    // A model with no file leaves the model name, the versions and the version text all empty.
    EXPECT_EQ(m.values.model, "");
    EXPECT_TRUE(m.Versions().empty());
    EXPECT_EQ(m.values.versionText, "");
    // Picking a model keeps the stored version for its preselection.
    m = Opened(Queue("Q", "Bare", "3.0"));
    m.PickModel("Mini");
    EXPECT_EQ(m.values.versionText, "3.0 - 3.9 3.0,3.1");
}

TEST_F(QueueDialog, TypeSwitchesResetWhatTheNewTypeNeeds) {
    CPrintQueue raw = Queue("Q");
    raw.port = 8000;
    QueueDialogModel m = Opened(raw);
    EXPECT_EQ(m.values.port, 8000);  // opening resets nothing
    m.ClickType(kQueueRaw);
    EXPECT_EQ(m.values.port, 8000);  // the previous type: nothing reset

    m.values.queueOrFolder = "left over";
    // Switching to LPR sets port 515, clears the queue name and makes the port read-only.
    m.ClickType(kQueueLpr);
    EXPECT_EQ(m.values.port, 515);
    EXPECT_EQ(m.values.queueOrFolder, "");
    EXPECT_TRUE(m.Layout().portReadOnly);
    EXPECT_EQ(m.Layout().queueLabel, "Queue");

    m.values.queueOrFolder = "lp";
    m.ClickType(kQueueFolder);
    EXPECT_EQ(m.values.queueOrFolder, "");
    // Folder keeps the port; only the queue field is cleared.
    EXPECT_EQ(m.values.port, 515);
    EXPECT_FALSE(m.Layout().addressShown);
    EXPECT_TRUE(m.Layout().browseShown);
    EXPECT_EQ(m.Layout().queueLabel, "Output Folder");

    m.values.queueOrFolder = "/out";
    m.ClickType(kQueueIpp);
    EXPECT_EQ(m.values.queueOrFolder, "");
    // IPP sets port 631 and hides both the address and the port.
    EXPECT_EQ(m.values.port, 631);
    EXPECT_FALSE(m.Layout().addressShown);
    EXPECT_FALSE(m.Layout().portShown);
    EXPECT_EQ(m.Layout().queueLabel, "Printer URI");

    m.ClickType(kQueueRaw);
    // Raw sets port 9100 and hides the queue field.
    EXPECT_EQ(m.values.port, 9100);
    EXPECT_FALSE(m.Layout().queueFieldShown);

    // A stored LPR queue on another port cannot be confirmed until LPR is picked again.
    CPrintQueue lpr = Queue("L");
    lpr.type = kQueueLpr;
    lpr.port = 516;
    lpr.queueOrFolder = "lp";
    m = Opened(lpr);
    CPrintQueue record = lpr;
    // Opening resets nothing, so port 516 is rejected; clicking Raw and then LPR resets it to 515.
    EXPECT_EQ(m.Ok(record, {}, nullptr), "The Port Number value is invalid !");
    m.ClickType(kQueueRaw);
    m.ClickType(kQueueLpr);
    // The switch to LPR cleared the queue name, so it is set again before OK.
    m.values.queueOrFolder = "lp";
    EXPECT_EQ(m.Ok(record, {}, nullptr), std::nullopt);
    EXPECT_EQ(record.port, 515);
}

TEST_F(QueueDialog, OkWritesTheRecordOnlyWhenEveryCheckPasses) {
    CPrintQueue record = Queue("Q", "Mini", "2.0");
    QueueDialogModel m = Opened(record);
    m.values.name = "";
    // A refused OK leaves the record as it was.
    EXPECT_EQ(m.Ok(record, {}, nullptr), "The Queue name cannot be empty !");
    EXPECT_EQ(record.name, "Q");
    m.values.name = "New";
    // Index 1 is version 3.0, which OK then copies into the record along with the name.
    m.PickVersion(1);
    EXPECT_EQ(m.Ok(record, {}, nullptr), std::nullopt);
    EXPECT_EQ(record.name, "New");
    EXPECT_EQ(record.version, "3.0");
}

}  // namespace
}  // namespace quillon::test
