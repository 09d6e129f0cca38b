// The queue dialog driven through its widgets: lists, type layouts, the folder browser, OK.
#include <cctype>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DialogSupport.h"
#include "core/queues/PrintQueue.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/IPAddressEdit.h"
#include "gui/dialogs/ManageQueueDlg.h"
#include "send/Peers.h"

namespace quillon::test {
namespace {

// Builds a minimal model description with the model name under Miscellaneous/Model, then each
// version element appended verbatim, all inside one JTDescription root; an empty versions vector
// gives a model with no versions.
std::string ModelXml(const std::string& name, const std::vector<std::string>& versions) {
    std::string xml = "<JTDescription><Miscellaneous><Model>" + name + "</Model></Miscellaneous>";
    for (const std::string& v : versions)
        xml += v;
    return xml + "</JTDescription>";
}

// Writes a models folder into a temporary directory and fills a queue record, then opens the
// dialog over a QueueDialogModel whose OK check writes into that record. Tests may change record,
// list or editing before calling Open.
class QueueDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Zeta lists its 3.x version before 2.x, so the tests can see that the version combo
        // reorders them.
        WriteFile(
            models / "Zeta.xml",
            ModelXml("Zeta",
                     {R"(<Version MinVersion="3.0" MaxVersion="3.9" ReleasedVersions="3.0,3.1"/>)",
                      R"(<Version MinVersion="2.0" MaxVersion="2.9" ReleasedVersions="2.0"/>)"}));
        WriteFile(
            models / "Alpha.xml",
            ModelXml("Alpha",
                     {R"(<Version MinVersion="1.0" MaxVersion="1.5" ReleasedVersions="1.0"/>)"}));
        // An unclosed root element; the model combo is expected to hold only Alpha and Zeta, so
        // this file must add no entry.
        WriteFile(models / "Broken.xml", "<JTDescription>");
        record.name = "Q";
        record.type = kQueueRaw;
        record.port = 9100;
        // The first octet is in the top byte: 0x0A000001 is shown in the address field as
        // 10.0.0.1.
        record.ipAddress = 0x0A000001;
        record.model = "Zeta";
        // Matches the MinVersion of Zeta's 3.x element, so opening preselects that entry.
        record.version = "3.0";
    }

    // Opens the dialog on record and shows it.
    void Open() {
        model.Open(record);
        // The OK callback reaches record, list and editing through this, so any change made to
        // them before clicking OK is what gets checked. As OkMessage shows, a refused OK warns
        // through prompt and leaves the dialog visible.
        dialog = std::make_unique<CManageQueueDlg>(
            model, [this] { return model.Ok(record, list, editing); }, prompt);
        dialog->show();
    }
    // Looks a child widget up by its numeric id; only valid once Open has built the dialog.
    template <typename W>
    W* W_(int id) {
        return Find<W>(dialog.get(), id);
    }
    // Every field the tests type into is a QLineEdit, the address field included.
    QLineEdit* Edit(int id) { return W_<QLineEdit>(id); }
    // Clears first so the typed keys replace the text instead of appending to it. keyClicks sends
    // real key events, so the field's validator and change handlers run as they would for a user.
    void Type(int id, const QString& text) {
        Edit(id)->clear();
        QTest::keyClicks(Edit(id), text);
    }
    // Clicking OK runs the model's check through the callback given in Open.
    void ClickOk() { Click(W_<QPushButton>(ids::kOk)); }
    // The message OK gave, or "" when the dialog closed with OK.
    std::string OkMessage() {
        // Clearing first means the check below sees only what this click reported.
        prompt.told.clear();
        ClickOk();
        // No message means OK passed, and then the dialog must also have been accepted.
        if (prompt.told.empty()) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            return {};
        }
        // A refused OK must warn and leave the dialog open; the last message is returned so the
        // caller can compare its text.
        EXPECT_EQ(prompt.told.back().icon, MessageIcon::Warning);
        EXPECT_TRUE(dialog->isVisible());
        return prompt.told.back().text;
    }

    QTemporaryDir tmp;
    // Members are initialised in declaration order, so tmp.path() is already valid here, and
    // models is set before model is built from it.
    std::filesystem::path models = std::filesystem::path(tmp.path().toStdString()) / "Models";
    QueueDialogModel model{models};
    CPrintQueue record;
    std::vector<CPrintQueue> list;
    // Passed to model.Ok unchanged; every test here leaves it null.
    const CPrintQueue* editing = nullptr;
    RecordingPrompt prompt;
    // Declared last, so it is destroyed first, before the model and record that its OK callback
    // refers to.
    std::unique_ptr<CManageQueueDlg> dialog;
};

TEST_F(QueueDialogTest, OpensWithSortedModelsAndTheStoredVersionPreselected) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Queue Management Dialog");
    // Broken.xml adds nothing, leaving two entries, and Alpha comes before Zeta, so the combo is
    // sorted by name.
    auto* models = W_<QComboBox>(ids::kQueueModel);
    ASSERT_EQ(models->count(), 2);
    EXPECT_EQ(models->itemText(0), "Alpha");
    // The record's model Zeta is preselected.
    EXPECT_EQ(models->currentText(), "Zeta");
    auto* versions = W_<QComboBox>(ids::kQueueVersion);
    ASSERT_EQ(versions->count(), 2);
    // Each version entry reads MinVersion, a dash, MaxVersion, then ReleasedVersions, e.g. "2.0 -
    // 2.9 2.0"; 2.x sorts before 3.x even though Zeta's file lists 3.x first.
    EXPECT_EQ(versions->itemText(0), "2.0 - 2.9 2.0");
    EXPECT_EQ(versions->currentText(), "3.0 - 3.9 3.0,3.1");
    EXPECT_EQ(Edit(ids::kIpAddress)->text(), "10.0.0.1");
    // The record's raw type picks the radio button, and the IPP choice is offered as well.
    EXPECT_TRUE(W_<QRadioButton>(ids::kTypeRaw)->isChecked());
    EXPECT_TRUE(W_<QRadioButton>(ids::kTypeIpp)->isVisible());
    // The test-printer button has no id and is found by its object name; it is hidden for a raw
    // queue.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("testPrinter")->isVisible());
    EXPECT_EQ(Edit(ids::kPort)->text(), "9100");
    Screenshot(dialog.get(), "queue-dialog-raw");

    // Picking another model lists its versions; the stored version is not there, so the first.
    models->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the test
    // emits it to make the dialog reload the version list.
    emit models->activated(0);
    ASSERT_EQ(versions->count(), 1);
    EXPECT_EQ(versions->currentText(), "1.0 - 1.5 1.0");
    // OK stores the model name and only the MinVersion of the chosen entry, 1.0, not the whole
    // text shown.
    ClickOk();
    EXPECT_EQ(record.model, "Alpha");
    EXPECT_EQ(record.version, "1.0");
}

TEST_F(QueueDialogTest, TypeSwitchesShowTheirFieldsAndResetWhatTheyNeed) {
    Open();
    // A non-default port, to see whether switching to LPR overwrites it.
    Type(ids::kPort, "8000");
    Click(W_<QRadioButton>(ids::kTypeLpr));
    // LPR forces port 515 and makes the field read-only.
    EXPECT_EQ(Edit(ids::kPort)->text(), "515");
    EXPECT_TRUE(Edit(ids::kPort)->isReadOnly());
    EXPECT_TRUE(Edit(ids::kQueueOrFolder)->isVisible());
    EXPECT_FALSE(Edit(ids::kQueueOrFolder)->isReadOnly());
    // The ampersand marks the label's access key.
    EXPECT_EQ(W_<QLabel>(ids::kQueueOrFolderLabel)->text(), "&Queue");
    EXPECT_FALSE(W_<QPushButton>(ids::kBrowse)->isVisible());
    EXPECT_TRUE(Edit(ids::kIpAddress)->isVisible());
    // Run once per layout, because each type shows a different set of fields.
    ExpectAccessKeysOnEveryField(dialog.get(), "LPR");
    Screenshot(dialog.get(), "queue-dialog-lpr");

    Type(ids::kQueueOrFolder, "lp");
    // Switching to folder empties the queue text typed for LPR, since the folder field is
    // read-only and filled only by the browser.
    Click(W_<QRadioButton>(ids::kTypeFolder));
    EXPECT_EQ(Edit(ids::kQueueOrFolder)->text(), "");
    EXPECT_TRUE(Edit(ids::kQueueOrFolder)->isReadOnly());
    EXPECT_EQ(W_<QLabel>(ids::kQueueOrFolderLabel)->text(), "&Output Folder");
    EXPECT_EQ(Edit(ids::kQueueOrFolder)->accessibleName(), "Output Folder");
    EXPECT_TRUE(W_<QPushButton>(ids::kBrowse)->isVisible());
    // The folder layout hides both network fields.
    EXPECT_FALSE(Edit(ids::kIpAddress)->isVisible());
    EXPECT_FALSE(Edit(ids::kPort)->isVisible());
    ExpectAccessKeysOnEveryField(dialog.get(), "FILE");
    Screenshot(dialog.get(), "queue-dialog-folder");

    Click(W_<QRadioButton>(ids::kTypeRaw));
    // Back on raw, the port returns to 9100 and is editable again after LPR forced 515.
    EXPECT_EQ(Edit(ids::kPort)->text(), "9100");
    EXPECT_FALSE(Edit(ids::kPort)->isReadOnly());
    EXPECT_FALSE(Edit(ids::kQueueOrFolder)->isVisible());
    ExpectAccessKeysOnEveryField(dialog.get(), "RAW");
    // Clicking the type already chosen resets nothing.
    Type(ids::kPort, "8000");
    Click(W_<QRadioButton>(ids::kTypeRaw));
    EXPECT_EQ(Edit(ids::kPort)->text(), "8000");
}

TEST_F(QueueDialogTest, AStoredLprQueueOnAnotherPortIsConfirmedOnlyAfterSwitchingBack) {
    record.type = kQueueLpr;
    // A stored non-515 LPR port opens unchanged in a read-only field, so the user cannot correct
    // it there.
    record.port = 631;
    record.queueOrFolder = "lp";
    Open();
    EXPECT_TRUE(Edit(ids::kPort)->isReadOnly());
    // OK refuses 631 for LPR but accepts 515 after the switch, so the LPR port check is not the
    // 1024 to 49151 range the raw rows test.
    EXPECT_EQ(OkMessage(), "The Port Number value is invalid !");
    // Switching away and back resets the port to 515, and leaves the queue field empty, hence the
    // next message.
    Click(W_<QRadioButton>(ids::kTypeRaw));
    Click(W_<QRadioButton>(ids::kTypeLpr));
    EXPECT_EQ(Edit(ids::kPort)->text(), "515");
    EXPECT_EQ(OkMessage(), "The LPR Queue name can not be empty !");
    Type(ids::kQueueOrFolder, "lp");
    EXPECT_EQ(OkMessage(), "");
    EXPECT_EQ(record.port, 515);
    EXPECT_EQ(record.queueOrFolder, "lp");
}

// One row of the OK table: the type's radio-button id, the texts typed into address, port and
// name, the queue or folder stored in the record before opening, the expected message (empty when
// OK passes), and a description used as the test name and in failure output.
struct OkCase {
    const char* what;
    int typeId;
    const char* address;
    const char* port;
    const char* queue;
    const char* name;
    std::string message;
};

const std::string kBadAddress = "The IP address is invalid !";
const std::string kBadPort = "The Port Number value is invalid !";

// Reuses the fixture, so each row gets its own temporary models folder and dialog.
class OkChecks : public QueueDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(OkChecks, GiveTheFirstFailingMessage) {
    const OkCase& c = GetParam();
    CPrintQueue other;
    other.name = "Queue1";
    // An existing queue named Queue1, for the duplicate-name rows.
    list = {other};
    // The radio-button id minus kTypeBase is taken as the queue type, so the type ids must follow
    // the order of the type constants.
    record.type = c.typeId - ids::kTypeBase;
    record.queueOrFolder = c.queue;
    // LPR locks the port field, so the record must already hold 515 to keep the port check from
    // failing before the row's own check.
    if (record.type == kQueueLpr) record.port = 515;
    Open();
    Type(ids::kIpAddress, c.address);
    // Typed only when editable, which skips the LPR rows whose port is fixed.
    if (!Edit(ids::kPort)->isReadOnly()) Type(ids::kPort, c.port);
    Type(ids::kQueueName, c.name);
    // The description is streamed so a failure names its row.
    EXPECT_EQ(OkMessage(), c.message) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OkChecks,
    ::testing::Values(
        OkCase{"loopback", ids::kTypeRaw, "127.0.0.1", "9100", "", "A", kBadAddress},
        OkCase{"multicast", ids::kTypeLpr, "224.0.0.1", "", "lp", "A", kBadAddress},
        OkCase{"broadcast", ids::kTypeRaw, "10.0.0.255", "9100", "", "A", kBadAddress},
        OkCase{"zero", ids::kTypeRaw, "0.0.0.0", "9100", "", "A", kBadAddress},
        OkCase{"three octets", ids::kTypeRaw, "10.0.0", "9100", "", "A", kBadAddress},
        OkCase{"network", ids::kTypeRaw, "10.0.0.0", "9100", "", "A", ""},
        OkCase{"highest unicast", ids::kTypeRaw, "223.255.255.254", "9100", "", "A", ""},
        OkCase{"port 1023", ids::kTypeRaw, "10.0.0.1", "1023", "", "A", kBadPort},
        OkCase{"port 49152", ids::kTypeRaw, "10.0.0.1", "49152", "", "A", kBadPort},
        OkCase{"port 1024", ids::kTypeRaw, "10.0.0.1", "1024", "", "A", ""},
        OkCase{"port 49151", ids::kTypeRaw, "10.0.0.1", "49151", "", "A", ""},
        OkCase{"no port", ids::kTypeRaw, "10.0.0.1", "", "", "A", kBadPort},
        // 75535 would wrap to 10000, which lies in the range.
        OkCase{"port beyond 16 bits", ids::kTypeRaw, "10.0.0.1", "75535", "", "A", kBadPort},
        OkCase{"no LPR queue", ids::kTypeLpr, "10.0.0.1", "", "", "A",
               "The LPR Queue name can not be empty !"},
        OkCase{"no folder", ids::kTypeFolder, "", "", "", "A",
               "The Output Folder path can not be empty !"},
        OkCase{"address before name", ids::kTypeRaw, "127.0.0.1", "9100", "", "", kBadAddress},
        OkCase{"no name", ids::kTypeFolder, "", "", "/tmp", "", "The Queue name cannot be empty !"},
        OkCase{"same name", ids::kTypeFolder, "", "", "/tmp", "Queue1",
               "A queue with this name already exists. Please select a different name !"},
        OkCase{"name differing in case", ids::kTypeFolder, "", "", "/tmp", "queue1", ""}),
    [](const ::testing::TestParamInfo<OkCase>& info) {
        // Turns a row's description into a valid test name by replacing every character that is
        // not a letter or digit with an underscore, e.g. "port 1023" becomes port_1023; the cast
        // keeps isalnum defined for negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(QueueDialogTest, IppTakesAPrinterUriThatTestAsksAndOkStores) {
    // A local IPP peer for the Test button to query; Start reports through why when it fails.
    Peer printer("ipp-peer");
    std::string why;
    ASSERT_TRUE(printer.Start(&why)) << why;
    Open();
    // IPP hides address and port, which OK later takes from the URI.
    Click(W_<QRadioButton>(ids::kTypeIpp));
    EXPECT_FALSE(Edit(ids::kIpAddress)->isVisible());
    EXPECT_FALSE(Edit(ids::kPort)->isVisible());
    // For IPP the shared field is named Printer URI.
    EXPECT_EQ(Edit(ids::kQueueOrFolder)->accessibleName(), "Printer URI");
    auto* test = dialog->findChild<QPushButton*>("testPrinter");
    ASSERT_TRUE(test->isVisible());
    EXPECT_EQ(test->accessibleName(), "Test the printer");

    // A URI carrying user information is refused on OK with a warning.
    Type(ids::kQueueOrFolder, "ipp://anna@host/ipp");
    EXPECT_EQ(OkMessage(),
              "The printer URI cannot hold a user name or password: it would be stored and shown "
              "in the clear !");

    // Built on the peer's actual port, which OK is later expected to store as the record's port.
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(printer.Port()) + "/ipp/print";
    Type(ids::kQueueOrFolder, QString::fromStdString(uri));
    prompt.told.clear();
    // Test reports through exactly one information message, not a warning.
    Click(test);
    ASSERT_EQ(prompt.told.size(), 1u);
    EXPECT_EQ(prompt.told[0].icon, MessageIcon::Information);
    const std::string& report = prompt.told[0].text;
    // rfind from position 0 checks only a prefix.
    EXPECT_EQ(report.rfind("Make and model: ", 0), 0u) << report;
    EXPECT_NE(report.find("\nState: idle\nState reasons: none\nDocument formats: "),
              std::string::npos)
        << report;
    // The peer advertises PDF among its document formats.
    EXPECT_NE(report.find("application/pdf"), std::string::npos) << report;
    Screenshot(dialog.get(), "queue-dialog-ipp");

    // The valid URI passes OK.
    EXPECT_EQ(OkMessage(), "");
    EXPECT_EQ(record.type, kQueueIpp);
    EXPECT_EQ(record.queueOrFolder, uri);
    // OK stores the URI whole and also fills in address and port from it: 0x7F000001 is 127.0.0.1.
    EXPECT_EQ(record.ipAddress, 0x7F000001u);
    EXPECT_EQ(record.port, printer.Port());
}

TEST_F(QueueDialogTest, WithoutAModelOkAsksForOne) {
    // No model file has this name, so nothing is selected and the version list stays empty.
    record.model = "Gone";
    Open();
    // Index -1 means no item is selected.
    EXPECT_EQ(W_<QComboBox>(ids::kQueueModel)->currentIndex(), -1);
    EXPECT_EQ(W_<QComboBox>(ids::kQueueVersion)->count(), 0);
    EXPECT_EQ(OkMessage(), "Please select a valid model !");
}

TEST_F(QueueDialogTest, CancelLeavesTheRecordAsItWas) {
    Open();
    Type(ids::kQueueName, "Changed");
    Click(W_<QPushButton>(ids::kCancel));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel rejects, and the record keeps its stored name.
    EXPECT_EQ(record.name, "Q");
}

TEST_F(QueueDialogTest, TheAddressFieldTakesOnlyFourOctets) {
    Open();
    // Each pair is the keys typed and the text the field ends with: the fifth dot is refused, so 5
    // joins the fourth octet; a digit that would pass 255 is refused, as in 300 and 256; letters
    // are refused; leading zeros are kept.
    const std::pair<const char*, const char*> typed[] = {{"1.2.3.4.5", "1.2.3.45"},
                                                         {"300", "30"},
                                                         {"10.0.0.256", "10.0.0.25"},
                                                         {"1.2.3.4a", "1.2.3.4"},
                                                         {"192.168.001.010", "192.168.001.010"}};
    for (const auto& [keys, shown] : typed) {
        Type(ids::kIpAddress, keys);
        EXPECT_EQ(Edit(ids::kIpAddress)->text(), shown) << keys;
    }
    // ParseIPv4 reads 001 and 010 as decimal 1 and 10, so 010 is not read as octal; an empty octet
    // gives nullopt.
    EXPECT_EQ(ParseIPv4("192.168.001.010"), 0xC0A8010Au);
    EXPECT_EQ(ParseIPv4("1.2..4"), std::nullopt);
}

TEST_F(QueueDialogTest, TheFolderComesOnlyFromTheBrowser) {
    record.type = kQueueFolder;
    record.queueOrFolder = "/old";
    Open();
    QString shownTo;
    // Replaces the folder dialog with a lambda that records the parent it was given and returns a
    // fixed path.
    dialog->SetFolderChooser([&](QWidget* parent) {
        shownTo = parent->objectName();
        return QString("/tmp");
    });
    Click(W_<QPushButton>(ids::kBrowse));
    // The chooser gets the queue dialog itself as its parent, known by its object name.
    EXPECT_EQ(shownTo, "queueDialog");
    EXPECT_EQ(Edit(ids::kQueueOrFolder)->text(), "/tmp");
    // The second chooser returns an empty string.
    dialog->SetFolderChooser([](QWidget*) { return QString(); });  // cancelled
    Click(W_<QPushButton>(ids::kBrowse));
    // An empty result leaves the field as it was.
    EXPECT_EQ(Edit(ids::kQueueOrFolder)->text(), "/tmp");
    EXPECT_EQ(OkMessage(), "");
    EXPECT_EQ(record.queueOrFolder, "/tmp");
}

TEST_F(QueueDialogTest, TheFolderBrowserIsTitledBrowsing) {
    Open();
    QString title;
    // The callback gets the modal window that opens next and rejects it, so ChooseFolderWithDialog
    // returns an empty string.
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(ChooseFolderWithDialog(dialog.get()), QString());
    EXPECT_EQ(title, "Browsing");
}

TEST_F(QueueDialogTest, HelpCallsTheWindowsHelp) {
    Open();
    int helped = 0;
    // Help goes through a callback, so the test counts calls instead of opening real help.
    dialog->SetHelp([&] { ++helped; });
    Click(W_<QPushButton>(ids::kHelp));
    EXPECT_EQ(helped, 1);
    // Help leaves the dialog open.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(QueueDialogTest, TheRunnerEndsTrueOnlyOnAPassingOk) {
    // The runner builds its own dialog, so the model is opened on the record directly.
    model.Open(record);
    const QueueDialogRunner run = MakeQueueDialogRunner(nullptr, prompt, {});
    int checks = 0;
    // Refuses the first check with "no" and passes every later one.
    auto ok = [&]() -> std::optional<std::string> {
        return ++checks == 1 ? std::optional<std::string>("no") : std::nullopt;
    };
    // Both clicks go to the same window: the first is refused and the dialog stays open, the
    // second passes and closes it.
    WhenModal([](QWidget* w) {
        Click(Find<QPushButton>(w, ids::kOk));  // refused: the dialog stays
        Click(Find<QPushButton>(w, ids::kOk));
    });
    EXPECT_TRUE(run(model, ok));
    EXPECT_EQ(checks, 2);
    // Only the refused check produced a message, and its text is the check's own.
    ASSERT_EQ(prompt.told.size(), 1u);
    EXPECT_EQ(prompt.told[0].text, "no");
    WhenModal([](QWidget* w) { Click(Find<QPushButton>(w, ids::kCancel)); });
    EXPECT_FALSE(run(model, ok));
}

}  // namespace
}  // namespace quillon::test
