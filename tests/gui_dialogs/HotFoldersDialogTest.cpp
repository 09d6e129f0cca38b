// The Hot Folders dialog: the list file it writes through its form, the core's refusals shown in
// the form, and the watchers' states in the table.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "DialogSupport.h"
#include "core/hotfolders/HotFolderList.h"
#include "core/hotfolders/WatcherStatus.h"
#include "gui/dialogs/HotFoldersDlg.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a temporary root holding the folder "in" and a user folder, plus two queues:
// Press, whose only ticket is Glossy, and Out, a folder queue that writes into "in".
class HotFoldersDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, the test stops here, before any path is used.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        fs::create_directories(root_ / "in");
        choices_.userFolder = root_ / "user";
        fs::create_directories(choices_.userFolder);
        CPrintQueue lpr;
        lpr.name = "Press";
        CPrintQueue out;
        out.name = "Out";
        out.type = kQueueFolder;
        // Because Out writes into "in", a hot folder on "in" using Out can be refused as a loop.
        out.queueOrFolder = (root_ / "in").string();
        choices_.queues = {lpr, out};
        choices_.tickets = [](const CPrintQueue& q) {
            return q.name == "Press" ? std::vector<std::string>{"Glossy"}
                                     : std::vector<std::string>{};
        };
    }

    // The list file is read again on every call, so each assertion sees what the dialog has
    // written so far.
    std::vector<HotFolder> Saved() const {
        return LoadHotFolders(choices_.userFolder / kHotFolderListName).hotFolders;
    }

    // Fills the form that opens next, presses OK and, when it stays open, gives its message
    // and cancels it.
    void FillForm(std::function<void(QWidget*)> fill, std::string* message = nullptr) {
        // The timer fires inside the form's modal loop, so FillForm must be called before the
        // click that opens the form. A form still visible after OK has refused its values; its
        // message is read and Cancel closes it, which lets the opening click return.
        WhenModal([fill, message](QWidget* form) {
            fill(form);
            Click(Find<QPushButton>(form, "hotFolderOk"));
            if (form->isVisible()) {
                if (message)
                    *message = Find<QLabel>(form, "hotFolderFormMessage")->text().toStdString();
                Click(Find<QPushButton>(form, "hotFolderCancel"));
            }
        });
    }

    QTemporaryDir dir_;
    fs::path root_;
    HotFolderChoices choices_;
};

TEST_F(HotFoldersDialogTest, AddEditAndRemoveAreWrittenToTheList) {
    HotFoldersDlg dialog(choices_);
    dialog.show();
    const std::string in = (root_ / "in").string();
    // The form is armed here, and the Add click below opens it.
    FillForm([&](QWidget* form) {
        ExpectAccessKeysOnEveryField(form, "form");
        Screenshot(form, "hot-folder-form");
        Find<QLineEdit>(form, "hotFolderName")->setText("Web shop");
        Find<QLineEdit>(form, "hotFolderFolder")->setText(QString::fromStdString(in));
        Find<QComboBox>(form, "hotFolderQueue")->setCurrentText("Press");
        Find<QComboBox>(form, "hotFolderTicket")->setCurrentText("Glossy");
    });
    Click(Find<QPushButton>(&dialog, "hotFolderAdd"));
    ASSERT_EQ(Saved().size(), 1u);
    HotFolder added = Saved()[0];
    EXPECT_EQ(added.folder, in);
    EXPECT_EQ(added.queue, "Press");
    EXPECT_EQ(TicketText(added), "Glossy");
    // When left blank, the archive and errors folders default to Done and Errors inside the
    // watched folder.
    EXPECT_EQ(added.archive, (root_ / "in" / "Done").string());
    EXPECT_EQ(added.errors, (root_ / "in" / "Errors").string());
    auto* table = Find<QTableWidget>(&dialog, "hotFolderTable");
    ASSERT_EQ(table->rowCount(), 1);
    // Column 1 holds the state; with no watcher status file the folder is reported as not watched.
    EXPECT_EQ(table->item(0, 1)->text(), "not watched");
    ExpectAccessKeysOnEveryField(&dialog, "list");

    // Edited: renamed, no ticket, sent files deleted; the fields start from the saved ones.
    table->selectRow(0);
    FillForm([&](QWidget* form) {
        auto* name = Find<QLineEdit>(form, "hotFolderName");
        EXPECT_EQ(name->text(), "Web shop");
        EXPECT_EQ(Find<QComboBox>(form, "hotFolderTicket")->currentText(), "Glossy");
        name->setText("MIS");
        // Choosing "(none)" removes the ticket from the hot folder.
        Find<QComboBox>(form, "hotFolderTicket")->setCurrentText("(none)");
        Find<QCheckBox>(form, "hotFolderDelete")->setChecked(true);
    });
    Click(Find<QPushButton>(&dialog, "hotFolderEdit"));
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved()[0].name, "MIS");
    EXPECT_EQ(TicketText(Saved()[0]), "(none)");
    EXPECT_TRUE(Saved()[0].DeletesSent());
    // Column 7 shows what happens to sent files.
    EXPECT_EQ(table->item(0, 7)->text(), "delete");

    // Paused and resumed: written to the list, shown, and the button says what it will do.
    auto* pause = Find<QPushButton>(&dialog, "hotFolderPause");
    // Row 0 is selected before each click, so every button acts on that row.
    table->selectRow(0);
    Click(pause);
    EXPECT_TRUE(Saved()[0].paused);
    EXPECT_EQ(table->item(0, 1)->text(), "paused");
    table->selectRow(0);
    // While paused, the button's accessible name states the action it will take next.
    EXPECT_EQ(pause->accessibleName(), "Resume");
    Click(pause);
    EXPECT_FALSE(Saved()[0].paused);
    EXPECT_EQ(table->item(0, 1)->text(), "not watched");

    table->selectRow(0);
    Click(Find<QPushButton>(&dialog, "hotFolderRemove"));
    EXPECT_TRUE(Saved().empty());
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(HotFoldersDialogTest, ARefusedAddShowsWhyAndWritesNothing) {
    const std::string in = (root_ / "in").string();
    struct Case {
        const char* name;
        std::string folder;
        const char* queue;
        std::string archive;
        std::string message;
    };
    // The four cases are an empty name, a missing folder, an archive equal to the watched folder,
    // and the queue Out writing into the watched folder; each should leave the list file
    // unwritten.
    const Case cases[] = {
        {"", in, "Press", "", "A hot folder needs a name."},
        {"A", (root_ / "gone").string(), "Press", "",
         "The folder " + (root_ / "gone").string() + " does not exist."},
        {"A", in, "Press", in,
         "The archive folder of the hot folder \"A\" is the hot folder itself; sent files would "
         "be sent again."},
        {"A", in, "Out", "",
         "The queue \"Out\" writes into " + in +
             ", the folder of the hot folder \"A\"; every file would be sent again and again."},
    };
    HotFoldersDlg dialog(choices_);
    dialog.show();
    for (const Case& c : cases) {
        std::string message;
        FillForm(
            [&](QWidget* form) {
                Find<QLineEdit>(form, "hotFolderName")->setText(c.name);
                Find<QLineEdit>(form, "hotFolderFolder")->setText(QString::fromStdString(c.folder));
                Find<QComboBox>(form, "hotFolderQueue")->setCurrentText(c.queue);
                Find<QLineEdit>(form, "hotFolderArchive")
                    ->setText(QString::fromStdString(c.archive));
            },
            &message);
        Click(Find<QPushButton>(&dialog, "hotFolderAdd"));
        EXPECT_EQ(message, c.message);
        // A refused add must not even create the list file.
        EXPECT_FALSE(fs::exists(choices_.userFolder / kHotFolderListName)) << c.message;
    }

    // A name taken by another hot folder is refused under the list's lock.
    HotFolder taken;
    taken.name = "A";
    taken.folder = in;
    CompleteHotFolder(taken, false);
    // The first hot folder is written straight to the list file, so the dialog's add has to find
    // it when it checks the list.
    ASSERT_TRUE(UpdateHotFolders(choices_.userFolder / kHotFolderListName,
                                 [&](std::vector<HotFolder>& list) {
                                     list.push_back(taken);
                                     return true;
                                 },
                                 {}));
    std::string message;
    FillForm(
        [&](QWidget* form) {
            Find<QLineEdit>(form, "hotFolderName")->setText("A");
            Find<QLineEdit>(form, "hotFolderFolder")->setText(QString::fromStdString(in));
        },
        &message);
    Click(Find<QPushButton>(&dialog, "hotFolderAdd"));
    // The duplicate is refused and the list still holds only the entry written directly.
    EXPECT_EQ(message, "A hot folder named \"A\" exists already.");
    EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(HotFoldersDialogTest, TheTableShowsTheWatchersStatesReasonsAndCounts) {
    // Both hot folders watch the same folder and send to the same queue; they differ only in name.
    std::vector<HotFolder> list(2);
    list[0].name = "Web shop";
    list[1].name = "MIS";
    for (HotFolder& h : list) {
        h.folder = (root_ / "in").string();
        h.queue = "Press";
        CompleteHotFolder(h, false);
    }
    WriteFile(choices_.userFolder / kHotFolderListName, FormatHotFolders(list));
    // Another host's watcher is trusted to run.
    WriteFile(choices_.userFolder / kWatcherStatusFolder / "otherhost-1-1",
              FormatWatcherStatus(
                  {{"Web shop", "failing", 3, 1, "The printer refused the connection."}}));
    HotFoldersDlg dialog(choices_);
    dialog.show();
    auto* table = Find<QTableWidget>(&dialog, "hotFolderTable");
    ASSERT_EQ(table->rowCount(), 2);
    // The state and its reason are joined with a colon, and columns 2 and 3 show the two counts
    // from the status file, 3 and 1.
    EXPECT_EQ(table->item(0, 1)->text(), "failing: The printer refused the connection.");
    EXPECT_EQ(table->item(0, 2)->text(), "3");
    EXPECT_EQ(table->item(0, 3)->text(), "1");
    EXPECT_EQ(table->item(1, 1)->text(), "not watched");
    // A hot folder with no ticket of its own shows "(queue's)" in column 6.
    EXPECT_EQ(table->item(0, 6)->text(), "(queue's)");
    Screenshot(&dialog, "hot-folders");
}

}  // namespace
}  // namespace quillon::test
