/*
 * Fills the main window's seams for a desktop run. Each seam is a lambda that captures the window,
 * prompt or chooser by reference and, when called, opens the matching dialog or service parented
 * to the window.
 */
#include "gui/app/DesktopSeams.h"

#include <QDesktopServices>
#include <QUrl>

#include "gui/adapters/QtSubmitUI.h"
#include "gui/app/HelpViewer.h"
#include "gui/dialogs/AboutDlg.h"
#include "gui/dialogs/HotFoldersDlg.h"
#include "gui/dialogs/JTDescriptionDlg.h"
#include "gui/dialogs/ManageQueueDlg.h"
#include "gui/dialogs/SettingsDlg.h"

namespace quillon::app {

void InstallDesktopSeams(CFerruleDlg& window, IPrompt& prompt, IFileChooser& chooser) {
    WindowSeams& seams = window.seams();
    seams.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Reads window.seams().openUrl at each call instead of copying it here, so a later change to
    // that seam still reaches the help viewer.
    seams.openHelp = [&window, &prompt](const std::filesystem::path& file) {
        ShowHelp(&window, prompt, file, window.seams().openUrl);
    };
    // The queue dialog's Help button opens the main help, wherever the focus was.
    seams.queueDialog =
        MakeQueueDialogRunner(&window, prompt, [&window] { window.RunCommand(Command::MainHelp); });
    seams.ticketDialog = MakeTicketDialogRunner(&window, prompt);
    // Each submission gets a new submit UI built on the widget it passes in.
    seams.submitUI = [&chooser](QWidget* w) -> std::unique_ptr<ISubmitUI> {
        return std::make_unique<QtSubmitUI>(w, chooser);
    };
    seams.options = [&window](WindowSettings& s) { return RunSettingsDialog(&window, s); };
    seams.hotFolders = [&window](const Workspace& ws) {
        RunHotFoldersDialog(&window, HotFolderChoicesOf(ws));
    };
    seams.about = [&window](const std::filesystem::path& ini) { ShowAboutBox(&window, ini); };
}

}  // namespace quillon::app
