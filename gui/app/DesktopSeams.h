// The seams of the main window as the program on a desktop fills them: the dialogs, the
// progress windows with Qt's file dialog, and the help viewer.
#pragma once

#include "gui/app/FerruleDlg.h"
#include "gui/dialogs/FileChooser.h"

namespace quillon::app {

// Gives window its dialogs, parented to it; prompt and chooser outlive the window.
void InstallDesktopSeams(CFerruleDlg& window, IPrompt& prompt, IFileChooser& chooser);

}  // namespace quillon::app
