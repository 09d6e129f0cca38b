// The help window: the program's HTML help files in a browser of its own, so help works without
// a web browser. Links between help files are followed inside it; web and mail links go to the
// desktop. One viewer per main window, reused by every later help request.
#pragma once

#include <filesystem>
#include <functional>

#include <QDialog>
#include <QUrl>

#include "core/platform/Prompt.h"

class QPushButton;
class QTextBrowser;

namespace quillon::app {

// Opens a web or mail link outside the program (the desktop's handler; tests record them).
using LinkOpener = std::function<void(const QUrl&)>;

class HelpViewer : public QDialog {
    Q_OBJECT
public:
    HelpViewer(IPrompt& prompt, LinkOpener openOutside, QWidget* parent);

    // Shows file and raises the viewer. A file that cannot be shown is said through the prompt,
    // and the viewer stays as it was; false then.
    bool ShowFile(const std::filesystem::path& file);
    QTextBrowser* browser() const { return browser_; }

private:
    void FollowLink(const QUrl& link);
    bool Open(const QUrl& url);
    void ShowTitle();

    IPrompt& prompt_;
    LinkOpener openOutside_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
};

// Shows file in the help viewer of window, made on the first request. Over a modal dialog (the
// queue dialog's Help button) the viewer is modal too, or the dialog would block it.
void ShowHelp(QWidget* window, IPrompt& prompt, const std::filesystem::path& file,
              const LinkOpener& openOutside);

}  // namespace quillon::app
