// The seams of the main window as the program on a desktop fills them: message boxes, the
// dialogs, the progress windows and the desktop's viewer for help files.
#pragma once

#include "gui/app/FerruleDlg.h"
#include "gui/app/MessageBoxPrompt.h"

namespace quillon::app {

// The window's seams over prompt; dialogs get their parent when the window exists.
WindowSeams DesktopSeams(MessageBoxPrompt& prompt);

// Gives the seams that need the window their parent.
void AttachToWindow(MessageBoxPrompt& prompt, CFerruleDlg& window);

}  // namespace quillon::app
