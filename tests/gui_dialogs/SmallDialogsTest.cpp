// The "Files not processed" window, the Settings dialog, the About box and the file chooser.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "DialogSupport.h"
#include "core/submit/NotProcessed.h"
#include "gui/dialogs/AboutDlg.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/FileChooser.h"
#include "gui/dialogs/NotProcessedDlg.h"
#include "gui/dialogs/SettingsDlg.h"

namespace quillon::test {
namespace {

// Two refused files, each paired with the reason shown after its path.
const std::vector<RefusedFile> kRefused = {
    {"/in/a.pdf", "Not a file of the ticket's emulation (TIFF)"},
    {"/in/b.tif", "Cannot be opened: Permission denied"}};

TEST(NotProcessed, ListsTheFilesWithTheirReasonsAndEndsWithTwoEmptyLinesAndTheSummary) {
    NotProcessedDlg dialog(kRefused, false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Files not processed");
    auto* text = Find<QPlainTextEdit>(&dialog, ids::kNotProcessedList);
    EXPECT_TRUE(text->isReadOnly());
    // Each line is the path, an em dash and the reason. After the last line come two empty lines
    // and then the count.
    EXPECT_EQ(text->toPlainText(),
              QString::fromUtf8("/in/a.pdf \u2014 Not a file of the ticket's emulation (TIFF)\n"
                                "/in/b.tif \u2014 Cannot be opened: Permission denied\n"
                                "\n\nFiles not processed :  2\n"));
    Screenshot(&dialog, "not-processed-window");
}

TEST(NotProcessed, OkTakesTheBoxAndOtherClosingKeepsTheFirstState) {
    struct Case {
        bool check;
        bool viaOk;
        bool result;
    };
    // Each case sets the box, then closes the dialog with OK or Escape; only a ticked box closed
    // with OK returns true.
    for (const Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        WhenModal([c](QWidget* w) {
            Find<QCheckBox>(w, ids::kDontShowAgain)->setChecked(c.check);
            if (c.viaOk)
                Click(Find<QPushButton>(w, ids::kOk));
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        // Starting from false, Escape returns that starting state even with the box ticked, and OK
        // returns the box as it is.
        EXPECT_EQ(ShowNotProcessedWindow(nullptr, kRefused, false), c.result) << c.check << c.viaOk;
    }
}

TEST(SettingsDialog, TheBoxShowsTheOppositeOfDontShowErrorsAndOkWritesBack) {
    WindowSettings s;
    // A value of 1 opens as an unticked box, since the box shows the opposite of this setting.
    s.dontShowErrors = 1;
    s.connectTimeout = 5;
    s.idleTimeout = 0;      // out of range: the transports use their default
    s.historyMaxJobs = -5;  // below 0: no limit, as 0 is
    SettingsDlg dialog(s);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Settings Dialog");
    auto* box = Find<QCheckBox>(&dialog, ids::kDisplayNotProcessed);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Find<QSpinBox>(&dialog, "connectTimeout")->value(), 5);
    // The out-of-range idle timeout opens at 60, and historyDays, not set here, opens at 90.
    EXPECT_EQ(Find<QSpinBox>(&dialog, "idleTimeout")->value(), 60);
    EXPECT_EQ(Find<QSpinBox>(&dialog, "historyDays")->value(), 90);
    // The -5 limit shows the spin box's special text.
    EXPECT_EQ(Find<QSpinBox>(&dialog, "historyMaxJobs")->text(), "No limit");
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "runHotFolders")->isChecked());
    Screenshot(&dialog, "settings-dialog");

    // A copy, so the cancelled run cannot alter s before the OK run below.
    WindowSettings kept = s;
    WhenModal([](QWidget* w) {
        Find<QCheckBox>(w, ids::kDisplayNotProcessed)->setChecked(true);
        Click(Find<QPushButton>(w, ids::kCancel));
    });
    // Cancel returns false and leaves the settings as they were passed in, even though the box was
    // ticked.
    EXPECT_FALSE(RunSettingsDialog(nullptr, kept));
    EXPECT_EQ(kept.dontShowErrors, 1);

    WhenModal([](QWidget* w) {
        Find<QCheckBox>(w, ids::kDisplayNotProcessed)->setChecked(true);
        Find<QSpinBox>(w, "idleTimeout")->setValue(120);
        Find<QSpinBox>(w, "historyDays")->setValue(0);
        Find<QSpinBox>(w, "historyMaxJobs")->setValue(5000);
        Find<QCheckBox>(w, "ippWait")->setChecked(true);
        Find<QSpinBox>(w, "ippWaitTimeout")->setValue(600);
        Find<QCheckBox>(w, "runHotFolders")->setChecked(true);
        Click(Find<QPushButton>(w, ids::kOk));
    });
    // OK writes every field back: the ticked box becomes dontShowErrors 0, and the untouched
    // connectTimeout stays 5.
    EXPECT_TRUE(RunSettingsDialog(nullptr, s));
    EXPECT_EQ(s.dontShowErrors, 0);
    EXPECT_EQ(s.connectTimeout, 5);
    EXPECT_EQ(s.idleTimeout, 120);
    EXPECT_EQ(s.historyDays, 0);
    EXPECT_EQ(s.historyMaxJobs, 5000);
    EXPECT_EQ(s.ippWaitForJobs, 1);
    EXPECT_EQ(s.ippWaitTimeout, 600);
    EXPECT_EQ(s.runHotFolders, 1);
}

TEST(AboutBox, ShowsTheCopyrightOfQuillonIniAtEachOpening) {
    QTemporaryDir tmp;
    const std::filesystem::path ini = tmp.path().toStdString() + "/Quillon.ini";
    AboutDlg before(ini);
    EXPECT_EQ(before.windowTitle(), "About Quillon");
    EXPECT_EQ(Find<QLabel>(&before, ids::kCopyright)->text(), kDefaultCopyright);
    EXPECT_EQ(Find<QLabel>(&before, "version")->text(), "Quillon Version 1.1");
    before.show();
    Screenshot(&before, "about-box");
    WriteFile(ini, "[Quillon]\nCopyright=(c) 2026 Print Shop\n");
    AboutDlg after(ini);
    EXPECT_EQ(Find<QLabel>(&after, ids::kCopyright)->text(), "(c) 2026 Print Shop");
}

TEST(FileChooser, IsThePrintDialogWithItsLabelsAndFilters) {
    PrintFileChooser chooser;
    QFileDialog& d = chooser.Dialog(nullptr);
    EXPECT_EQ(d.windowTitle(), "Print Dialog");
    // Uses Qt's own file dialog rather than the platform's, so its labels and filters can be set
    // and read back.
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d.labelText(QFileDialog::Accept), "Print");
    EXPECT_EQ(d.labelText(QFileDialog::Reject), "Cancel");
    EXPECT_EQ(d.labelText(QFileDialog::LookIn), "Look in:");
    EXPECT_EQ(d.labelText(QFileDialog::FileName), "File name:");
    EXPECT_EQ(d.labelText(QFileDialog::FileType), "Files of type:");
    EXPECT_EQ(d.nameFilters(),
              (QStringList{"PDF Files (*.pdf)", "TIFF Files(*.tif *.tiff)", "All Files (*)"}));
    // Dialog returns the same instance on each call.
    EXPECT_EQ(&chooser.Dialog(nullptr), &d);  // one dialog, reused
}

TEST(FileChooser, ReturnsSeveralFullPathsOrNothingOnCancel) {
    QTemporaryDir tmp;
    for (const char* f : {"a.pdf", "b.pdf", "c.tif"})
        WriteFile(tmp.path().toStdString() + "/" + f, "%PDF");
    PrintFileChooser chooser;
    chooser.Dialog(nullptr).setDirectory(tmp.path());
    std::vector<std::string> paths;
    WhenModal([](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Several names, each quoted and separated by a space, as the file dialog expects for a
        // multiple selection.
        name->setText("\"a.pdf\" \"b.pdf\"");
        Screenshot(w, "print-file-dialog");
        static_cast<QDialog*>(w)->accept();  // QFileDialog::accept checks the names
    });
    // ChooseFiles fills paths with full paths inside the folder set on the dialog.
    ASSERT_TRUE(chooser.ChooseFiles(nullptr, paths));
    const std::string folder = tmp.path().toStdString();
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/a.pdf", folder + "/b.pdf"}));

    // A rejected dialog returns false and empties the paths left from the first call.
    WhenModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
    EXPECT_FALSE(chooser.ChooseFiles(nullptr, paths));
    EXPECT_TRUE(paths.empty());
}

}  // namespace
}  // namespace quillon::test
