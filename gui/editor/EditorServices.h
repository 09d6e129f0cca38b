// What the editor asks of the desktop: showing an error message and opening a link. Tests and
// the form dump replace it.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace quillon::editor {

class EditorServices {
public:
    virtual ~EditorServices() = default;
    // A modal error message with caption.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text);
    // Opens an http, https or mailto link with the desktop; callers check the scheme.
    virtual void OpenUrl(const QUrl& url);
};

// The services used when a host gives none.
EditorServices& DesktopServices();

// Whether a link may be opened: http, https and mailto only.
bool IsOpenableLink(const QUrl& url);

}  // namespace quillon::editor
