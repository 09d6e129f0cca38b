#include "gui/app/DesktopSeams.h"

#include <QDesktopServices>
#include <QUrl>

namespace quillon::app {

WindowSeams DesktopSeams(MessageBoxPrompt& prompt) {
    WindowSeams seams;
    seams.prompt = &prompt;
    seams.openHelp = [](const std::filesystem::path& file) {
        // The viewer reports a missing file itself.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    };
    return seams;
}

void AttachToWindow(MessageBoxPrompt& prompt, CFerruleDlg& window) {
    prompt.SetParent(&window);
}

}  // namespace quillon::app
