/*
 * Gives the desktop's versions of the editor services: a modal critical message box and opening
 * links with QDesktopServices. DesktopServices hands out one shared instance, and IsOpenableLink
 * is the scheme check that links must pass.
 */
#include "gui/editor/EditorServices.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace quillon::editor {

void EditorServices::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("editorError"));
    box.setAccessibleName(caption);
    box.exec();
}

void EditorServices::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

EditorServices& DesktopServices() {
    static EditorServices services;
    return services;
}

bool IsOpenableLink(const QUrl& url) {
    if (!url.isValid()) return false;
    // Lower-cased so that HTTPS or MailTo pass as well.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

}  // namespace quillon::editor
